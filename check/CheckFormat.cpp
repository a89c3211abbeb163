// The reports as text that lines up in a terminal, and as JSON for scripts.

#include "check/KeymapCheck.h"

#include "actions/KeyboardActions.h"
#include "check/System.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace keymap::check {
namespace {

// A table column is never wider than this; longer keys and values are shortened to fit.
constexpr std::size_t CellLimit = 40;

struct TCodePoint {
    char32_t Value = 0;
    std::size_t Length = 0; // 0: the byte at the position begins no UTF-8 character
};

// The character at the start of Text, by the strict rules: no overlong forms, no surrogates,
// nothing above U+10FFFF.
TCodePoint DecodeUtf8(std::string_view Text) {
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned Lead = Byte(0);
    if (Lead < 0x80) {
        return {Lead, 1};
    }
    std::size_t Length = 0;
    unsigned Low = 0x80;
    unsigned High = 0xBF;
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3;
        Low = Lead == 0xE0 ? 0xA0 : 0x80;
        High = Lead == 0xED ? 0x9F : 0xBF;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4;
        Low = Lead == 0xF0 ? 0x90 : 0x80;
        High = Lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (Text.size() < Length || Byte(1) < Low || Byte(1) > High) {
        return {};
    }
    char32_t Value = Lead & (0x7F >> Length);
    for (std::size_t I = 1; I < Length; ++I) {
        if ((Byte(I) & 0xC0) != 0x80) {
            return {};
        }
        Value = (Value << 6) | (Byte(I) & 0x3F);
    }
    return {Value, Length};
}

// Characters that steer a terminal or the order of what it shows rather than being shown.
bool IsControl(char32_t C) {
    return C < 0x20 || (C >= 0x7F && C <= 0x9F) || C == 0x061C || C == 0x200E || C == 0x200F ||
           (C >= 0x2028 && C <= 0x202E) || (C >= 0x2066 && C <= 0x2069);
}

std::string Escape(const char* Format, unsigned Value) {
    char Text[16];
    std::snprintf(Text, sizeof Text, Format, Value);
    return Text;
}

// The visible form of one character or stray byte at the start of Text, and how many bytes of
// Text it stands for.
std::pair<std::string, std::size_t> VisibleUnit(std::string_view Text) {
    const TCodePoint C = DecodeUtf8(Text);
    if (C.Length == 0) {
        return {Escape("\\x%02x", static_cast<unsigned char>(Text[0])), 1};
    }
    if (C.Value == '\\') {
        return {"\\\\", 1};
    }
    if (C.Value < 0x20 || C.Value == 0x7F) {
        return {Escape("\\x%02x", C.Value), 1};
    }
    if (IsControl(C.Value)) {
        return {Escape("\\u%04x", C.Value), C.Length};
    }
    return {std::string(Text.substr(0, C.Length)), C.Length};
}

// Columns a visible text takes: one per character.
std::size_t Width(std::string_view Visible) {
    return static_cast<std::size_t>(
        std::count_if(Visible.begin(), Visible.end(), [](char C) { return (C & 0xC0) != 0x80; }));
}

// The visible form of as much of Text as fits in Limit columns, and how many bytes that took.
std::pair<std::string, std::size_t> VisiblePrefix(std::string_view Text, std::size_t Limit) {
    std::string Out;
    std::size_t Used = 0;
    std::size_t Columns = 0;
    while (Used < Text.size()) {
        auto [Unit, Length] = VisibleUnit(Text.substr(Used));
        const std::size_t UnitColumns = Width(Unit);
        if (Columns + UnitColumns > Limit) {
            break;
        }
        Out += Unit;
        Columns += UnitColumns;
        Used += Length;
    }
    return {Out, Used};
}

// A key or value for a table cell: visible, and when that is wider than a column may be, its
// beginning with a marker that gives the full length.
std::string Cell(std::string_view Text) {
    auto [Whole, Used] = VisiblePrefix(Text, CellLimit);
    if (Used == Text.size()) {
        return Whole;
    }
    const std::string Marker = "...(" + std::to_string(Text.size()) + " bytes)";
    return VisiblePrefix(Text, CellLimit - Marker.size()).first + Marker;
}

std::string OrDash(std::string_view Text) {
    return Text.empty() ? "-" : Visible(Text);
}

template <class TText> std::string Note(const TBasicEntryRow<TText>& Row) {
    std::string Note(Row.Action);
    if (!Row.Seen) {
        Note += (Note.empty() ? "" : ", ") + std::string("unseen: past the key name limit");
    } else if (Row.FirstLine != 0) {
        Note += (Note.empty() ? "" : ", ") + std::string("ignored: line ") +
                std::to_string(Row.FirstLine) + " counts";
    }
    return Note;
}

// One line of visible cells at the given widths: each column starts where the widths before
// it put it, or two spaces after a wider cell; the last is not padded.
std::string Columns(const std::vector<std::string>& Cells, const std::vector<std::size_t>& Widths,
                    const std::vector<bool>& RightAligned) {
    std::string Line;
    std::size_t At = 0;
    std::size_t Grid = 0; // where the column starts when every cell before it fits
    for (std::size_t I = 0; I < Cells.size(); ++I) {
        const std::size_t Start = I == 0 ? 0 : std::max(Grid, At + 2);
        const std::size_t Columns = Width(Cells[I]);
        const std::size_t Pad = RightAligned[I] && Widths[I] > Columns ? Widths[I] - Columns : 0;
        Line.append(Start - At + Pad, ' ');
        Line += Cells[I];
        At = Start + Pad + Columns;
        Grid += Widths[I] + 2;
    }
    while (!Line.empty() && Line.back() == ' ') {
        Line.pop_back();
    }
    return Line + "\n";
}

// Rows of visible cells, each column as wide as its widest cell up to the limit: for tables
// whose rows are all known, and few.
std::string Table(const std::vector<std::vector<std::string>>& Rows,
                  const std::vector<bool>& RightAligned) {
    std::vector<std::size_t> Widths(RightAligned.size(), 0);
    for (const auto& Row : Rows) {
        for (std::size_t I = 0; I < Row.size(); ++I) {
            Widths[I] = std::min(std::max(Widths[I], Width(Row[I])), CellLimit);
        }
    }
    std::string Out;
    for (const auto& Row : Rows) {
        Out += Columns(Row, Widths, RightAligned);
    }
    return Out;
}

// The entries' table is written as the file is read, so its columns have fixed widths, which
// most keys and values fit; a wider cell (at most CellLimit) pushes the rest of its row right.
const std::vector<std::size_t> EntryWidths{4, 16, 16, 8, 12, 0};
const std::vector<bool> EntryRightAligned{true, false, false, false, false, false};

bool ValidUtf8(std::string_view Text) {
    for (std::size_t I = 0; I < Text.size();) {
        const std::size_t Length = DecodeUtf8(Text.substr(I)).Length;
        if (Length == 0) {
            return false;
        }
        I += Length;
    }
    return true;
}

// Text appended in order: kept in a string, or passed on to an output whenever it holds a
// block, so that one long field never stands in memory whole.
class TWriter {
public:
    TWriter() = default;
    explicit TWriter(TOutput& Out) : FOut(&Out) {}
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    TWriter& operator<<(std::string_view Text) {
        FText.append(Text);
        if (FOut != nullptr && FText.size() >= Block) {
            Flush();
        }
        return *this;
    }
    void Flush() {
        if (FOut != nullptr && !FText.empty()) {
            FOut->Write(FText);
            FText.clear();
        }
    }
    [[nodiscard]] std::string Take() { return std::move(FText); }

private:
    static constexpr std::size_t Block = 64 * 1024;
    TOutput* FOut = nullptr;
    std::string FText;
};

void Json(TWriter& Out, std::string_view Text) {
    Out << "\"";
    std::size_t Plain = 0; // where the run of bytes written as they are began
    const auto Run = [&](std::size_t To) { Out << Text.substr(Plain, To - Plain); };
    for (std::size_t I = 0; I < Text.size();) {
        const TCodePoint C = DecodeUtf8(Text.substr(I));
        if (C.Length != 0 && C.Value != '"' && C.Value != '\\' && !IsControl(C.Value)) {
            I += C.Length;
            if (I - Plain >= 4096) {
                Run(I);
                Plain = I;
            }
            continue;
        }
        Run(I);
        if (C.Length == 0) {
            // The field's bytes in hex say what the byte was.
            Out << "\\ufffd";
            ++I;
        } else {
            // Valid JSON either way; escaped, the output is also safe to show in a terminal.
            Out << (C.Value == '"'    ? std::string("\\\"")
                    : C.Value == '\\' ? std::string("\\\\")
                                      : Escape("\\u%04x", C.Value));
            I += C.Length;
        }
        Plain = I;
    }
    Run(Text.size());
    Out << "\"";
}

std::string Json(std::string_view Text) {
    TWriter Out;
    Json(Out, Text);
    return Out.Take();
}

// A field of text from the file or the arguments: the text, and when it is not UTF-8, its
// bytes as hex in a second field named Name + "Hex".
void JsonField(TWriter& Out, std::string_view Name, std::string_view Text) {
    Json(Out, Name);
    Out << ": ";
    Json(Out, Text);
    if (!ValidUtf8(Text)) {
        Out << ", ";
        Json(Out, std::string(Name) + "Hex");
        Out << ": \"";
        std::string Bytes;
        for (const char C : Text) {
            Bytes += Escape("%02x", static_cast<unsigned char>(C));
            if (Bytes.size() >= 4096) {
                Out << Bytes;
                Bytes.clear();
            }
        }
        Out << Bytes << "\"";
    }
}

std::string JsonShortCut(TShortCut Value, std::string_view Canonical) {
    return "\"shortcut\": " + std::to_string(Value) + ", \"hex\": " + Json(Hex(Value)) +
           ", \"text\": " + Json(Canonical);
}

void JsonEntry(TWriter& Out, const TEntryRow& Row) {
    Out << "{\"line\": " << std::to_string(Row.Line) << ", ";
    JsonField(Out, "key", Row.Key);
    Out << ", ";
    JsonField(Out, "value", Row.Value);
    Out << ", " << JsonShortCut(Row.ShortCut, Row.Canonical) << ", \"action\": " << Json(Row.Action)
        << ", \"counts\": " << (Row.FirstLine == 0 && Row.Seen ? "true" : "false") << "}";
}

std::string JsonNumberOrNull(std::size_t Value) {
    return Value != 0 ? std::to_string(Value) : "null";
}

std::string JsonWarning(const TWarning& Warning) {
    return "{\"line\": " + JsonNumberOrNull(Warning.Line) +
           ", \"column\": " + JsonNumberOrNull(Warning.Column) +
           ", \"message\": " + Json(Warning.Message) + "}";
}

std::string JsonAction(std::string_view Action, TShortCut Answer) {
    return Json(Action) + ": {" + JsonShortCut(Answer, KeyText(Answer)) + "}";
}

std::string JsonTextRow(const TTextRow& Row) {
    TWriter Out;
    Out << "{";
    JsonField(Out, "input", Row.Text);
    Out << ", " << JsonShortCut(Row.ShortCut, Row.Canonical) << ", \"reason\": " << Json(Row.Reason)
        << "}";
    return Out.Take();
}

// The warnings as written, in the order found, until the rows are done: in memory up to a
// bound, past it in a private temporary file, so that no file makes them grow the memory
// without end. Without a temporary file they stay in memory.
class TWarningSpool {
public:
    TWarningSpool() = default;
    TWarningSpool(const TWarningSpool&) = delete;
    TWarningSpool& operator=(const TWarningSpool&) = delete;
    ~TWarningSpool() {
        if (FFile != nullptr) {
            std::fclose(FFile);
        }
    }

