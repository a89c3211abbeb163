// The reports as text that lines up in a terminal, and as JSON for scripts.

#include "check/KeymapCheck.h"

#include "actions/KeyboardActions.h"

#include <cstdio>

namespace keymap::check {
namespace {

std::string OrDash(const std::string& Text) {
    return Text.empty() ? "-" : Text;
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

// Rows of cells, each column as wide as its widest cell; the last column is not padded.
std::string Table(const std::vector<std::vector<std::string>>& Rows,
                  const std::vector<bool>& RightAligned) {
    std::vector<std::size_t> Width(RightAligned.size(), 0);
    for (const auto& Row : Rows) {
        for (std::size_t I = 0; I < Row.size(); ++I) {
            Width[I] = std::max(Width[I], Row[I].size());
        }
    }
    std::string Out;
    for (const auto& Row : Rows) {
        std::string Line;
        for (std::size_t I = 0; I < Row.size(); ++I) {
            const std::string Pad(Width[I] - Row[I].size(), ' ');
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
        const auto Lead = static_cast<unsigned char>(Text[I]);
        const std::size_t Length = Lead < 0x80           ? 1
                                   : (Lead >> 5) == 0x6  ? 2
                                   : (Lead >> 4) == 0xE  ? 3
                                   : (Lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (Length == 0 || I + Length > Text.size()) {
            return false;
        }
        for (std::size_t K = 1; K < Length; ++K) {
            if ((static_cast<unsigned char>(Text[I + K]) >> 6) != 0x2) {
                return false;
            }
        }
        I += Length;
    }
    return true;
}

std::string Json(std::string_view Text) {
    // Bytes that are not UTF-8 are written as the characters of the same number, so that the
    // output stays valid JSON whatever the file holds.
    const bool Utf8 = ValidUtf8(Text);
    std::string Out = "\"";
    for (const char C : Text) {
        const auto Byte = static_cast<unsigned char>(C);
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += C;
        } else if (Byte < 0x20 || (Byte >= 0x80 && !Utf8)) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", Byte);
            Out += Escape;
        } else {
            Out += C;
        }
    }
    return Out + "\"";
}

std::string JsonShortCut(TShortCut Value, const std::string& Canonical) {
    return "\"shortcut\": " + std::to_string(Value) + ", \"hex\": " + Json(Hex(Value)) +
           ", \"text\": " + Json(Canonical);
}

} // namespace

std::string Hex(TShortCut Value) {
    char Text[8];
    std::snprintf(Text, sizeof Text, "0x%04X", static_cast<unsigned>(Value));
    return Text;
}

std::string FormatText(const TReport& Report) {
    std::string Out = Report.File + ", section [" + std::string(KeyboardMapSection) + "]\n";
    if (!Report.Entries.empty()) {
        std::vector<std::vector<std::string>> Rows{
            {"line", "key", "value", "shortcut", "text", ""}};
        for (const TEntryRow& Row : Report.Entries) {
            Rows.push_back({std::to_string(Row.Line), Row.Key, Row.Value, Hex(Row.ShortCut),
                            OrDash(Row.Canonical), Note(Row)});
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
                   Warning.Message + "\n";
        }
    }
    return Out;
}

std::string FormatJson(const TReport& Report) {
    std::string Out = "{\n  \"file\": " + Json(Report.File) +
                      ",\n  \"section\": " + Json(KeyboardMapSection) +
                      ",\n  \"readable\": " + (Report.Readable ? "true" : "false") +
                      ",\n  \"sectionFound\": " + (Report.SectionFound ? "true" : "false") +
                      ",\n  \"entries\": [";
    for (std::size_t I = 0; I < Report.Entries.size(); ++I) {
        const TEntryRow& Row = Report.Entries[I];
        Out += std::string(I == 0 ? "\n" : ",\n") + "    {\"line\": " + std::to_string(Row.Line) +
               ", \"key\": " + Json(Row.Key) + ", \"value\": " + Json(Row.Value) + ", " +
               JsonShortCut(Row.ShortCut, Row.Canonical) + ", \"action\": " + Json(Row.Action) +
               ", \"counts\": " + (Row.FirstLine == 0 && Row.Seen ? "true" : "false") + "}";
    }
    Out += std::string(Report.Entries.empty() ? "" : "\n  ") + "],\n  \"actions\": {" +
           Json(MoveUpAction) + ": {" + JsonShortCut(Report.MoveUp, KeyText(Report.MoveUp)) +
           "}, " + Json(CloseAction) + ": {" + JsonShortCut(Report.Close, KeyText(Report.Close)) +
           "}},\n  \"warnings\": [";
    for (std::size_t I = 0; I < Report.Warnings.size(); ++I) {
        const TWarning& Warning = Report.Warnings[I];
        Out += std::string(I == 0 ? "\n" : ",\n") +
               "    {\"line\": " + (Warning.Line != 0 ? std::to_string(Warning.Line) : "null") +
               ", \"message\": " + Json(Warning.Message) + "}";
    }
    Out += std::string(Report.Warnings.empty() ? "" : "\n  ") +
           "],\n  \"status\": " + std::to_string(Report.ExitStatus()) + "\n}\n";
    return Out;
}

std::string FormatText(const std::vector<TTextRow>& Rows) {
    std::vector<std::vector<std::string>> Cells{{"text", "shortcut", "canonical", ""}};
    for (const TTextRow& Row : Rows) {
        Cells.push_back({Row.Text, Hex(Row.ShortCut), OrDash(Row.Canonical), Row.Reason});
    }
    return Table(Cells, {false, false, false, false});
}

std::string FormatJson(const std::vector<TTextRow>& Rows) {
    std::string Out = "[";
    for (std::size_t I = 0; I < Rows.size(); ++I) {
        const TTextRow& Row = Rows[I];
        Out += std::string(I == 0 ? "\n" : ",\n") + "  {\"input\": " + Json(Row.Text) + ", " +
               JsonShortCut(Row.ShortCut, Row.Canonical) + ", \"reason\": " + Json(Row.Reason) +
               "}";
    }
    return Out + (Rows.empty() ? "" : "\n") + "]\n";
}

} // namespace keymap::check
