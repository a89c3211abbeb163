#include "check/KeymapCheck.h"
#include "check/ReaderDifferences.h"

#include "check/ActionWarnings.h"
#include "check/Suggest.h"

#include "actions/KeyboardActions.h"
#include "keymap/KeyNames.h"
#include "keymap/KeyStringList.h"
#include "keymap/ProfileFile.h"
#include "keymap/ProfileSection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace keymap::check {
namespace {

// Why a shortcut can never match a key press in the window; empty when it can.
std::string NeverFires(TShortCut Value) {
    const unsigned Code = Value & 0xFF;
    if (IsFocusNavigation(Value)) {
        return "Tab and Shift+Tab never reach the program: focus navigation takes them";
    }
    constexpr std::array<std::pair<unsigned, TShortCut>, 3> ModifierKeys{
        {{0x10, ShortCutShift}, {0x11, ShortCutCtrl}, {0x12, ShortCutAlt}}};
    for (const auto& [Key, Bit] : ModifierKeys) {
        if (Code == Key && (Value & Bit) == 0) {
            return "this key always arrives with its own modifier held (" +
                   Hex(static_cast<TShortCut>(Value | Bit)) + "), so it never matches";
        }
    }
    if (Code >= 0xA0 && Code <= 0xA5) {
        return "left and right modifier codes never arrive: the keys arrive as VK_SHIFT, "
               "VK_CONTROL and VK_MENU";
    }
    if (Code == 0x03 && (Value & ShortCutCtrl) == 0) {
        return "Break arrives as this code only with Ctrl held (" +
               Hex(static_cast<TShortCut>(Value | ShortCutCtrl)) + "), so it never matches";
    }
    if (Code == 0x01 || Code == 0x02 || Code == 0x04) {
        return "mouse buttons never arrive as key presses";
    }
    return {};
}

std::string ActionOf(std::string_view Key) {
    for (const std::string_view Action : {MoveUpAction, CloseAction}) {
        if (ProfileNameKey(Key) == ProfileNameKey(Action)) {
            return std::string(Action);
        }
    }
    return {};
}

// The longest text from the file a warning quotes in full.
constexpr std::size_t QuotedLimit = 60;

// Text from the file in quotes; a long one cut short, with its full length, so that a warning
// stays one readable line. The entry's row carries it in full.
std::string Quoted(std::string_view Text) {
    constexpr std::size_t Kept = 48;
    if (Text.size() <= QuotedLimit) {
        return "\"" + std::string(Text) + "\"";
    }
    // Not inside a UTF-8 character: a cut there would show bytes the file does not hold.
    std::size_t Cut = Kept;
    while (Cut > Kept - 3 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) {
        --Cut;
    }
    return "\"" + std::string(Text.substr(0, Cut)) + "...\" (" + std::to_string(Text.size()) +
           " bytes)";
}

// The system's reason, worded to follow a colon.
std::string Reason(const std::error_code& Error) {
    std::string Text = Error.message();
    while (!Text.empty() &&
           (Text.back() == '.' || std::isspace(static_cast<unsigned char>(Text.back())))) {
        Text.pop_back();
    }
    if (!Text.empty()) {
        Text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(Text[0])));
    }
    return Text;
}

void Warn(TReport& Report, std::size_t Line, std::string Message) {
    Report.Warnings.push_back({Line, std::move(Message)});
}

// The lines of the file as the reader meets them: a row for each entry of the keyboard map
// section, a warning for each of its lines that the reader passes over.
class TSectionRows {
public:
    explicit TSectionRows(TReport& Report) : FReport(Report) {}

    void Take(const TProfileLine& Line) {
        switch (Line.Kind) {
        case TProfileLine::TKind::Header:
            TakeHeader(Line);
            return;
        case TProfileLine::TKind::Text:
            if (FInSection) {
                Warn(FReport, Line.Number,
                     "no \"=\": the line is no entry, but a later entry of the same name reads "
                     "as empty");
                FWithoutValue.try_emplace(ProfileNameKey(Line.Value), Line.Number);
            }
            return;
        case TProfileLine::TKind::Entry:
            if (FInSection) {
                TakeEntry(Line);
            }
            return;
        default:
            return;
        }
    }

private:
    TReport& FReport;
    const std::string FSectionKey = ProfileNameKey(KeyboardMapSection);
    bool FInSection = false;
    // The first line without "=" of each name in the section.
    std::map<std::string, std::size_t> FWithoutValue;

    void TakeHeader(const TProfileLine& Line) {
        if (ProfileNameKey(Line.Name) != FSectionKey) {
            FInSection = false;
        } else if (FReport.SectionFound) {
            FInSection = false;
            Warn(FReport, Line.Number,
                 "[" + std::string(Line.Name) +
                     "] again: the reader ignores this section, only the first counts");
        } else {
            FInSection = FReport.SectionFound = true;
        }
    }

