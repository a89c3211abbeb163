#pragma once

// What happens around the program to the shortcuts its actions got: keys the system or the
// desktop acts on too, and text the Windows program reads otherwise.

#include "check/KeymapCheck.h"
#include "keymap/ProfileFile.h"

#include <span>
#include <string_view>

namespace keymap::check {

struct TDesktopShortcut {
    TShortCut Value = 0;
    std::string_view Does; // what the desktop does with it: "switches windows"
};

// The shortcuts the desktop around the program usually takes before the program sees them;
// none where the system hands the program every key (Windows, as its window gets them).
[[nodiscard]] std::span<const TDesktopShortcut> DesktopShortcuts();

// Warns, on the row that gives each action its shortcut, of Alt+F4 on MoveUp (the program
// also ends), of a shortcut the desktop usually takes, and of letters beyond ASCII in a file
// of Encoding that the Windows program reads in its ANSI code page.
void CheckWhatHappens(TReport& Report, TProfileEncoding Encoding);

} // namespace keymap::check
