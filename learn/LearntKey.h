#pragma once

// What a key press is to the keyboard map: its shortcut value, the text to write for it, and
// why that text would not do, if it would not. Toolkit-free; both learning windows show it.

#include "actions/KeyPress.h"
#include "keymap/ShortCut.h"

#include <string>
#include <string_view>

namespace keymap::learn {

struct TLearntKey {
    TShortCut ShortCut = 0; // 0 for a key that arrived without a code
    std::string Text;       // what to write in keyboard.ini; empty when nothing names the key
    std::string Note;       // why Text does not give this key back, or never fires; else empty

    // The line written for each press: "0x4055 Ctrl+U", the note after a tab when there is one
    // ("0x0009 Tab<TAB>it can never fire: ..."), and no text, only the value, when none names
    // the key.
    [[nodiscard]] std::string Line() const;

    // What a screen shows: the value and the text, and the note on a line of its own.
    [[nodiscard]] std::string Shown() const;

    // The entry to paste for Action ("MoveUp=Ctrl+U"); empty when no text names the key.
    [[nodiscard]] std::string Entry(std::string_view Action) const;

private:
    // The value, then the text and the note where there are any, each after its separator.
    [[nodiscard]] std::string Joined(std::string_view BeforeText,
                                     std::string_view BeforeNote) const;
};

inline constexpr std::string_view NoCodeNote = "this key has no code";

// The key press Press as the keyboard map sees it. The text is the key's own (KeyText); a key
// without one, pressed without modifiers, is written by its virtual-key name. The text is then
// read back as the checker reads an entry: the note says when it gives another value, names
// no key, or can never fire.
[[nodiscard]] TLearntKey LearnKey(TKeyPress Press);

} // namespace keymap::learn