    void TakeEntry(const TProfileLine& Line) {
        if (Line.Name.empty()) {
            Warn(FReport, Line.Number,
                 "no name before \"=\": the line is no entry, and on Windows the reader's list "
                 "of names ends here: the program sees no entry after it");
            return;
        }
        if (const auto Hiding = FWithoutValue.find(ProfileNameKey(Line.Name));
            Hiding != FWithoutValue.end()) {
            Warn(FReport, Line.Number,
                 Quoted(Line.Name) + " is hidden by line " + std::to_string(Hiding->second) +
                     ", which has no \"=\": the reader answers an empty value for that name");
        }
        TEntryRow Row;
        Row.Line = Line.Number;
        Row.Key = Line.Name;
        Row.Value = UnquoteProfileValue(Line.Value).substr(0, MaxValueLength);
        Row.Action = ActionOf(Row.Key);
        FReport.Entries.push_back(std::move(Row));
    }
};

std::string NotReadReason(const TProfileFileResult& Read) {
    if (Read.Status == TProfileFileStatus::Missing) {
        return "no such file: the program runs without shortcuts";
    }
    if (Read.Status == TProfileFileStatus::NotRegular) {
        return "not a regular file: the program reads it as missing";
    }
    return Read.Error ? "the file cannot be read: " + Reason(Read.Error)
                      : "the file cannot be read";
}

std::string ListedNamesLimit() {
    return "the " + std::to_string(KeyNamesBufferSize) + " bytes of key names the reader lists";
}

// The key map sees the names its reader lists, in file order, as far as they fit: a name that
// only partly fits is listed cut short, and the names after it are never seen.
void CheckListedNames(TReport& Report, const TStringList& Listed) {
    std::size_t Next = 0;
    std::size_t Unseen = 0;
    std::size_t FirstUnseen = 0;
    for (TEntryRow& Row : Report.Entries) {
        if (Next == Listed.Count()) {
            Row.Seen = false;
            // One warning for the run of entries the program never sees, however long, and
            // one for each action among them.
            if (Unseen++ == 0) {
                FirstUnseen = Row.Line;
            } else if (!Row.Action.empty()) {
                Warn(Report, Row.Line,
                     Row.Action + " is past " + ListedNamesLimit() + ": the program never sees it");
            }
            continue;
        }
        if (const std::string& Cut = Listed[Next++]; Cut != Row.Key) {
            // A long cut name is told by its length, so the warning stays one line.
            Warn(Report, Row.Line,
                 Quoted(Row.Key) + " is cut to " +
                     (Cut.size() <= QuotedLimit
                          ? Quoted(Cut)
                          : "its first " + std::to_string(Cut.size()) + " bytes") +
                     " by " + ListedNamesLimit() + ": the program reads that name instead");
        }
    }
    if (Unseen != 0) {
        Warn(Report, FirstUnseen,
             (Unseen == 1 ? std::string("this entry is")
                          : "this entry and the " + std::to_string(Unseen - 1) + " after it are") +
                 " past " + ListedNamesLimit() + ": the program never sees " +
                 (Unseen == 1 ? "it" : "them"));
    }
}

// What each entry means; for those the program sees, a repeated name, a value that names no
// key, or a shortcut that can never fire.
void CheckEntries(TReport& Report) {
    std::map<std::string, std::size_t> FirstLineOf;
    for (TEntryRow& Row : Report.Entries) {
        const TTextRow Meaning = CheckText(Row.Value);
        Row.ShortCut = Meaning.ShortCut;
        Row.Canonical = Meaning.Canonical;
        if (!Row.Seen) {
            continue;
        }
        const auto [First, Inserted] = FirstLineOf.try_emplace(ProfileNameKey(Row.Key), Row.Line);
        if (!Inserted) {
            Row.FirstLine = First->second;
            Warn(Report, Row.Line,
                 Quoted(Row.Key) + " again: only line " + std::to_string(Row.FirstLine) +
                     " counts");
        } else if (Row.ShortCut == 0) {
            Warn(Report, Row.Line,
                 Row.Value.empty() ? Meaning.Reason : Quoted(Row.Value) + " " + Meaning.Reason);
        } else if (const std::string Never = NeverFires(Row.ShortCut); !Never.empty()) {
            Warn(Report, Row.Line, Row.Canonical + " can never fire: " + Never);
        }
    }
}

