/*
 * Makes the process's hash key on first request and keeps it.
 */
#include "NameIndex.h"

namespace keymap {

THashKey& ProcessHashKey() {
    // Initialised once, even when first calls race.
    static THashKey Key = platform::RandomHashKey();
    return Key;
}

} // namespace keymap