    void Add(std::string_view Text) {
        ++FCount;
        if (FFile == nullptr && FHeld.size() + Text.size() > HeldLimit && !FNoFile) {
            FFile = system::OpenScratchFile();
            FNoFile = FFile == nullptr;
            if (FFile != nullptr) {
                Put(FHeld);
                std::string().swap(FHeld);
            }
        }
        if (FFile != nullptr) {
            Put(Text);
        } else {
            FHeld.append(Text);
        }
    }

    [[nodiscard]] std::size_t Count() const { return FCount; }

    void CopyTo(TOutput& Out) {
        if (FFile == nullptr) {
            Out.Write(FHeld);
            return;
        }
        std::rewind(FFile);
        std::array<char, 64 * 1024> Block;
        for (std::size_t Got; (Got = std::fread(Block.data(), 1, Block.size(), FFile)) != 0;) {
            Out.Write({Block.data(), Got});
        }
        if (std::ferror(FFile)) {
            throw TOutputError(std::string("cannot read back the warnings kept in a temporary "
                                           "file: ") +
                               std::strerror(errno));
        }
    }

private:
    static constexpr std::size_t HeldLimit = 1024 * 1024;
    std::string FHeld;
    std::FILE* FFile = nullptr;
    bool FNoFile = false;
    std::size_t FCount = 0;

