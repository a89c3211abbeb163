#pragma once

// A key press as a window receives it, whatever toolkit delivers it: the virtual-key code and
// the modifiers held. Each toolkit's key conversion makes one; every window that reads keys
// takes its shortcut value from it with ShortCutFromKey.

#include "keymap/ShortCut.h"

#include <cstdint>

namespace keymap {

// The virtual-key code given to keys that have none.
inline constexpr std::uint16_t VkNoKey = 0xFF;

struct TKeyPress {
    std::uint16_t Key = VkNoKey;
    TShiftState Shift;
};

} // namespace keymap
