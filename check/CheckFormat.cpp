// The reports as text that lines up in a terminal, and as JSON for scripts.

#include "check/KeymapCheck.h"

#include "actions/KeyboardActions.h"

#include <algorithm>
#include <cstdio>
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

std::string OrDash(const std::string& Text) {
    return Text.empty() ? "-" : Visible(Text);
}

std::string Note(const TEntryRow& Row) {
    std::string Note = Row.Action;
    if (!Row.Seen) {
        Note += (Note.empty() ? "" : ", ") + std::string("unseen: past the key name limit");
    } else if (Row.FirstLine != 0) {
        Note += (Note.empty() ? "" : ", ") + std::string("ignored: line ") +
                std::to_string(Row.FirstLine) + " counts";
    }
    return Note;
}

// Rows of visible cells, each column as wide as its widest cell up to the limit; the last
// column is not padded.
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
        std::string Line;
        for (std::size_t I = 0; I < Row.size(); ++I) {
            const std::size_t Columns = Width(Row[I]);
            const std::string Pad(Widths[I] > Columns ? Widths[I] - Columns : 0, ' ');
            const bool Last = I + 1 == Row.size();
            Line += RightAligned[I] ? Pad + Row[I] : Row[I] + (Last ? "" : Pad);
            if (!Last) {
                Line += "  ";
            }
        }
        while (!Line.empty() && Line.back() == ' ') {
            Line.pop_back();
        }
        Out += Line + "\n";
    }
    return Out;
}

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

std::string Json(std::string_view Text) {
    std::string Out = "\"";
    for (std::size_t I = 0; I < Text.size();) {
        const TCodePoint C = DecodeUtf8(Text.substr(I));
        if (C.Length == 0) {
            // The field's bytes in hex say what the byte was.
            Out += "\\ufffd";
            ++I;
            continue;
        }
        if (C.Value == '"' || C.Value == '\\') {
            Out += '\\';
            Out += static_cast<char>(C.Value);
        } else if (IsControl(C.Value)) {
            // Valid JSON either way; escaped, the output is also safe to show in a terminal.
            Out += Escape("\\u%04x", C.Value);
        } else {
            Out.append(Text.substr(I, C.Length));
        }
        I += C.Length;
    }
    return Out + "\"";
}

// A field of text from the file or the arguments: the text, and when it is not UTF-8, its
// bytes as hex in a second field named Name + "Hex".
std::string JsonField(std::string_view Name, std::string_view Text) {
    std::string Out = Json(Name) + ": " + Json(Text);
    if (!ValidUtf8(Text)) {
        std::string Bytes;
        for (const char C : Text) {
            Bytes += Escape("%02x", static_cast<unsigned char>(C));
        }
        Out += ", " + Json(std::string(Name) + "Hex") + ": \"" + Bytes + "\"";
    }
    return Out;
}

std::string JsonShortCut(TShortCut Value, const std::string& Canonical) {
    return "\"shortcut\": " + std::to_string(Value) + ", \"hex\": " + Json(Hex(Value)) +
           ", \"text\": " + Json(Canonical);
}

// A JSON array with one element a line, indented under a line that begins at Indent, and the
// closing bracket back at Indent; "[]" when there are none.
template <class TItem, class TFormat>
std::string JsonArray(const std::vector<TItem>& Items, std::string_view Indent, TFormat Format) {
    std::string Out = "[";
    std::string_view Separator = "\n";
    for (const TItem& Item : Items) {
        Out.append(Separator).append(Indent).append("  ").append(Format(Item));
        Separator = ",\n";
    }
    return Out + (Items.empty() ? "" : "\n" + std::string(Indent)) + "]";
}

std::string JsonEntry(const TEntryRow& Row) {
    return "{\"line\": " + std::to_string(Row.Line) + ", " + JsonField("key", Row.Key) + ", " +
           JsonField("value", Row.Value) + ", " + JsonShortCut(Row.ShortCut, Row.Canonical) +
           ", \"action\": " + Json(Row.Action) +
           ", \"counts\": " + (Row.FirstLine == 0 && Row.Seen ? "true" : "false") + "}";
}

std::string JsonWarning(const TWarning& Warning) {
    return "{\"line\": " + (Warning.Line != 0 ? std::to_string(Warning.Line) : "null") +
           ", \"message\": " + Json(Warning.Message) + "}";
}

std::string JsonAction(std::string_view Action, TShortCut Answer) {
    return Json(Action) + ": {" + JsonShortCut(Answer, KeyText(Answer)) + "}";
}

std::string JsonTextRow(const TTextRow& Row) {
    // Appended to, not prefixed: "{" + a temporary makes the MinGW build of GCC 12 warn
    // (-Wrestrict) about an overlap that cannot happen.
    std::string Out = "{";
    Out += JsonField("input", Row.Text) + ", " + JsonShortCut(Row.ShortCut, Row.Canonical) +
           ", \"reason\": " + Json(Row.Reason) + "}";
    return Out;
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

std::string FormatText(const TReport& Report) {
    std::string Out =
        Visible(Report.File) + ", section [" + std::string(KeyboardMapSection) + "]\n";
    if (!Report.Entries.empty()) {
        std::vector<std::vector<std::string>> Rows{
            {"line", "key", "value", "shortcut", "text", ""}};
        for (const TEntryRow& Row : Report.Entries) {
            Rows.push_back({std::to_string(Row.Line), Cell(Row.Key), Cell(Row.Value),
                            Hex(Row.ShortCut), OrDash(Row.Canonical), Note(Row)});
        }
        Out += '\n';
        Out += Table(Rows, {true, false, false, false, false, false});
    }
    if (Report.Readable && Report.SectionFound) {
        Out +=
            "\n" +
            Table({{std::string(MoveUpAction), Hex(Report.MoveUp), OrDash(KeyText(Report.MoveUp))},
                   {std::string(CloseAction), Hex(Report.Close), OrDash(KeyText(Report.Close))}},
                  {false, false, false});
    }
    if (!Report.Warnings.empty()) {
        Out += "\nwarnings:\n";
        for (const TWarning& Warning : Report.Warnings) {
            Out += "  " + (Warning.Line != 0 ? "line " + std::to_string(Warning.Line) + ": " : "") +
                   Visible(Warning.Message) + "\n";
        }
    }
    return Out;
}

std::string FormatJson(const TReport& Report) {
    return "{\n  " + JsonField("file", Report.File) +
           ",\n  \"section\": " + Json(KeyboardMapSection) +
           ",\n  \"readable\": " + (Report.Readable ? "true" : "false") +
           ",\n  \"sectionFound\": " + (Report.SectionFound ? "true" : "false") +
           ",\n  \"entries\": " + JsonArray(Report.Entries, "  ", JsonEntry) +
           ",\n  \"actions\": {" + JsonAction(MoveUpAction, Report.MoveUp) + ", " +
           JsonAction(CloseAction, Report.Close) +
           "},\n  \"warnings\": " + JsonArray(Report.Warnings, "  ", JsonWarning) +
           ",\n  \"status\": " + std::to_string(Report.ExitStatus()) + "\n}\n";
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
    return JsonArray(Rows, "", JsonTextRow) + "\n";
}

} // namespace keymap::check
