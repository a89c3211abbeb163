#pragma once

// The keyboard layout that names the keys outside the fixed texts ("Caps Lock", "#", "Ü").
// On Windows the system's layout service answers and none of this can be chosen; elsewhere
// the names follow an XKB layout set here before the keyboard map loads, and the US names
// stand in until one is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {

enum class TLayoutStatus {
    Used,        // the layout names the keys from now on
    Unknown,     // no such layout in the system's keyboard data
    NotCompiled, // the layout exists but its keymap does not compile: the US names stay
    Unsupported, // layouts cannot be chosen here (Windows names keys by the user's layout)
};

// Whether a layout can be chosen on this system.
[[nodiscard]] bool LayoutsSelectable();

// Names keys by the XKB layout Layout (such as "de" or "us") and its Variant (such as
// "dvorak", or empty), compiled from the system's keyboard data.
TLayoutStatus UseLayoutNames(std::string_view Layout, std::string_view Variant);

// Names keys by an XKB keymap in its text form, as a display server hands it out; its first
// layout counts. Description tells where it came from, for reports.
TLayoutStatus UseKeymapText(std::string_view KeymapText, std::string_view Description);

// Back to the US names.
void UseUsLayout();

// The layout the names come from, as a report shows it: "de", "us(dvorak)", "us (no layout
// could be read)".
[[nodiscard]] std::string LayoutDescription();

// The virtual-key code the layout gives the key with this X11 key code (evdev + 8) where the
// layout decides it: a key that types punctuation or a letter outside A-Z. 0 where it does
// not: letters A-Z, digits and keys with codes of their own go by their symbol.
[[nodiscard]] std::uint8_t LayoutVirtualKey(std::uint32_t KeyCode);

// Whether A and B name the same key: letter case ignored beyond ASCII too, as the Windows
// comparison under the user's locale does ("ü" names the key "Ü").
[[nodiscard]] bool SameKeyName(std::string_view A, std::string_view B);

} // namespace keymap
