#pragma once

// The system's key messages carry the virtual-key code in WPARAM and the key data in LPARAM;
// the modifiers come from the key state and the data's context bit.

#include "actions/KeyPress.h"

#include <windows.h>

namespace keymap::win32 {

// The key press of a WM_KEYDOWN or WM_SYSKEYDOWN message, read while the message is handled:
// Shift and Ctrl from the key state, Alt from the context bit (Alt was down when the key was
// pressed). AltGr arrives as Ctrl with Alt, as the system sends it.
[[nodiscard]] TKeyPress KeyPressFromMessage(WPARAM WParam, LPARAM LParam);

} // namespace keymap::win32
