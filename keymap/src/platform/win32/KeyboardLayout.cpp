// Windows names keys by the user's own layout, which the system's layout service gives (see
// SystemKeyNames.cpp): nothing to choose.

#include "keymap/KeyboardLayout.h"

#include "Platform.h"

namespace keymap {

bool LayoutsSelectable() {
    return false;
}

TLayoutStatus UseLayoutNames(std::string_view, std::string_view) {
    return TLayoutStatus::Unsupported;
}

TLayoutStatus UseKeymapText(std::string_view, std::string_view) {
    return TLayoutStatus::Unsupported;
}

void UseUsLayout() {}

std::string LayoutDescription() {
    return "the user's keyboard layout";
}

std::uint8_t LayoutVirtualKey(std::uint32_t) {
    return 0;
}

bool SameKeyName(std::string_view A, std::string_view B) {
    return platform::SameText(A, B);
}

} // namespace keymap
