// The indexes' hash key: the system's random bytes, or the moment's where it has none.

#include "Platform.h"

#include <cstring>
#include <type_traits>

namespace keymap::platform {

THashKey RandomHashKey() {
    static_assert(std::is_trivially_copyable_v<THashKey>);
    // The bytes' order within a word does not matter: every one of them is random.
    unsigned char Bytes[sizeof(THashKey)] = {};
    if (!SystemRandom(Bytes)) {
        return MomentKey();
    }
    THashKey Key;
    std::memcpy(&Key, Bytes, sizeof Key);
    return Key;
}

} // namespace keymap::platform
