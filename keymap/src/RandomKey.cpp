// The indexes' hash key: the system's random bytes, or the moment's where it has none.

#include "Platform.h"

namespace keymap::platform {

THashKey RandomHashKey() {
    unsigned char Bytes[16] = {};
    if (!SystemRandom(Bytes)) {
        return MomentKey();
    }
    THashKey Key;
    for (int I = 0; I < 8; ++I) {
        Key.K0 |= std::uint64_t{Bytes[I]} << (I * 8);
        Key.K1 |= std::uint64_t{Bytes[8 + I]} << (I * 8);
    }
    return Key;
}

} // namespace keymap::platform
