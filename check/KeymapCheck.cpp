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
#include <filesystem>
#include <map>
#include <utility>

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

std::string_view ActionOf(std::string_view Key) {
    for (const std::string_view Action : {MoveUpAction, CloseAction}) {
        if (SameProfileName(Key, Action)) {
            return Action;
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
    // Appended to, not prefixed: "\"" + a temporary makes the MinGW build of GCC 12 warn
    // (-Wrestrict) about an overlap that cannot happen.
    std::string Out = "\"";
    if (Text.size() <= QuotedLimit) {
        return Out.append(Text).append("\"");
    }
    // Not inside a UTF-8 character: a cut there would show bytes the file does not hold.
    std::size_t Cut = Kept;
    while (Cut > Kept - 3 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80) {
        --Cut;
    }
    return Out.append(Text.substr(0, Cut))
        .append("...\" (")
        .append(std::to_string(Text.size()))
        .append(" bytes)");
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

// The system's reader looks for a name without a folder in the system's folder, not the
// current one, so it is handed the full path, as the program hands it its own.
std::string FullPath(const std::string& File) {
    std::error_code Error;
    const std::filesystem::path Full = std::filesystem::absolute(PathOf(File), Error);
    if (Error) {
        return File;
    }
    const std::u8string Utf8 = Full.u8string();
    return {Utf8.begin(), Utf8.end()};
}

std::string ListedNamesLimit() {
    return "the " + std::to_string(KeyNamesBufferSize) + " bytes of key names the reader lists";
}

// The lines of the file as the reader meets them, judged one at a time and handed on at once:
// a row for each entry of the keyboard map section, a warning for each of its lines that the
// reader passes over or reads otherwise than its author meant. Of the names it keeps only
// those the program lists, at most the reader's buffer of them; of the actions, the line
// that counts.
class TChecker {
public:
    TChecker(TReportSink& Sink, const TFileForm& Form) : FSink(Sink), FForm(Form) {
        WarnOfFileForm(Form, [this](std::size_t Line, std::string Message) {
            Warn(Line, std::move(Message));
        });
    }

    void Take(const TProfileLine& Line) {
        switch (Line.Kind) {
        case TProfileLine::TKind::Header:
            TakeHeader(Line);
            return;
        case TProfileLine::TKind::Text:
            if (!FInSection) {
                return;
            }
            Warn(Line.Number, "no \"=\": the line is no entry, but a later entry of the same name "
                              "reads as empty");
            if (Line.NulColumn != 0) {
                WarnOfNul(Line, "text");
            }
            RememberWithoutValue(Line);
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

    // The judgements that need the whole section, and the program's own answers: by its own
    // code from the section the reader kept or, where it reads through the system's reader,
    // from that reader (for a File it can open). The rows stay the portable reader's, and where
    // the two differ on an action's line, CheckAnswer says so.
    TSummary Finish(const TProfileFileResult& Read, const TProfileSection& Section,
                    const std::string* File) {
        TSummary Summary;
        Summary.Readable = Read.Status == TProfileFileStatus::Read;
        Summary.SectionFound = FSectionFound;
        if (!Summary.Readable) {
            Warn(0, NotReadReason(Read));
        } else if (!FSectionFound) {
            Warn(0, "no [" + std::string(KeyboardMapSection) +
                        "] section: the program runs without shortcuts");
        } else {
            EndSection();
            TKeyStringList Loaded;
            Loaded.LoadSection(Section);
            TKeyStringList System;
            const bool BySystem = ReadsThroughSystemReader() && File != nullptr;
            if (BySystem) {
                System.IniFileAndSectionName(FullPath(*File), KeyboardMapSection);
            }
            const TKeyStringList& Program = BySystem ? System : Loaded;
            Summary.MoveUp = Program.ShortCutOf(MoveUpAction);
            Summary.Close = Program.ShortCutOf(CloseAction);
            CheckListedNames(Loaded.SectionKeys());
            CheckAnswer(FMoveUp, MoveUpAction, Summary.MoveUp);
            CheckAnswer(FClose, CloseAction, Summary.Close);
            if (Summary.MoveUp != 0 && Summary.MoveUp == Summary.Close) {
                // A key without a name of its own (a mouse button) goes by its value.
                const std::string Shared = KeyText(Summary.Close);
                Warn(FClose.Line,
                     "MoveUp and Close share " + (Shared.empty() ? Hex(Summary.Close) : Shared) +
                         ": that key closes the window (showing \"Move Up Key Pressed\" first)");
            }
            CheckWhatHappens(
                Summary, FMoveUp, FClose, Read.Encoding,
                [this](std::size_t Line, std::string Message) { Warn(Line, std::move(Message)); });
        }
        Summary.Warned = FWarned;
        FSink.Finish(Summary);
        return Summary;
    }

private:
    // What the rows tell of an action: the line that gives it its shortcut in the program
    // (the first one it sees), and whether any line names it.
    struct TAction : TCountingRow {
        bool Named = false;
    };

    TReportSink& FSink;
    const TFileForm FForm;
    bool FInSection = false;
    bool FSectionFound = false;
    bool FSectionEnded = false;
    bool FWarned = false;
    // The names the program lists, as it lists them (the last one perhaps cut short), and how
    // many bytes of the reader's buffer they take with their NULs.
    std::vector<std::string> FListed;
    std::size_t FListedBytes = 0;
    bool FListFull = false;
    // The first line of each name listed in full, by its folded name.
    std::map<std::string, std::size_t> FFirstLineOf;
    std::size_t FUnseen = 0;
    std::size_t FFirstUnseen = 0;
    TAction FMoveUp;
    TAction FClose;
    // The first line without "=" of each name in the section, by its folded name, as far as
    // WithoutValueLimit bytes of names: past that the program's own answer still tells what
    // such a line hid, only without the line.
    static constexpr std::size_t WithoutValueLimit = 1024 * 1024;
    std::map<std::string, std::size_t> FWithoutValue;
    std::size_t FWithoutValueBytes = 0;

    void RememberWithoutValue(const TProfileLine& Line) {
        if (FWithoutValueBytes + Line.Value.size() > WithoutValueLimit) {
            return;
        }
        if (FWithoutValue.try_emplace(ProfileNameKey(Line.Value), Line.Number).second) {
            FWithoutValueBytes += Line.Value.size();
        }
    }

    void Warn(std::size_t Line, std::string Message, std::size_t Column = 0) {
        FWarned = true;
        FSink.Warning({Line, Column, std::move(Message)});
    }

    // What stands before a NUL is the name, the value or the text; what follows it the reader
    // passes over.
    void WarnOfNul(const TProfileLine& Line, std::string_view Cut) {
        Warn(Line.Number,
             "a NUL byte ends the " + std::string(Cut) +
                 " here: the reader passes over what follows it up to " +
                 (Cut == "name" ? "the \"=\"" : "the end of the line"),
             Line.NulColumn);
    }

    void TakeHeader(const TProfileLine& Line) {
        if (FInSection) {
            EndSection();
        }
        FInSection = false;
        if (!SameProfileName(Line.Name, KeyboardMapSection)) {
            return;
        }
        if (FSectionFound) {
            Warn(Line.Number,
                 "[" + std::string(Line.Name) +
                     "] again: the reader ignores this section, only the first counts");
            return;
        }
        FInSection = FSectionFound = true;
    }

    // One warning for the run of entries the program never sees, however long.
    void EndSection() {
        if (FSectionEnded) {
            return;
        }
        FSectionEnded = true;
        if (FUnseen != 0) {
            Warn(FFirstUnseen, (FUnseen == 1 ? std::string("this entry is")
                                             : "this entry and the " + std::to_string(FUnseen - 1) +
                                                   " after it are") +
                                   " past " + ListedNamesLimit() + ": the program never sees " +
                                   (FUnseen == 1 ? "it" : "them"));
        }
    }

    // The key map sees the names its reader lists, in file order, as far as they fit: a name
    // that only partly fits is listed cut short, and the names after it are never seen.
    // Names and their NULs fill the buffer up to two bytes short of its size, which leaves
    // room for the final NUL.
    void List(TEntryRow& Row) {
        constexpr std::size_t Limit = KeyNamesBufferSize - 2;
        const std::size_t Count = FListFull ? 0 : std::min(Row.Key.size(), Limit - FListedBytes);
        if (Count == 0) {
            FListFull = true;
            Row.Seen = false;
            if (FUnseen++ == 0) {
                FFirstUnseen = Row.Line;
            } else if (!Row.Action.empty()) {
                Warn(Row.Line, std::string(Row.Action) + " is past " + ListedNamesLimit() +
                                   ": the program never sees it");
            }
            return;
        }
        const std::string_view Cut = Row.Key.substr(0, Count);
        FListed.emplace_back(Cut);
        FListedBytes += Count;
        if (FListedBytes == Limit) {
            FListFull = true;
        } else {
            ++FListedBytes;
        }
        if (Count != Row.Key.size()) {
            // A long cut name is told by its length, so the warning stays one line.
            Warn(Row.Line, Quoted(Row.Key) + " is cut to " +
                               (Cut.size() <= QuotedLimit
                                    ? Quoted(Cut)
                                    : "its first " + std::to_string(Cut.size()) + " bytes") +
                               " by " + ListedNamesLimit() +
                               ": the program reads that name instead");
        }
    }

    // What the entry means; for one the program sees, a repeated name, a value that names no
    // key, or a shortcut that can never fire.
    void TakeEntry(const TProfileLine& Line) {
        if (Line.NulColumn != 0) {
            // The name is a view of the line, its "=" still after it: a NUL that cut the name
            // stands right after it.
            WarnOfNul(Line, Line.Name.data()[Line.Name.size()] == '\0' ? "name" : "value");
        }
        if (Line.Name.empty()) {
            Warn(Line.Number,
                 "no name before \"=\": the line is no entry, and on Windows the reader's list "
                 "of names ends here: the program sees no entry after it");
            return;
        }
        if (Line.Name.size() <= KeyNamesBufferSize) {
            if (const auto Hiding = FWithoutValue.find(ProfileNameKey(Line.Name));
                Hiding != FWithoutValue.end()) {
                Warn(Line.Number, Quoted(Line.Name) + " is hidden by line " +
                                      std::to_string(Hiding->second) +
                                      ", which has no \"=\": the reader answers an empty value "
                                      "for that name");
            }
        }
        TEntryRow Row;
        Row.Line = Line.Number;
        Row.Key = Line.Name;
        Row.Value = UnquoteProfileValue(Line.Value).substr(0, MaxValueLength);
        Row.Action = ActionOf(Row.Key);
        List(Row);
        TTextRow Meaning = CheckText(Row.Value);
        Row.ShortCut = Meaning.ShortCut;
        Row.Canonical = std::move(Meaning.Canonical);
        if (Row.Seen) {
            // A name longer than the whole list was never listed in full before.
            const bool Repeated = Row.Key.size() <= KeyNamesBufferSize && IsRepeated(Row);
            if (Repeated) {
                Warn(Row.Line, Quoted(Row.Key) + " again: only line " +
                                   std::to_string(Row.FirstLine) + " counts");
            } else if (Row.ShortCut == 0) {
                Warn(Row.Line,
                     Row.Value.empty() ? Meaning.Reason : Quoted(Row.Value) + " " + Meaning.Reason);
            } else if (const std::string Never = NeverFires(Row.ShortCut); !Never.empty()) {
                Warn(Row.Line, Row.Canonical + " can never fire: " + Never);
            }
        }
        if (!Row.Action.empty()) {
            TAction& Action = Row.Action == MoveUpAction ? FMoveUp : FClose;
            Action.Named = true;
            if (Row.Seen && Row.FirstLine == 0 && Action.Line == 0) {
                Action.Line = Row.Line;
                Action.ShortCut = Row.ShortCut;
                Action.Value = Row.Value;
            }
        }
        if (const std::string Differs = EntryDifference(Row.Key, Row.Value, FForm);
            !Differs.empty()) {
            Warn(Row.Line, Differs);
        }
        FSink.Entry(Row);
    }

    // Whether an earlier listed entry has the row's name; sets the row's FirstLine when so.
    bool IsRepeated(TEntryRow& Row) {
        const auto [First, Inserted] = FFirstLineOf.try_emplace(ProfileNameKey(Row.Key), Row.Line);
        if (Inserted) {
            return false;
        }
        Row.FirstLine = First->second;
        return true;
    }

    // The rows' notes of what the program sees come from the reader's rule for listing names;
    // the program's own list must be the same, or they are wrong, and the report says so.
    void CheckListedNames(const TStringList& Listed) {
        bool Same = Listed.Count() == FListed.size();
        for (std::size_t I = 0; Same && I < FListed.size(); ++I) {
            Same = Listed[I] == FListed[I];
        }
        if (!Same) {
            Warn(0, "the program's reader lists " + std::to_string(Listed.Count()) +
                        " key names, not the " + std::to_string(FListed.size()) +
                        " these rows show as seen");
        }
    }

    // The report never shows one answer in its rows and another in its summary unsaid.
    void CheckAnswer(const TAction& Row, std::string_view Action, TShortCut Answer) {
        if (Row.Line != 0) {
            if (Row.ShortCut != Answer) {
                Warn(Row.Line, "the program's reader gives " + std::string(Action) + " " +
                                   Hex(Answer) + ", not this line's " + Hex(Row.ShortCut));
            }
        } else if (Answer != 0) {
            Warn(0, "the program's reader gives " + std::string(Action) + " " + Hex(Answer) +
                        ", though no line of the section names it");
        } else if (!Row.Named) {
            // An entry past the listed names is warned of already.
            Warn(0, "no entry for " + std::string(Action) + ": the action has no shortcut");
        }
    }
};

// Keeps everything it is handed, for a report at once.
class TKeepingSink final : public TReportSink {
public:
    explicit TKeepingSink(TReport& Report) : FReport(Report) {}

    void Entry(const TEntryRow& Row) override {
        FReport.Entries.push_back({Row.Line, std::string(Row.Key), std::string(Row.Value),
                                   Row.ShortCut, Row.Canonical, Row.Action, Row.FirstLine,
                                   Row.Seen});
    }
    void Warning(const TWarning& Warning) override { FReport.Warnings.push_back(Warning); }
    void Finish(const TSummary& Summary) override { static_cast<TSummary&>(FReport) = Summary; }

private:
    TReport& FReport;
};

template <class TSource>
TSummary Check(TSource&& Source, TReportSink& Sink, const std::string* File) {
    // One reading of the file: the rows and warnings come from its lines, the answers from the
    // key map loaded from the section it kept. Its first bytes are looked at apart, for a
    // regular file only: anything else could block.
    std::error_code NoStatus;
    const TFileForm Form =
        File != nullptr && std::filesystem::is_regular_file(PathOf(*File), NoStatus)
            ? FileFormOf(*File)
            : TFileForm{};
    TChecker Checker(Sink, Form);
    TProfileSection Section;
    const TProfileFileResult Read = ReadProfileSection(
        Source, KeyboardMapSection, Section, [&](const TProfileLine& Line) { Checker.Take(Line); });
    return Checker.Finish(Read, Section, File);
}

} // namespace

int TSummary::ExitStatus() const {
    if (!Readable) {
        return 2;
    }
    return (!Warned && MoveUp != 0 && Close != 0) ? 0 : 1;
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

TSummary CheckFile(const std::string& File, TReportSink& Sink) {
    return Check(File, Sink, &File);
}

TSummary CheckStream(std::FILE* Stream, TReportSink& Sink) {
    return Check(Stream, Sink, nullptr);
}

TReport CheckFile(const std::string& File) {
    TReport Report;
    Report.File = File;
    TKeepingSink Sink(Report);
    CheckFile(File, Sink);
    return Report;
}

} // namespace keymap::check
