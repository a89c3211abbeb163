#pragma once

// The keyboard layout of the desktop this process runs on, handed to the key names before
// the keyboard map loads. Linux only: Windows names keys by the user's layout itself.

#include <string>

namespace keymap::display {

enum class TDisplayServer { X11, Wayland };

// Names keys by the keymap of the display server: the X server's XKB keymap (DISPLAY), or the
// one a Wayland compositor sends its clients (WAYLAND_DISPLAY). False, with the names left as
// they were, when there is no such display or its keymap cannot be read or compiled.
bool UseDisplayLayout(TDisplayServer Server);

// The display the environment names, Wayland first, as a toolkit picks it; false when neither
// answers.
bool UseDisplayLayout();

// The layout of the system's keyboard setting (XKBLAYOUT and XKBVARIANT of
// /etc/default/keyboard); false when it names none or an unknown one.
bool UseSystemLayout();

} // namespace keymap::display
