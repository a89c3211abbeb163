#pragma once

// Qt's key events carry Qt's own key codes; the keyboard map speaks virtual-key codes.

#include "keymap/ShortCut.h"

#include <Qt>
#include <QtGlobal>

class QKeyEvent;

namespace keymap {

// The virtual-key code given to keys that have none.
inline constexpr std::uint16_t VkNoKey = 0xFF;

struct TKeyPress {
    std::uint16_t Key = VkNoKey;
    TShiftState Shift;
};

// Maps a Qt key to its virtual-key code and modifier state. Letters go by the letter the
// layout gives them; the digit row and punctuation by the physical key (ScanCode, an X11
// key code, or 0 when unknown, in which case the character is unshifted by the US layout),
// so that Shift+1 is the key 1 with Shift. A modifier key carries its own modifier.
[[nodiscard]] TKeyPress KeyPressFromQt(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode);

// The same for a key event, trusting its scan code only where the platform gives X11 codes.
[[nodiscard]] TKeyPress KeyPressFromQt(const QKeyEvent& Event);

} // namespace keymap