// The row that gives Action its shortcut in the program: the first one it sees; none when no
// entry the program sees names the action.
const TEntryRow* CountingRow(const TReport& Report, std::string_view Action) {
    const auto Row =
        std::find_if(Report.Entries.begin(), Report.Entries.end(), [&](const TEntryRow& Row) {
            return Row.Seen && Row.FirstLine == 0 && Row.Action == Action;
        });
    return Row != Report.Entries.end() ? &*Row : nullptr;
}

// The report never shows one answer in its rows and another in its summary unsaid.
void CheckAnswer(TReport& Report, std::string_view Action, TShortCut Answer) {
    const TEntryRow* Row = CountingRow(Report, Action);
    if (Row != nullptr) {
        if (Row->ShortCut != Answer) {
            Warn(Report, Row->Line,
                 "the program's reader gives " + std::string(Action) + " " + Hex(Answer) +
                     ", not this line's " + Hex(Row->ShortCut));
        }
    } else if (Answer != 0) {
        Warn(Report, 0,
             "the program's reader gives " + std::string(Action) + " " + Hex(Answer) +
                 ", though no line of the section names it");
    } else if (std::none_of(Report.Entries.begin(), Report.Entries.end(),
                            [&](const TEntryRow& Row) { return Row.Action == Action; })) {
        // An entry past the listed names is warned of already.
        Warn(Report, 0, "no entry for " + std::string(Action) + ": the action has no shortcut");
    }
}

void CheckShared(TReport& Report) {
    if (Report.MoveUp != 0 && Report.MoveUp == Report.Close) {
        const TEntryRow* Close = CountingRow(Report, CloseAction);
        Warn(Report, Close != nullptr ? Close->Line : 0,
             "MoveUp and Close share " + KeyText(Report.Close) +
                 ": that key closes the window (showing \"Move Up Key Pressed\" first)");
    }
}

} // namespace

int TReport::ExitStatus() const {
    if (!Readable) {
        return 2;
    }
    return (Warnings.empty() && MoveUp != 0 && Close != 0) ? 0 : 1;
}

TTextRow CheckText(std::string_view Text) {
    TTextRow Row{std::string(Text), ShortCutOfValue(Text), {}, {}};
    if (Row.ShortCut == 0) {
        Row.Reason = NoKeyReason(Text);
    } else if (Text.find("VK_") != std::string_view::npos) {
        Row.Canonical = KeyNames[*KeyNameIndex(Text)];
    } else {
        Row.Canonical = KeyText(Row.ShortCut);
    }
    if (const std::string Never = Row.ShortCut != 0 ? NeverFires(Row.ShortCut) : std::string();
        !Never.empty()) {
        Row.Reason = "it can never fire: " + Never;
    }
    return Row;
}

TReport CheckFile(const std::string& File) {
    TReport Report;
    Report.File = File;
    // One reading of the file: the rows and warnings come from its lines, the answers from the
    // key map loaded from the section it kept.
    TProfileSection Section;
    TSectionRows Rows(Report);
    const TProfileFileResult Read = ReadProfileSection(
        File, KeyboardMapSection, Section, [&](const TProfileLine& Line) { Rows.Take(Line); });
    Report.Readable = Read.Status == TProfileFileStatus::Read;
    if (!Report.Readable) {
        Warn(Report, 0, NotReadReason(Read));
        return Report;
    }
    WarnReaderDifferences(Report, FileFormOf(File));
    if (!Report.SectionFound) {
        Warn(Report, 0,
             "no [" + std::string(KeyboardMapSection) +
                 "] section: the program runs without shortcuts");
        return Report;
    }
    // The answers the program itself gets: by its own code from the same reading, or, where it
    // reads through the system's reader, from that reader. The rows stay the portable reader's,
    // and where the two differ on an action's line, CheckAnswer says so.
    TKeyStringList Loaded;
    Loaded.LoadSection(Section);
    TKeyStringList System;
    if (ReadsThroughSystemReader()) {
        System.IniFileAndSectionName(File, KeyboardMapSection);
    }
    const TKeyStringList& Program = ReadsThroughSystemReader() ? System : Loaded;
    Report.MoveUp = Program.ShortCutOf(MoveUpAction);
    Report.Close = Program.ShortCutOf(CloseAction);

    CheckListedNames(Report, Loaded.SectionKeys());
    CheckEntries(Report);
    CheckAnswer(Report, MoveUpAction, Report.MoveUp);
    CheckAnswer(Report, CloseAction, Report.Close);
    CheckShared(Report);
    CheckWhatHappens(Report, Read.Encoding);
    std::stable_sort(Report.Warnings.begin(), Report.Warnings.end(),
                     [](const TWarning& A, const TWarning& B) { return A.Line < B.Line; });
    return Report;
}

} // namespace keymap::check
