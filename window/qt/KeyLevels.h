#pragma once

// What a key of the X server's keyboard gives at its first level, for keys pressed with AltGr.

#include <QtGlobal>

namespace keymap {

struct TLevelOneKey {
    int Key = 0;        // the Qt key of the key's character, 0 when it types none
    quint32 Symbol = 0; // its X11 key symbol, 0 when unknown
};

// The first level of the key with X11 key code KeyCode in the keyboard group that the X core
// state State selects, read from the X server's current keymap through the application's own
// connection. Nothing known when the platform is not xcb or the keymap cannot be read.
[[nodiscard]] TLevelOneKey LevelOneKeyOnX(quint32 KeyCode, quint32 State);

} // namespace keymap
