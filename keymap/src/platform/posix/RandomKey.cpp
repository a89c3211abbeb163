// Random bytes from the kernel's random source.

#include "Platform.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace keymap::platform {

// Fills the span from getrandom and, when that fails, asks /dev/urandom for only the part still
// missing; true means the whole span was written. MomentKey uses neither source: it combines clock
// ticks, the process id and a stack address.
bool SystemRandom(std::span<unsigned char> Bytes) {
    unsigned char* Data = Bytes.data();
    std::size_t Size = Bytes.size();
    while (Size != 0) {
        const ssize_t Got = ::getrandom(Data, Size, 0);
        if (Got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break; // a kernel without the call: the device instead
        }
        // A call may give less than asked: 20 of 32 bytes leave Size at 12 and Data 20 further on.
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
        // A read of 0 ends the loop too, since retrying it could go on forever.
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

THashKey MomentKey() {
    THashKey Key;
    Key.K0 =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Key.K1 = static_cast<std::uint64_t>(::getpid()) ^ reinterpret_cast<std::uintptr_t>(&Key);
    return Key;
}

} // namespace keymap::platform
