#pragma once

// The keyboard layout of the desktop this process runs on, handed to the key names before
// the keyboard map loads. Linux only: Windows names keys by the user's layout itself.

#include <string>

namespace keymap::display {

enum class TDisplayServer { X11, Wayland };

enum class TDisplayKeymap {
    Used,       // the display's keymap names the keys from now on
    NoKeyboard, // the display answered, but has no keyboard to send a keymap for (yet)
    Unusable,   // no such display, or its keymap cannot be read or compiled
};

// Names keys by the keymap of the display server: the X server's XKB keymap (DISPLAY), or the
// one a Wayland compositor sends for its seat's keyboard (WAYLAND_DISPLAY). Anything but Used
// leaves the names as they were.
TDisplayKeymap UseDisplayLayout(TDisplayServer Server);

// The display the environment names, Wayland first, as a toolkit picks it.
TDisplayKeymap UseDisplayLayout();

// The layout a compositor gives its own keyboards when it is not told one, for a seat that
// has no keyboard yet: XKB_DEFAULT_LAYOUT and XKB_DEFAULT_VARIANT, else the system's keyboard
// setting; false, the names left as they were, when neither names a known layout.
bool UseCompositorDefaultLayout();

// The layout of the system's keyboard setting (XKBLAYOUT and XKBVARIANT of
// /etc/default/keyboard); false when it names none or an unknown one.
bool UseSystemLayout();

} // namespace keymap::display
