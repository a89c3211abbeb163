#pragma once

// What each entry of a keyboard map means to the program, and what in it will not do what
// its author probably meant.

#include "keymap/ShortCut.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keymap::check {

// One entry of the section as the checker meets it. TText is a view while the entry is handed
// on, and a string where a report keeps it.
template <class TText> struct TBasicEntryRow {
    std::size_t Line = 0;
    TText Key;
    TText Value; // as the reader returns it
    TShortCut ShortCut = 0;
    std::string Canonical;     // the key's text, or the virtual-key name; empty when none
    std::string_view Action;   // "MoveUp" or "Close" when the entry names one
    std::size_t FirstLine = 0; // for a repeated name, the line that counts; 0 when this one does
    bool Seen = true; // false past the key names the reader lists: the program never sees it
};
using TEntryRow = TBasicEntryRow<std::string_view>;
using TKeptEntryRow = TBasicEntryRow<std::string>;

struct TWarning {
    std::size_t Line = 0;   // 0: not about one line
    std::size_t Column = 0; // 0: not about one place in the line
    std::string Message;
};

// What the whole file comes to, known once it is read.
struct TSummary {
    bool Readable = false;
    bool SectionFound = false;
    TShortCut MoveUp = 0;
    TShortCut Close = 0;
    bool Warned = false;

    // 0 when both actions resolve and nothing was warned, 1 with warnings, 2 when the file
    // cannot be read.
    [[nodiscard]] int ExitStatus() const;
};

// Takes a report as it is found: each entry and each warning in the order found, then the
// summary.
class TReportSink {
public:
    virtual ~TReportSink() = default;
    virtual void Entry(const TEntryRow& Row) = 0;
    virtual void Warning(const TWarning& Warning) = 0;
    virtual void Finish(const TSummary& Summary) = 0;
};

// Reads the keyboard map section of File (or of Stream, such as standard input, to its end)
// as the program does and hands Sink every entry and warning as it goes; it keeps no row, and
// of the names only those the program lists.
TSummary CheckFile(const std::string& File, TReportSink& Sink);
TSummary CheckStream(std::FILE* Stream, TReportSink& Sink);

// A whole report, kept: for tests and for callers that want every row at once.
struct TReport : TSummary {
    std::string File;
    std::vector<TKeptEntryRow> Entries;
    std::vector<TWarning> Warnings;
};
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

// Writing the output failed, as on a full disk.
class TOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a report is written as it is found.
class TOutput {
public:
    virtual ~TOutput() = default;
    // Throws TOutputError when the text cannot be written.
    virtual void Write(std::string_view Text) = 0;
};

// The report written to Out as it is found, under the name Shown, after Head (a first line of
// text, or the JSON object's first member lines): as text that never passes a
// control character from the file or the arguments, in columns of fixed widths with long keys
// and values shortened; or as JSON, strict UTF-8, every value in full, each byte that is not
// UTF-8 written as U+FFFD and the field's bytes added in hex. The warnings follow the rows, in
// the order found: held in memory up to a bound, past it in a private temporary file.
[[nodiscard]] std::unique_ptr<TReportSink> TextReport(TOutput& Out, std::string_view Shown,
                                                      std::string_view Head = {});
[[nodiscard]] std::unique_ptr<TReportSink> JsonReport(TOutput& Out, std::string_view Shown,
                                                      std::string_view Head = {});

// A kept report in the same forms.
[[nodiscard]] std::string FormatText(const TReport& Report);
[[nodiscard]] std::string FormatJson(const TReport& Report);
[[nodiscard]] std::string FormatText(const std::vector<TTextRow>& Rows);
[[nodiscard]] std::string FormatJson(const std::vector<TTextRow>& Rows);

} // namespace keymap::check
