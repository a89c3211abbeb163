#pragma once

// Qt's key events carry Qt's own key codes; the keyboard map speaks virtual-key codes.

#include "actions/KeyPress.h"

#include <Qt>
#include <QtGlobal>

class QKeyEvent;

namespace keymap {

// Maps a Qt key to its virtual-key code and modifier state. A keypad key goes by its X11 key
// symbol (KeySymbol, 0 when unknown) or else Qt's keypad flag. Letters and digits go by the
// symbol the layout gives them; other characters by the physical key (ScanCode, an X11 key
// code, or 0 when unknown, in which case the character is unshifted by the US layout), so
// that Shift+1 is the key 1 with Shift and the key of "&" on a French layout is 1. A modifier
// key carries its own modifier.
[[nodiscard]] TKeyPress KeyPressFromQt(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode,
                                       quint32 KeySymbol);

// AltGr (the third level's shift) as Windows reads it: Ctrl and Alt held, the key chosen as
// for any other press. LevelOneKey and LevelOneSymbol are the Qt key and X11 key symbol the
// same key gives without AltGr, 0 when not known; the key's place then decides.
struct TAltGr {
    bool Held = false;
    int LevelOneKey = 0;
    quint32 LevelOneSymbol = 0;
};

// KeyPressFromQt, with AltGr's state: held, a press is that of the key's first level with
// Ctrl and Alt.
[[nodiscard]] TKeyPress KeyPressFromQt(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode,
                                       quint32 KeySymbol, const TAltGr& AltGr);

// The same for a key event, trusting its scan code, key symbol and modifier bits only where
// the platform gives X11 ones. AltGr is held when Qt says so (xcb), when the third level's
// modifier bit is set (wayland, where Qt says nothing), or the key is AltGr itself; the key's
// first level comes from the X server's keymap (xcb) or else from the key's place.
[[nodiscard]] TKeyPress KeyPressFromQt(const QKeyEvent& Event);

} // namespace keymap
