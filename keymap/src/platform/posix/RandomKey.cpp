// The indexes' hash key, from the kernel's random source.

#include "Platform.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace keymap::platform {
namespace {

// Fills Size bytes at Data from the kernel; false when it cannot.
bool KernelRandom(unsigned char* Data, std::size_t Size) {
    while (Size != 0) {
        const ssize_t Got = ::getrandom(Data, Size, 0);
        if (Got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // a kernel without the call: the device instead
        }
        Data += Got;
        Size -= static_cast<std::size_t>(Got);
    }
    if (Size == 0) {
        return true;
    }
    const int Fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        return false;
    }
    while (Size != 0) {
        const ssize_t Got = ::read(Fd, Data, Size);
        if (Got <= 0) {
            if (Got < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        Data += Got;
        Size -= static_cast<std::size_t>(Got);
    }
    ::close(Fd);
    return Size == 0;
}

} // namespace

THashKey RandomHashKey() {
    unsigned char Bytes[16] = {};
    THashKey Key;
    if (!KernelRandom(Bytes, sizeof Bytes)) {
        // No random source at all (a bare chroot): the clock and the process, which a file
        // written beforehand cannot know either.
        Key.K0 =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        Key.K1 = static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&Key);
        return Key;
    }
    for (int I = 0; I < 8; ++I) {
        Key.K0 |= std::uint64_t{Bytes[I]} << (I * 8);
        Key.K1 |= std::uint64_t{Bytes[8 + I]} << (I * 8);
    }
    return Key;
}

} // namespace keymap::platform