    void Put(std::string_view Text) {
        if (std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size()) {
            throw TOutputError(std::string("cannot keep the warnings in a temporary file: ") +
                               std::strerror(errno));
        }
    }
};

std::string Place(const TWarning& Warning) {
    if (Warning.Line == 0) {
        return {};
    }
    return "line " + std::to_string(Warning.Line) +
           (Warning.Column != 0 ? ", column " + std::to_string(Warning.Column) : "") + ": ";
}

class TTextSink final : public TReportSink {
public:
    TTextSink(TOutput& Out, std::string_view Shown, std::string_view Head) : FOut(Out) {
        FOut.Write(Head);
        FOut.Write(Visible(Shown) + ", section [" + std::string(KeyboardMapSection) + "]\n");
    }

    void Entry(const TEntryRow& Row) override {
        if (!FTableBegun) {
            FTableBegun = true;
            FOut.Write("\n");
            FOut.Write(Columns({"line", "key", "value", "shortcut", "text", ""}, EntryWidths,
                               EntryRightAligned));
        }
        FOut.Write(Columns({std::to_string(Row.Line), Cell(Row.Key), Cell(Row.Value),
                            Hex(Row.ShortCut), OrDash(Row.Canonical), Note(Row)},
                           EntryWidths, EntryRightAligned));
    }

