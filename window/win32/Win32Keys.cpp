/*
 * Turns a key-down message into the key and modifiers from which the form makes a shortcut.
 */
#include "Win32Keys.h"

namespace keymap::win32 {

TKeyPress KeyPressFromMessage(WPARAM WParam, LPARAM LParam) {
    TKeyPress Press{LOWORD(WParam), {}};
    // Negative means the high bit is set: the key is down.
    if (GetKeyState(VK_SHIFT) < 0) {
        Press.Shift |= TShiftFlag::Shift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        Press.Shift |= TShiftFlag::Ctrl;
    }
    if ((LParam & (1L << 29)) != 0) {
        Press.Shift |= TShiftFlag::Alt;
    }
    return Press;
}

} // namespace keymap::win32
