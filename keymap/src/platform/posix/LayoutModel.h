#pragma once

// The layout the key names come from, as the portable services keep it.

#include "keymap/KeyboardLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace keymap::platform {

struct TLayoutModel {
    std::string Description;
    // By X11 key code: the virtual-key code the layout gives the key, 0 where it does not
    // decide.
    std::array<std::uint8_t, 256> CodeOfKey{};
    // By virtual-key code: the name of the layout's key with that code; empty for a code the
    // layout gives no key.
    std::array<std::string, 256> Names;
};

// The layout in use; none while the US names stand in.
[[nodiscard]] const TLayoutModel* CurrentLayout();

// The model of a layout from the system's keyboard data, without putting it to use; Status
// says whether there was one.
[[nodiscard]] TLayoutModel LayoutModelOfNames(std::string_view Layout, std::string_view Variant,
                                              TLayoutStatus& Status);

// Whether the layout decides the name of this code: the codes a layout hands out by what its
// keys type.
[[nodiscard]] constexpr bool LayoutDecides(std::uint8_t Code) {
    return (Code >= 0xBA && Code <= 0xC0) || (Code >= 0xDB && Code <= 0xDF) ||
           (Code >= 0xE1 && Code <= 0xE4);
}

} // namespace keymap::platform
