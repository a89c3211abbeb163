#pragma once

// What each entry of a keyboard map means to the program, and what in it will not do what
// its author probably meant.

#include "keymap/ShortCut.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace keymap::check {

struct TEntryRow {
    std::size_t Line = 0;
    std::string Key;
    std::string Value; // as the reader returns it
    TShortCut ShortCut = 0;
    std::string Canonical;     // the key's text, or the virtual-key name; empty when none
    std::string Action;        // "MoveUp" or "Close" when the entry names one
    std::size_t FirstLine = 0; // for a repeated name, the line that counts; 0 when this one does
    bool Seen = true; // false past the key names the reader lists: the program never sees it
};

struct TWarning {
    std::size_t Line = 0; // 0: not about one line
    std::string Message;
};

struct TReport {
    std::string File;
    bool Readable = false;
    bool SectionFound = false;
    std::vector<TEntryRow> Entries;
    TShortCut MoveUp = 0;
    TShortCut Close = 0;
    std::vector<TWarning> Warnings;

    // 0 when both actions resolve and nothing was warned, 1 with warnings, 2 when the file
    // cannot be read.
    [[nodiscard]] int ExitStatus() const;
};

// Reads the keyboard map section of File as the program does and reports on every entry.
[[nodiscard]] TReport CheckFile(const std::string& File);

struct TTextRow {
    std::string Text;
    TShortCut ShortCut = 0;
    std::string Canonical;
    std::string Reason; // why the text names no key or never fires, and what would work;
                        // empty when it works
};

// What one entry value means, without a file.
[[nodiscard]] TTextRow CheckText(std::string_view Text);

// A shortcut value as four hex digits: 0x4055.
[[nodiscard]] std::string Hex(TShortCut Value);

// Text as it may reach a terminal: printable UTF-8 as it is; a backslash doubled; C0 controls,
// DEL and bytes that are not UTF-8 as \xHH of the byte; C1 controls, bidirectional controls and
// the line and paragraph separators as \uHHHH of the character.
[[nodiscard]] std::string Visible(std::string_view Text);

// Whether Text is UTF-8 without a control character, so that Visible shows it as it is (a
// backslash aside).
[[nodiscard]] bool Printable(std::string_view Text);

// The reports as text never pass a control character from the file or the arguments, and
// shorten long keys and values; as JSON they are strict UTF-8 and carry every value in full,
// with each byte that is not UTF-8 written as U+FFFD and the field's bytes added in hex.
[[nodiscard]] std::string FormatText(const TReport& Report);
[[nodiscard]] std::string FormatJson(const TReport& Report);
[[nodiscard]] std::string FormatText(const std::vector<TTextRow>& Rows);
[[nodiscard]] std::string FormatJson(const std::vector<TTextRow>& Rows);

} // namespace keymap::check
