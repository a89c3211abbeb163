#pragma once

#include "keymap/KeyNames.h"

#include <array>
#include <string>

namespace keymap {

// KeyNames as strings, made when the program is built: the key map's own elements, which a
// new map shares rather than copies.
[[nodiscard]] const std::array<std::string, KeyNameCount>& KeyNameStrings();

} // namespace keymap