    void Warning(const TWarning& Warning) override {
        FWarnings.Add("  " + Place(Warning) + Visible(Warning.Message) + "\n");
    }

    void Finish(const TSummary& Summary) override {
        if (Summary.Readable && Summary.SectionFound) {
            FOut.Write("\n");
            FOut.Write(Table(
                {{std::string(MoveUpAction), Hex(Summary.MoveUp), OrDash(KeyText(Summary.MoveUp))},
                 {std::string(CloseAction), Hex(Summary.Close), OrDash(KeyText(Summary.Close))}},
                {false, false, false}));
        }
        if (FWarnings.Count() != 0) {
            FOut.Write("\nwarnings:\n");
            FWarnings.CopyTo(FOut);
        }
    }

private:
    TOutput& FOut;
    bool FTableBegun = false;
    TWarningSpool FWarnings;
};

// The JSON document as the file is read: the entries first, then what is known only at the
// end. Each array holds one element a line, indented under its member, its closing bracket
// under the member's name; "[]" when empty.
class TJsonSink final : public TReportSink {
public:
    TJsonSink(TOutput& Out, std::string_view Shown, std::string_view Head) : FOut(Out) {
        TWriter Start(FOut);
        Start << "{\n" << Head << "  ";
        JsonField(Start, "file", Shown);
        Start << ",\n  \"section\": " << Json(KeyboardMapSection) << ",\n  \"entries\": [";
        Start.Flush();
    }

    void Entry(const TEntryRow& Row) override {
        TWriter Line(FOut);
        Line << (FEntries++ == 0 ? "\n    " : ",\n    ");
        JsonEntry(Line, Row);
        Line.Flush();
    }

