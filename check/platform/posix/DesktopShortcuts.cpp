/*
 * Supplies the key combinations that common desktops usually keep for themselves, so the checker
 * can warn when an action is bound to one. Each entry pairs a shortcut value with a phrase for
 * what the desktop does. Phrases land mid-sentence in a warning, as in "which logs out with it",
 * so they start with a verb in the third person.
 */
#include "check/ActionWarnings.h"

#include <array>

namespace keymap::check {
namespace {

// Modifiers are bits above the key code, joined by OR: Alt | 0x09 gives 0x8009, Alt+Tab. Shift
// variants need entries of their own: Alt+Esc is listed, so Shift+Alt+Esc draws no warning.
constexpr TShortCut Shift = ShortCutShift;
constexpr TShortCut Ctrl = ShortCutCtrl;
constexpr TShortCut Alt = ShortCutAlt;

// What the common desktops and window managers bind out of the box (the text consoles are
// the X server's and the system's).
constexpr std::array<TDesktopShortcut, 30> Taken{{
    {Alt | 0x73, "closes the window"},
    {Shift | Alt | 0x73, "closes the window"},
    {Alt | 0x09, "switches windows"},
    {Shift | Alt | 0x09, "switches windows"},
    {Alt | 0x1B, "switches windows"},
    {Alt | 0x20, "opens the window menu"},
    {Alt | 0x70, "opens its menu"},
    {Alt | 0x71, "opens its run dialog"},
    {Alt | 0x76, "moves the window"},
    {Alt | 0x77, "resizes the window"},
    {Alt | 0x79, "maximizes the window"},
    {Ctrl | Alt | 0x2E, "logs out"},
    {Ctrl | Alt | 0x4C, "locks the screen"},
    {Ctrl | Alt | 0x54, "opens a terminal"},
    {Ctrl | Alt | 0x25, "switches workspaces"},
    {Ctrl | Alt | 0x26, "switches workspaces"},
    {Ctrl | Alt | 0x27, "switches workspaces"},
    {Ctrl | Alt | 0x28, "switches workspaces"},
    {Ctrl | Alt | 0x70, "switches to a text console"},
    {Ctrl | Alt | 0x71, "switches to a text console"},
    {Ctrl | Alt | 0x72, "switches to a text console"},
    {Ctrl | Alt | 0x73, "switches to a text console"},
    {Ctrl | Alt | 0x74, "switches to a text console"},
    {Ctrl | Alt | 0x75, "switches to a text console"},
    {Ctrl | Alt | 0x76, "switches to a text console"},
    {Ctrl | Alt | 0x77, "switches to a text console"},
    {Ctrl | Alt | 0x78, "switches to a text console"},
    {Ctrl | Alt | 0x79, "switches to a text console"},
    {Ctrl | Alt | 0x7A, "switches to a text console"},
    {Ctrl | Alt | 0x7B, "switches to a text console"},
}};

} // namespace

std::span<const TDesktopShortcut> DesktopShortcuts() {
    // The span owns nothing; it stays valid because the table has static storage.
    return Taken;
}

} // namespace keymap::check
