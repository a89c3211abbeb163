/*
 * Turns the shortcuts that MoveUp and Close ended up with into warnings about what else acts on
 * those keys or reads their text differently. CheckWhatHappens takes MoveUp first, then Close, and
 * asks helpers that each return a message, or an empty string for nothing to say. It passes the
 * non-empty ones to Warn with the line of the action's row. The helpers share no state, but
 * MoveUpOnSystemClose and DesktopTakes divide MoveUp's cases between them by IsSystemClose.
 */
#include "check/ActionWarnings.h"

#include "actions/KeyboardActions.h"
#include "keymap/ShortCut.h"

#include <algorithm>

namespace keymap::check {
namespace {

const TDesktopShortcut* TakenByDesktop(TShortCut Value) {
    const auto Shortcuts = DesktopShortcuts();
    const auto Found =
        std::find_if(Shortcuts.begin(), Shortcuts.end(),
                     [&](const TDesktopShortcut& Taken) { return Taken.Value == Value; });
    // The pointer leads into the storage behind the span, so that storage must outlive this call.
    return Found != Shortcuts.end() ? &*Found : nullptr;
}

bool HasNonAscii(std::string_view Text) {
    return std::any_of(Text.begin(), Text.end(),
                       [](char C) { return (static_cast<unsigned char>(C) & 0x80) != 0; });
}

// Of the key that MoveUp and Close both press, the warning on shared shortcuts tells.
std::string MoveUpOnSystemClose(const TSummary& Report) {
    if (!IsSystemClose(Report.MoveUp) || Report.MoveUp == Report.Close) {
        return {};
    }
    const std::string Key = KeyText(Report.MoveUp);
    if (TakenByDesktop(Report.MoveUp) != nullptr) {
        return Key + " closes the window: the desktop usually takes it to do so, and where it "
                     "reaches the program, the program shows \"Move Up Key Pressed\" and ends";
    }
    return Key + " also ends the program: it shows \"Move Up Key Pressed\" and then the "
                 "window closes";
}

std::string DesktopTakes(TShortCut Value, std::string_view Action) {
    // Close on Alt+F4 closes the window whoever takes the key.
    if (Value == 0 || (Action == CloseAction && IsSystemClose(Value))) {
        return {};
    }
    const TDesktopShortcut* Taken = TakenByDesktop(Value);
    // A system close key on MoveUp is left to MoveUpOnSystemClose, which words the desktop's part
    // itself; without this test the row could get two warnings for one key.
    if (Taken == nullptr || (Action == MoveUpAction && IsSystemClose(Value))) {
        return {};
    }
    return KeyText(Value) + " is usually taken by the desktop, which " + std::string(Taken->Does) +
           " with it: " + std::string(Action) + " may never see it";
}

std::string ReadInAnsi(const TCountingRow& Row, TProfileEncoding Encoding) {
    // Row.ShortCut is the row's own, not the action's answer: a row whose own shortcut is 0 gets
    // no warning here, whatever letters it has.
    if (Encoding == TProfileEncoding::Utf16Le || Row.ShortCut == 0 || !HasNonAscii(Row.Value)) {
        return {};
    }
    return "the value has letters beyond ASCII, and the Windows program reads a file that is "
           "not UTF-16 in its ANSI code page, where they may name another key or none: saved "
           "as UTF-16 (little-endian) with a byte-order mark, the file reads the same on both "
           "systems";
}

} // namespace

void CheckWhatHappens(const TSummary& Answers, const TCountingRow& MoveUp,
                      const TCountingRow& Close, TProfileEncoding Encoding,
                      TFunctionRef<void(std::size_t Line, std::string Message)> Warn) {
    for (const std::string_view Action : {MoveUpAction, CloseAction}) {
        const TCountingRow& Row = Action == MoveUpAction ? MoveUp : Close;
        // Without a row there is no line to warn on, so the action is skipped whatever its answer
        // is.
        if (Row.Line == 0) {
            continue;
        }
        const TShortCut Answer = Action == MoveUpAction ? Answers.MoveUp : Answers.Close;
        for (const std::string& Message :
             {Action == MoveUpAction ? MoveUpOnSystemClose(Answers) : std::string(),
              DesktopTakes(Answer, Action), ReadInAnsi(Row, Encoding)}) {
            if (!Message.empty()) {
                Warn(Row.Line, Message);
            }
        }
    }
}

} // namespace keymap::check
