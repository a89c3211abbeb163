#pragma once

// What happens around the program to the shortcuts its actions got: keys the system or the
// desktop acts on too, and text the Windows program reads otherwise.

#include "check/KeymapCheck.h"
#include "keymap/ProfileFile.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace keymap::check {

struct TDesktopShortcut {
    TShortCut Value = 0;
    std::string_view Does; // what the desktop does with it: "switches windows"
};

// The shortcuts the desktop around the program usually takes before the program sees them;
// none where the system hands the program every key (Windows, as its window gets them).
[[nodiscard]] std::span<const TDesktopShortcut> DesktopShortcuts();

// The row that gives an action its shortcut in the program, as far as the warnings below
// need it; Line 0 when no row does.
struct TCountingRow {
    std::size_t Line = 0;
    std::string Value;
    TShortCut ShortCut = 0; // the row's own
};

// Warns, on the row that gives each action its shortcut, of Alt+F4 on MoveUp (the program
// also ends), of a shortcut the desktop usually takes, and of letters beyond ASCII in a file
// of Encoding that the Windows program reads in its ANSI code page. Warn takes each warning.
void CheckWhatHappens(const TSummary& Answers, const TCountingRow& MoveUp,
                      const TCountingRow& Close, TProfileEncoding Encoding,
                      TFunctionRef<void(std::size_t Line, std::string Message)> Warn);

} // namespace keymap::check
