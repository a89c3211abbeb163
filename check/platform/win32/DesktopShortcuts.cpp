#include "check/ActionWarnings.h"

namespace keymap::check {

// The window gets these keys from the system as they are pressed.
std::span<const TDesktopShortcut> DesktopShortcuts() {
    return {};
}

} // namespace keymap::check
