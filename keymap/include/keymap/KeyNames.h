#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keymap {

inline constexpr std::size_t KeyNameCount = 101;

// The virtual-key names an entry may use instead of shortcut text, and their codes, parallel
// by index. The order is part of the contract: look-ups take the first match in this order.
extern const std::array<std::string_view, KeyNameCount> KeyNames;
extern const std::array<std::uint16_t, KeyNameCount> KeyCodes;

// The index of the first of KeyNames that equals Name as a whole, ignoring letter case; none
// when Name is no virtual-key name.
[[nodiscard]] std::optional<std::size_t> KeyNameIndex(std::string_view Name);

} // namespace keymap
