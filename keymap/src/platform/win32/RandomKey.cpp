// Random bytes from the system's preferred generator.

#include "Platform.h"

#include <windows.h>

#include <bcrypt.h>

namespace keymap::platform {

// Asks for the bytes in one call and reduces its status to a bool. MomentKey uses no generator,
// taking the performance counter, the process id and a local's address instead.
bool SystemRandom(std::span<unsigned char> Bytes) {
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, Bytes.data(), ULONG(Bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

THashKey MomentKey() {
    THashKey Key;
    LARGE_INTEGER Now{};
    QueryPerformanceCounter(&Now);
    Key.K0 = static_cast<std::uint64_t>(Now.QuadPart);
    Key.K1 = GetCurrentProcessId() ^ reinterpret_cast<std::uintptr_t>(&Key);
    return Key;
}

} // namespace keymap::platform