    void Warning(const TWarning& Warning) override {
        FWarnings.Add((FWarnings.Count() == 0 ? "\n    " : ",\n    ") + JsonWarning(Warning));
    }

    void Finish(const TSummary& Summary) override {
        FOut.Write(std::string(FEntries != 0 ? "\n  " : "") +
                   "],\n  \"readable\": " + (Summary.Readable ? "true" : "false") +
                   ",\n  \"sectionFound\": " + (Summary.SectionFound ? "true" : "false") +
                   ",\n  \"actions\": {" + JsonAction(MoveUpAction, Summary.MoveUp) + ", " +
                   JsonAction(CloseAction, Summary.Close) + "},\n  \"warnings\": [");
        const bool Any = FWarnings.Count() != 0;
        FWarnings.CopyTo(FOut);
        FOut.Write(std::string(Any ? "\n  " : "") +
                   "],\n  \"status\": " + std::to_string(Summary.ExitStatus()) + "\n}\n");
    }

private:
    TOutput& FOut;
    std::size_t FEntries = 0;
    TWarningSpool FWarnings;
};

class TStringOutput final : public TOutput {
public:
    void Write(std::string_view Text) override { FText.append(Text); }
    std::string FText;
};

// A kept report handed to a sink again, as the checker handed it out.
std::string Replay(const TReport& Report,
                   std::unique_ptr<TReportSink> (*Make)(TOutput&, std::string_view,
                                                        std::string_view)) {
    TStringOutput Out;
    const std::unique_ptr<TReportSink> Sink = Make(Out, Report.File, {});
    for (const TKeptEntryRow& Kept : Report.Entries) {
        Sink->Entry({Kept.Line, Kept.Key, Kept.Value, Kept.ShortCut, Kept.Canonical, Kept.Action,
                     Kept.FirstLine, Kept.Seen});
    }
    for (const TWarning& Warning : Report.Warnings) {
        Sink->Warning(Warning);
    }
    Sink->Finish(Report);
    return std::move(Out.FText);
}

} // namespace

std::string Hex(TShortCut Value) {
    char Text[8];
    std::snprintf(Text, sizeof Text, "0x%04X", static_cast<unsigned>(Value));
    return Text;
}

std::string Visible(std::string_view Text) {
    return VisiblePrefix(Text, std::numeric_limits<std::size_t>::max()).first;
}

bool Printable(std::string_view Text) {
    for (std::size_t I = 0; I < Text.size();) {
        const TCodePoint C = DecodeUtf8(Text.substr(I));
        if (C.Length == 0 || IsControl(C.Value)) {
            return false;
        }
        I += C.Length;
    }
    return true;
}

std::unique_ptr<TReportSink> TextReport(TOutput& Out, std::string_view Shown,
                                        std::string_view Head) {
    return std::make_unique<TTextSink>(Out, Shown, Head);
}

std::unique_ptr<TReportSink> JsonReport(TOutput& Out, std::string_view Shown,
                                        std::string_view Head) {
    return std::make_unique<TJsonSink>(Out, Shown, Head);
}

std::string FormatText(const TReport& Report) {
    return Replay(Report, TextReport);
}

std::string FormatJson(const TReport& Report) {
    return Replay(Report, JsonReport);
}

std::string FormatText(const std::vector<TTextRow>& Rows) {
    std::vector<std::vector<std::string>> Cells{{"text", "shortcut", "canonical", ""}};
    for (const TTextRow& Row : Rows) {
        Cells.push_back(
            {Cell(Row.Text), Hex(Row.ShortCut), OrDash(Row.Canonical), Visible(Row.Reason)});
    }
    return Table(Cells, {false, false, false, false});
}

std::string FormatJson(const std::vector<TTextRow>& Rows) {
    std::string Out = "[";
    std::string_view Separator = "\n  ";
    for (const TTextRow& Row : Rows) {
        Out.append(Separator).append(JsonTextRow(Row));
        Separator = ",\n  ";
    }
    return Out + (Rows.empty() ? "" : "\n") + "]\n";
}

} // namespace keymap::check
