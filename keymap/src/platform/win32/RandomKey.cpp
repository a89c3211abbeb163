// The indexes' hash key, from the system's preferred random generator.

#include "Platform.h"

#include <windows.h>

#include <bcrypt.h>

namespace keymap::platform {

THashKey RandomHashKey() {
    unsigned char Bytes[16] = {};
    THashKey Key;
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, Bytes, sizeof Bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        // No generator: the clock and the process, which a file written beforehand cannot
        // know either.
        LARGE_INTEGER Now{};
        QueryPerformanceCounter(&Now);
        Key.K0 = static_cast<std::uint64_t>(Now.QuadPart);
        Key.K1 = GetCurrentProcessId() ^ reinterpret_cast<std::uintptr_t>(&Key);
        return Key;
    }
    for (int I = 0; I < 8; ++I) {
        Key.K0 |= std::uint64_t{Bytes[I]} << (I * 8);
        Key.K1 |= std::uint64_t{Bytes[8 + I]} << (I * 8);
    }
    return Key;
}

} // namespace keymap::platform
