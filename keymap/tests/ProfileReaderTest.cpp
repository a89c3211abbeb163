// The reader's rules, one small file per rule, read both through the file reader of this
// platform and through the portable parser, so that both read a file the same way.

#include "ProfileReader.h"
#include "Bits.h"
#include "IniFile.h"
#include "ProfileText.h"
#include "keymap/ProfileFile.h"
#include "keymap/ProfileSection.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace keymap {
namespace {

// Where Wine's reader, which the tests run on in place of Windows, departs from the Windows
// reader.
enum class TWineDifference {
    None,
    WindowsRow,  // the row holds Windows' answer: the system reader is not held to it under Wine
    PortableRow, // the row holds the portable reader's answer, which Wine gives and Windows does
                 // not: the system reader is held to it under Wine only
};

struct TReaderCase {
    const char* Name;
    std::string File;
    std::string Section;
    std::optional<std::string> Key; // none: enumerate the section's key names
    std::string Expected;           // what the count covers; a NUL must follow it
    std::size_t BufferSize = 2048;
    std::string Default = "dflt";
    TWineDifference Wine = TWineDifference::None;
};

#ifdef _WIN32
// True when the system reader is Wine's, which the tests run on in place of Windows.
bool UnderWine() {
    const HMODULE Ntdll = GetModuleHandleA("ntdll.dll");
    return Ntdll != nullptr && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}
#endif

const std::vector<TReaderCase>& ReaderCases() {
    static const std::vector<TReaderCase> Cases = {
        {"NamesAndValuesAreTrimmed", "[KeyboardMap]\r\n  MoveUp \t=\t Ctrl+U  \r\n", "KeyboardMap",
         "MoveUp", "Ctrl+U"},
        {"EveryBlankTrims", "\v\f[S]\f\nA\v=\t1\f", "S", "A", "1"},
        // 0x1A, the end-of-file mark, is a blank like the others, wherever it stands.
        {"SubstituteIsABlank",
         "\x1A[\x1AKeyboardMap\x1A]\x1A\nMoveUp\x1A=\x1A\x1A"
         "Ctrl+U\x1A",
         "KeyboardMap", "MoveUp", "Ctrl+U"},
        {"OtherControlsAreNoBlanks", "[S]\nA=1\x1C\nB=2\x7F", "S", "B", "2\x7F"},
        {"HeaderNameIsTrimmed", "[ KeyboardMap ]\nMoveUp=U", "KeyboardMap", "MoveUp", "U"},
        {"BlanksBeforeAHeaderTrim", "[S]\nA=1\n \t[T]\nB=2", "T", "B", "2"},
        {"HeaderWithoutBracketIsNoHeader", "[KeyboardMap\nMoveUp=U", "KeyboardMap", "MoveUp",
         "dflt"},
        {"HeaderRunsToTheLastBracket", "[a]b] junk\nA=1", "a]b", "A", "1"},
        {"TextAfterHeaderIgnored", "[S] ; note\nA=1", "S", "A", "1"},
        {"LoneCrEndsALine", "[S]\rA=1\rB=2", "S", "B", "2"},
        {"MixedLineEnds", "[S]\r\nA=1\nB=2\rC=3", "S", std::nullopt, "A\0B\0C\0"s},
        {"NoCommentAfterAValue", "[KeyboardMap]\nMoveUp=Ctrl+U ; up", "KeyboardMap", "MoveUp",
         "Ctrl+U ; up"},
        {"SemicolonLinesAreComments", "[S]\n;A=1\n  ;B=2\nC=3", "S", std::nullopt, "C\0"s},
        {"CommentedKeyIsMissing", "[S]\n;A=1", "S", "A", "dflt"},
        {"HashIsOrdinary", "[S]\n#A=1", "S", "#A", "1"},
        {"FirstEqualsSplits", "[S]\na==b", "S", "a", "=b"},
        {"LineWithoutEqualsIsNoEntry", "[S]\nJustText\nA=1", "S", std::nullopt, "A\0"s},
        {"LineWithoutEqualsHasNoValue", "[S]\nJustText\n", "S", "JustText", "dflt"},
        // Such a line is found by a look-up of its text before any later entry of that name
        // (evidence: Wine alone).
        {"LineWithoutEqualsHidesALaterEntry", "[S]\nmoveup\nMoveUp=Ctrl+U", "S", "MoveUp", "dflt"},
        {"LineWithoutEqualsHidesNoEarlierEntry", "[S]\nMoveUp=Ctrl+U\nMoveUp", "S", "MoveUp",
         "Ctrl+U"},
        {"LinesWithoutEqualsHideEntriesInAnyOrder", "[S]\nB\nA\nA=1\nB=2", "S", "A", "dflt"},
        {"HiddenEntryIsStillListed", "[S]\nMoveUp\nMoveUp=Ctrl+U", "S", std::nullopt, "MoveUp\0"s},
        // The same where the entry's name is the last that the 16,382 bytes of a list hold:
        // 16,380 of one name and its NUL, then "B".
        {"LineWithoutEqualsHidesTheEntryThatFillsTheList",
         "[S]\n" + std::string(16380, 'x') + "=1\nB\nB=2\n", "S", "B", "dflt"},
        // The same where the line's text is as long as a list holds.
        {"LineWithoutEqualsAsLongAsAListHidesItsEntry",
         "[S]\n" + std::string(16382, 'x') + "\n" + std::string(16382, 'x') + "=1\n", "S",
         std::string(16382, 'x'), "dflt"},
        {"EmptyValueIsListed", "[S]\nA=\nB=2", "S", std::nullopt, "A\0B\0"s},
        {"EmptyValueReadsEmpty", "[S]\nA=\nB=2", "S", "A", ""},
        {"MatchingQuotesRemoved", "[S]\nA=\"Ctrl+U\"", "S", "A", "Ctrl+U"},
        {"SingleQuotesRemoved", "[S]\nA='x'", "S", "A", "x"},
        {"MismatchedQuotesKept", "[KeyboardMap]\nMoveUp=\"Ctrl+U'", "KeyboardMap", "MoveUp",
         "\"Ctrl+U'"},
        {"LoneQuoteKept", "[S]\nA=\"", "S", "A", "\""},
        {"QuotesAroundNothingReadEmpty", "[S]\nA=\"\"", "S", "A", ""},
        {"FirstOfDuplicateKeysWins", "[S]\nA=1\na=2", "S", "A", "1"},
        {"DuplicateKeysAreAllListed", "[S]\nA=1\na=2", "S", std::nullopt, "A\0a\0"s},
        {"FirstOfDuplicateSectionsCounts", "[S]\nA=1\n[T]\nB=2\n[s]\nA=3\nC=4", "S", "A", "1"},
        {"LaterDuplicateSectionIgnored", "[S]\nA=1\n[T]\nB=2\n[s]\nA=3\nC=4", "S", std::nullopt,
         "A\0"s},
        {"LinesBeforeTheFirstHeaderAreInNoSection", "A=1\n[S]\nB=2", "", "A", "dflt", 2048, "dflt",
         TWineDifference::WindowsRow},
        {"NamesIgnoreCase", "[keyboardmap]\nMOVEUP=U", "KeyboardMap", "MoveUp", "U"},
        {"NulEndsTheValue", "[S]\nA=1\0junk\nB=2"s, "S", "A", "1"},
        {"NulDoesNotEndTheFile", "[S]\nA=1\0junk\nB=2"s, "S", "B", "2"},
        // A NUL ends a header's, a name's or a value's text, after its blanks are trimmed, but
        // not its line: an "=" or a "]" past it still counts (evidence: Wine alone).
        {"NulEndsASectionName", "[KeyboardMap\0junk]\nMoveUp=U"s, "KeyboardMap", "MoveUp", "U"},
        {"NulEndsASectionNameAfterTheTrim", "[KeyboardMap \0]\nMoveUp=U"s, "KeyboardMap", "MoveUp",
         "dflt"},
        {"NulEndsAKeyName", "[S]\nMoveUp\0x=Ctrl+U"s, "S", "MoveUp", "Ctrl+U"},
        {"NulEndsAListedName", "[S]\nMoveUp \0x=1\nB\0=2"s, "S", std::nullopt, "MoveUp \0B\0"s},
        {"NulEndsAValueAfterTheTrim", "[S]\nA=1 \0junk\nB=2"s, "S", "A", "1 "},
        {"NulEndsAValueBeforeItsQuotes", "[S]\nA=\"1\0x\""s, "S", "A", "\"1"},
        {"NulEndsALineWithoutEquals", "[S]\nMoveUp\0x\nMoveUp=1"s, "S", "MoveUp", "dflt"},
        {"MissingSectionGivesTheDefaultTrimmed", "[S]\nA=1", "T", "A", "dflt", 2048, "dflt  "},
        {"MissingSectionListsTheDefault", "[S]\nA=1", "T", std::nullopt, "dflt"},
        {"EmptySectionListsTheDefault", "[S]\n[T]\nA=1", "S", std::nullopt, "dflt"},
        {"EmptySectionListsNothingWithoutADefault", "[S]\n[T]\nA=1", "S", std::nullopt, "", 2048,
         ""},
        {"ValueCutToTheBuffer", "[S]\nA=abcdef", "S", "A", "abc", 4},
        {"ListCutToTheBuffer", "[S]\nA=1\nB=2", "S", std::nullopt, "A\0B"s, 5},
        {"ListThatFits", "[S]\nA=1\nB=2", "S", std::nullopt, "A\0B\0"s, 6},
        {"ListCutInsideAName", "[S]\nA=1\nBCD=2", "S", std::nullopt, "A\0B"s, 5},
        {"LongQuotedValueCutToTheBuffer", "[S]\nA='" + std::string(3000, 'x') + "'", "S", "A",
         std::string(2047, 'x')},
        // A default stands in for a list and is cut as a value is, whatever the buffer.
        {"DefaultForAListCutAsAValueInTwoBytes", "[S]\nA=1", "T", std::nullopt, "d", 2},
        {"DefaultForAListCutAsAValueInThreeBytes", "[S]\nA=1", "T", std::nullopt, "df", 3},
        {"DefaultForAListCutAsAValueInFiveBytes", "[S]\n[T]", "T", std::nullopt, "dflt", 5},
        // The empty name of the first entry is found, though its text has no storage.
        {"EmptyNameAndValueFirstInASection", "[S]\n=\nA=1", "S", "", ""},
        {"EmptyNameFirstInASection", "[S]\n=Esc\nA=1", "S", "", "Esc"},
        {"FirstOfTwoEmptyNamesWins", "[S]\n=first\nA=1\n=second\nB=2", "S", "", "first"},
        {"EntriesAfterAnEmptyName", "[S]\n=Esc\nA=1\nB=2\nC=3", "S", "B", "2"},
        // Past the 16,382 bytes of names a list holds, the empty name is still found.
        {"EmptyNameAfterAFullList", "[S]\n" + std::string(16382, 'x') + "=1\n=Esc\n", "S", "",
         "Esc"},
        // An entry of the name a full list cuts short answers it, though many lines follow.
        {"NameCutShortAnsweredAfterTheList",
         "[S]\n" + std::string(16379, 'x') + "=1\nabcdef=2\nAB=3\n" + std::string(70000, '\n'), "S",
         "ab", "3"},
        // Wine skips the mark; Windows reads it as part of the first line, so that a header
        // there is not found (the developer notes, from a report from Windows 10). The portable
        // reader skips it on every system, and keymap-check warns of it.
        {"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[S]\nA=1", "S", "A", "1", 2048, "dflt",
         TWineDifference::PortableRow},
    };
    return Cases;
}

std::string Read(const TReaderCase& Case, auto&& Reader) {
    std::vector<char> Buffer(Case.BufferSize, '\x7F');
    const std::optional<std::string_view> Key =
        Case.Key ? std::optional<std::string_view>(*Case.Key) : std::nullopt;
    const std::uint32_t Count = Reader(Case.Section, Key, Case.Default, std::span<char>(Buffer));
    EXPECT_LT(Count, Case.BufferSize);
    if (Count >= Case.BufferSize) {
        return {};
    }
    EXPECT_EQ(Buffer[Count], '\0') << "the count is followed by a NUL";
    return std::string(Buffer.data(), Count);
}

void PrintTo(const TReaderCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProfileReader : public ::testing::TestWithParam<TReaderCase> {};

// Skips a row that the system reader of this run is not held to.
#define SKIP_WHERE_WINDOWS_DIFFERS(Case)                                                           \
    if ((Case).Wine == TWineDifference::WindowsRow && UnderWine()) {                               \
        GTEST_SKIP() << "Wine's reader differs from the Windows reader here";                      \
    }                                                                                              \
    if ((Case).Wine == TWineDifference::PortableRow && !UnderWine()) {                             \
        GTEST_SKIP() << "the Windows reader differs from Wine's and the portable reader's here";   \
    }

TEST_P(ProfileReader, ReadsTheFileAsTheSystemReaderDoes) {
    const TReaderCase& Case = GetParam();
#ifdef _WIN32
    SKIP_WHERE_WINDOWS_DIFFERS(Case)
#endif
    testing::TTempDir Dir;
    TIniFile Ini(Dir.Write("case.ini", Case.File));
    EXPECT_EQ(Read(Case, [&](auto... Args) { return Ini.ReadProfileString(Args...); }),
              Case.Expected);
}

#ifdef _WIN32
// The system's own ANSI call, which the key map's reader stands for: the evidence for each row.
TEST_P(ProfileReader, SystemAnsiCallAnswersTheRow) {
    const TReaderCase& Case = GetParam();
    SKIP_WHERE_WINDOWS_DIFFERS(Case)
    testing::TTempDir Dir;
    const std::string File = Dir.Write("case.ini", Case.File);
    EXPECT_EQ(Read(Case,
                   [&](std::string_view Section, std::optional<std::string_view> Key,
                       std::string_view Default, std::span<char> Buffer) {
                       const std::string KeyText(Key.value_or(""));
                       return std::uint32_t(GetPrivateProfileStringA(
                           std::string(Section).c_str(), Key ? KeyText.c_str() : nullptr,
                           std::string(Default).c_str(), Buffer.data(), DWORD(Buffer.size()),
                           File.c_str()));
                   }),
              Case.Expected);
}
#endif

TEST_P(ProfileReader, PortableParserAgrees) {
    const TReaderCase& Case = GetParam();
    TProfileText Text(Case.File);
    EXPECT_EQ(Read(Case, [&](auto... Args) { return Text.ReadProfileString(Args...); }),
              Case.Expected);
}

// The file arrives a few bytes at a time, so that every line end, CR LF, NUL and byte-order
// mark of the table falls on a block boundary somewhere.
TEST_P(ProfileReader, PortableParserAgreesWhateverTheBlockSize) {
    const TReaderCase& Case = GetParam();
    for (const std::size_t BlockSize : {1, 2, 3, 5, 8}) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << BlockSize);
        TProfileText Text(Case.File, BlockSize);
        EXPECT_EQ(Read(Case, [&](auto... Args) { return Text.ReadProfileString(Args...); }),
                  Case.Expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, ProfileReader, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(ProfileReaderLimits, KeyNamesBeyondTheBufferEndInTwoNuls) {
    std::string File = "[S]\n";
    std::string Names;
    for (int I = 1; I <= 3000; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "K%04d", I);
        File += Name + "=x\n"s;
        Names += Name + "\0"s;
    }
    testing::TTempDir Dir;
    TIniFile Ini(Dir.Write("many.ini", File));
    std::vector<char> Buffer(16384, '\x7F');
    ASSERT_EQ(Ini.ReadProfileString("S", std::nullopt, "", Buffer), 16382u);
    EXPECT_EQ(std::string(Buffer.data(), 16382), Names.substr(0, 16382));
    EXPECT_EQ(Buffer[16382], '\0');
    // Under Wine too, though Wine's own ANSI call leaves the last byte as it was.
    EXPECT_EQ(Buffer[16383], '\0');
}

// Where a name ends: the first "=" of the text, at any place of a word or past the last, and
// never one just after the text, though the text's bytes go on in memory.
TEST(ProfileReaderLimits, FindsTheFirstEqualsOfTheTextAlone) {
    const struct {
        std::string_view Bytes;
        std::size_t Size; // of the text, the first bytes
        std::size_t Equals;
    } Cases[] = {
        {"=", 1, 0},
        {"a=b=c", 5, 1},
        {"abcdefg=", 8, 7},
        {"abcdefgh=", 9, 8},
        {"abcdefghijklmno=x", 17, 15},
        {"abcdefghijklmnopq=", 18, 17},
        {"abc=", 3, std::string_view::npos},
        {"abcdefg=", 7, std::string_view::npos},
        {"abcdefghijklmno=", 15, std::string_view::npos},
        {"abcdefghi=", 9, std::string_view::npos},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Bytes);
        EXPECT_EQ(FindEquals(Case.Bytes.substr(0, Case.Size)), Case.Equals);
    }
}

// Every line as ScanLines reports it, one per row: number, kind, name, value.
std::string Scanned(const std::string& File, std::size_t BlockSize) {
    std::string Out;
    TProfileText(File, BlockSize).ScanLines([&](const TProfileLine& Line) {
        Out += std::to_string(Line.Number) + " " + std::to_string(static_cast<int>(Line.Kind)) +
               " [" + std::string(Line.Name) + "] [" + std::string(Line.Value) + "]\n";
    });
    return Out;
}

// Files whose lines run across blocks: each is read in blocks of 1 to 9 bytes and must read
// as it does in one block.
TEST(ProfileReaderBlocks, LinesAcrossBlocksReadAsInOne) {
    const std::string Long(100, 'x');
    const std::pair<const char*, std::string> Files[] = {
        {"CR at a block end, LF in the next", "[S]\r\nA=1\r\nB=2\r\n\r\nC=3\r"},
        {"lone CRs", "[S]\rA=1\r\rB=2\r"},
        {"a NUL, then more of the line", "[S]\nA=1\0junk [T]\nB=2\0\0\0\n\0[T]\nC=3"s},
        {"lines longer than a block", "[S]\n" + Long + "=" + Long + "\n  \t" + Long + "\n[T]\nA=1"},
        {"a long header", "[S]\nA=1\n[  " + Long + "  ]" + Long + "\nB=2"},
        {"a long line that holds a header's text", "x=" + Long + "[S]\n[S]\nA=1"},
        {"blanks before a header", "   \t  [ S ]  \nA=1"},
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\nA=1"},
        {"a lone mark", "\xEF\xBB\xBF"},
        {"UTF-16 LE with a pair and lone halves",
         "\xFF\xFE[\0S\0]\0\n\0\x3D\xD8\x00\xDE=\0\x3D\xD8x\0\r\0\n\0\x00\xDE=\0\x3D\xD8"s},
        {"UTF-16 BE, an odd byte at the end", "\xFE\xFF\0[\0S\0]\0\n\0A\0=\0001\0"s},
    };
    for (const auto& [Name, File] : Files) {
        SCOPED_TRACE(Name);
        const std::string Whole = Scanned(File, 1 << 16);
        for (std::size_t BlockSize = 1; BlockSize <= 9; ++BlockSize) {
            SCOPED_TRACE(::testing::Message() << "blocks of " << BlockSize);
            EXPECT_EQ(Scanned(File, BlockSize), Whole);
        }
    }
    // What the one block reads, written out.
    EXPECT_EQ(Scanned(Files[2].second, 1 << 16),
              "1 2 [S] []\n2 3 [A] [1]\n3 3 [B] [2]\n4 4 [] []\n5 3 [C] [3]\n");
    EXPECT_EQ(Scanned(Files[9].second, 1 << 16),
              "1 2 [S] []\n2 3 [\xF0\x9F\x98\x80] [\xEF\xBF\xBDx]\n"
              "3 3 [\xEF\xBF\xBD] [\xEF\xBF\xBD]\n");
    EXPECT_EQ(Scanned(Files[10].second, 1 << 16), "1 2 [S] []\n2 3 [A] [1]\n");
}

// The line ends of each group of 64 bytes are its own: one among the next group's first bytes
// ends no line in this one. Here "B=2" opens the second group and the third opens with an LF or
// a CR in its third byte.
TEST(ProfileReaderBlocks, ALineEndJustPastAGroupOf64EndsNoLineInIt) {
    for (const char* End : {"\n", "\r"}) {
        SCOPED_TRACE(End == std::string("\n") ? "LF" : "CR");
        const std::string File =
            "[S]\nA=1" + std::string(56, ' ') + "\nB=2" + std::string(63, ' ') + End + "C=3\n";
        ASSERT_EQ(File.find("B=2"), 64u);
        ASSERT_EQ(File.find("C=3"), 131u);
        EXPECT_EQ(Scanned(File, 1 << 16), "1 2 [S] []\n2 3 [A] [1]\n3 3 [B] [2]\n4 3 [C] [3]\n");
    }
}

// A source that hands its bytes out in the reads given, whatever size is asked for.
class TPiecesSource final : public TByteSource {
public:
    explicit TPiecesSource(std::vector<std::string> Pieces) : FPieces(std::move(Pieces)) {}
    std::size_t Read(char* Buffer, std::size_t Size) override {
        if (FNext == FPieces.size()) {
            return 0;
        }
        const std::string& Piece = FPieces[FNext++];
        const std::size_t Count = std::min(Size, Piece.size());
        std::copy_n(Piece.data(), Count, Buffer);
        return Count;
    }
    [[nodiscard]] std::size_t Left() const { return FPieces.size() - FNext; }

private:
    std::vector<std::string> FPieces;
    std::size_t FNext = 0;
};

// Reads shorter than the block leave the bytes of an earlier read behind them, an LF or a CR
// just past the end among them; none of those ends a line. Each read ends 63 bytes into a
// group of 64.
TEST(ProfileReaderBlocks, ShortReadsEndNoLineWhereTheyStop) {
    const std::vector<std::string> Pieces = {
        "[S]\nA=" + std::string(57, 'a') + "\n" + std::string(63, 'b') + "\r", // an LF at byte 63
        "C=" + std::string(61, 'c'),
        "c\nD=" + std::string(124, 'd'),
        "d\n",
    };
    TPiecesSource Source(Pieces);
    std::string Seen;
    const auto See = [&](const TProfileLine& Line) {
        Seen += std::to_string(Line.Number) + " [" + std::string(Line.Name) + "] [" +
                std::string(Line.Value) + "]\n";
    };
    TProfileRead Read;
    Read.Visit = See;
    Read.VisitAll = true;
    ReadProfile(Source, Read);
    EXPECT_EQ(Seen, "1 [S] []\n2 [A] [" + std::string(57, 'a') + "]\n3 [] [" +
                        std::string(63, 'b') + "]\n4 [C] [" + std::string(62, 'c') + "]\n5 [D] [" +
                        std::string(125, 'd') + "]\n");
}

// Where a NUL stands, in characters from the line's start, blanks included, whatever blocks the
// line runs across; a header tells none. A byte that continues a character is none of its own.
TEST(ProfileReaderBlocks, TellsTheColumnOfANulWhateverTheBlocks) {
    const std::string File = "[S]\n  A=\0x\n\t\tB\0=2\n[T\0]\n\xA9x=\0\n\xC3\xA9=\0\n"s;
    for (const std::size_t BlockSize : {1, 2, 3, 5, 1 << 16}) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << BlockSize);
        std::string Columns;
        TProfileText(File, BlockSize).ScanLines([&](const TProfileLine& Line) {
            Columns += std::to_string(Line.Number) + ":" + std::to_string(Line.NulColumn) + " ";
        });
        EXPECT_EQ(Columns, "1:0 2:5 3:4 4:0 5:3 6:3 ");
    }
}

// A NUL at any place of a line of any length, short lines' words and long lines' alike, cuts
// the value there, for a load and for a visitor, which is told its column.
TEST(ProfileReaderBlocks, FindsANulAtEveryPlaceOfALine) {
    for (std::size_t Size = 1; Size <= 40; ++Size) {
        for (std::size_t At = 0; At <= Size; ++At) {
            std::string Value(Size, 'v');
            if (At < Size) {
                Value[At] = '\0';
            }
            SCOPED_TRACE(::testing::Message() << Size << " bytes, NUL at " << At);
            const std::string File = "[S]\nA=" + Value + "\nB=1\n";
            const std::string Cut(std::min(At, Size), 'v');
            TMemorySource Source(File);
            TProfileSection Section;
            TProfileRead Read;
            Read.SectionName = "S";
            Read.Section = &Section;
            ReadProfile(Source, Read);
            ASSERT_EQ(Section.Entries().size(), 2u);
            EXPECT_EQ(Section.Entries()[0].Value, Cut);
            std::size_t Column = 0;
            TProfileText(File, 1 << 16).ScanLines([&](const TProfileLine& Line) {
                if (Line.Number == 2) {
                    EXPECT_EQ(Line.Value, Cut);
                    Column = Line.NulColumn;
                }
            });
            EXPECT_EQ(Column, At < Size ? At + 3 : 0);
        }
    }
}

// A header is found at every place against the bytes the reader scans together, after lines
// that are none, its "[" after blanks or not, short or long enough to run across several groups
// of them.
TEST(ProfileReaderBlocks, FindsAHeaderAtEveryPlace) {
    for (const std::size_t NameSize : {1, 70, 140}) {
        const std::string Name(NameSize, 'S');
        for (const std::string_view Blanks : {"", " \t  "}) {
            for (std::size_t Pad = 0; Pad <= 140; ++Pad) {
                SCOPED_TRACE(::testing::Message()
                             << NameSize << " " << Blanks.size() << " " << Pad);
                const std::string File = "a\n\nb\r\n" + std::string(Pad, 'x') + "\n" +
                                         std::string(Blanks) + "[" + Name + "]\r\nA=1\n";
                TMemorySource Source(File);
                TProfileSection Section;
                TProfileRead Read;
                Read.SectionName = Name;
                Read.Section = &Section;
                ReadProfile(Source, Read);
                ASSERT_EQ(Section.Entries().size(), 1u);
                EXPECT_EQ(Section.Entries()[0].Line, 6u);
            }
        }
    }
}

// A load reads no further than the header after its section, one shorter than its own
// included.
TEST(ProfileReaderBlocks, ALoadStopsReadingAtTheNextHeader) {
    for (const std::string_view Name : {"S", "Long"}) {
        const std::string First = "[" + std::string(Name) + "]\nA=1\n[T]\nB=2\n";
        TPiecesSource Source({First, "[S]\nC=3\n", "D=4\n"});
        TProfileSection Section;
        TProfileRead Read;
        Read.SectionName = Name;
        Read.Section = &Section;
        ReadProfile(Source, Read);
        EXPECT_TRUE(Section.Found());
        EXPECT_EQ(Source.Left(), 2u) << Name;
    }
}

// Long UTF-16 files in both byte orders, read in whole blocks: runs of ASCII long and short,
// letters of two and three bytes, pairs and lone halves, at every offset of a block as the
// line numbers grow.
TEST(ProfileReaderBlocks, LongUtf16ReadsAsItsUtf8) {
    struct TPiece {
        std::u16string Units;
        std::string Utf8;
    };
    const TPiece Pieces[] = {
        {u"Ctrl+Shift+F12 and some more text", "Ctrl+Shift+F12 and some more text"},
        {u"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9"},
        {u"\u20AC1", "\xE2\x82\xAC"
                     "1"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t{0xD83D}) + u"x", "\xEF\xBF\xBDx"},
        {std::u16string(1, char16_t{0xDE00}), "\xEF\xBF\xBD"},
        {u"abcdefgh\u0416abcdefgh", "abcdefgh\xD0\x96"
                                    "abcdefgh"},
    };
    std::u16string Units = u"[S]\n";
    std::string Expected = "1 2 [S] []\n";
    for (int Line = 2; Line <= 6000; ++Line) {
        const TPiece& Piece = Pieces[static_cast<std::size_t>(Line) % std::size(Pieces)];
        std::string Name(1, 'K');
        Name += std::to_string(Line);
        Units += std::u16string(Name.begin(), Name.end()) + u"=" + Piece.Units + u"\n";
        Expected += std::to_string(Line) + " 3 [" + Name + "] [" + Piece.Utf8 + "]\n";
    }
    for (const bool Big : {false, true}) {
        SCOPED_TRACE(Big ? "big-endian" : "little-endian");
        std::string File = Big ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t Unit : Units) {
            const char Low = static_cast<char>(Unit & 0xFF);
            const char High = static_cast<char>(Unit >> 8);
            File += Big ? std::string{High, Low} : std::string{Low, High};
        }
        ASSERT_GT(File.size(), 2u << 16);
        EXPECT_EQ(Scanned(File, 1 << 16), Expected);
    }
}

// A load keeps the first section of the name and nothing of the lines around it, whatever
// block they fall in.
TEST(ProfileReaderBlocks, ALoadFindsItsSectionInAnyBlock) {
    const std::string Long(100, 'x');
    const std::string File = "[T]\n" + Long + "=[S]\n[" + Long + "\n[S" + Long + "]\nA=" + Long +
                             "\n[S]\nA=1\nB=\"2\"\n[s]\nC=3\n";
    for (std::size_t BlockSize = 1; BlockSize <= 9; ++BlockSize) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << BlockSize);
        TProfileText Text(File, BlockSize);
        std::vector<char> Buffer(64);
        EXPECT_EQ(Text.ReadProfileString("S", std::nullopt, "", Buffer), 4u);
        EXPECT_EQ(std::string(Buffer.data(), 4), "A\0B\0"s);
        EXPECT_EQ(Text.ReadProfileString("S", "b", "", Buffer), 1u);
        EXPECT_STREQ(Buffer.data(), "2");
        EXPECT_EQ(Text.ReadProfileString("S", "C", "none", Buffer), 4u);
    }
}

TEST(ProfileReaderLimits, MissingFileGivesTheDefault) {
    testing::TTempDir Dir;
    TIniFile Ini((Dir.Path() / "missing.ini").string());
    std::vector<char> Buffer(64);
    EXPECT_EQ(Ini.ReadProfileString("S", "A", "dflt ", Buffer), 4u);
    EXPECT_STREQ(Buffer.data(), "dflt");
    EXPECT_EQ(Ini.ReadProfileString("S", std::nullopt, "", Buffer), 0u);
}

// More lines without "=" than the reader keeps in memory (a megabyte of names), so that it reads
// the section a second time for them: only those of the section, before an entry of their name,
// hide it; those before any header, or in another section, do not, nor does an entry's value.
TEST(ProfileReaderLimits, LinesWithoutEqualsReadAgainHideOnlyTheirSections) {
    std::string File = "Close\n[Other]\nMoveUp\n[S]\nAlias=MoveUp\nHidden\n";
    for (int I = 0; I < 30000; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "T%05d", I);
        File += Name + "\n"s;
    }
    File += "MoveUp=Ctrl+U\nClose=Esc\nHidden=1\n";
    TProfileText Text(File);
    const std::pair<const char*, const char*> Cases[] = {
        {"MoveUp", "Ctrl+U"}, {"Close", "Esc"}, {"Hidden", "dflt"}, {"T00000", "dflt"}};
    for (const auto& [Key, Value] : Cases) {
        SCOPED_TRACE(Key);
        std::vector<char> Buffer(16);
        Text.ReadProfileString("S", Key, "dflt", Buffer);
        EXPECT_STREQ(Buffer.data(), Value);
    }
}

// Lines longer than the reader keeps whole (64 KiB), which it keeps only as far as the key map's
// buffers read them: what each read answers is what the whole line gives, whichever part of the
// line is long, and wherever its blocks end.
struct TLongLineCase {
    const char* Name;
    std::string File;
    std::optional<std::string> Key; // none: the section's key names
    std::string Expected;
    std::size_t BufferSize = 2048;
    std::string Section = "KeyboardMap";
};

// Long answers told by their size and where they first differ.
void ExpectSameLong(const std::string& Got, const std::string& Expected) {
    const auto Differ = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
    EXPECT_TRUE(Got == Expected) << Got.size() << " bytes, not " << Expected.size()
                                 << "; first differing at " << (Differ.first - Got.begin())
                                 << ": \"" << Got.substr(0, 20) << "...\"";
}

TEST(ProfileReaderLimits, LongLinesReadAsTheirWholeText) {
    const std::string Map = "[KeyboardMap]\n";
    const std::string Long(70000, 'x');
    const std::string Blanks(70000, ' ');
    const std::vector<TLongLineCase> Cases = {
        {"LongValueIsCutToTheBuffer", Map + "A=" + Long + "\n", "A", std::string(2047, 'x')},
        {"LongQuotedValueLosesItsQuotes", Map + "A=\"" + Long + "\"\n", "A",
         std::string(2047, 'x')},
        {"QuoteBeforeTrailingBlanks", Map + "A='" + Long + "'" + Blanks + "\n", "A",
         std::string(2047, 'x')},
        {"UnmatchedQuoteStays", Map + "A='" + Long + "\"\n", "A", "'" + std::string(2046, 'x')},
        {"BlanksBeforeTheValueTrim", Map + "A=" + Blanks + "Ctrl+U" + Blanks + "\n", "A", "Ctrl+U"},
        {"BlanksInsideTheValueStay", Map + "A=a" + Blanks + "b\n", "A",
         "a" + std::string(2046, ' ')},
        {"EachBlankRunOfALongLinesValueStays", Map + "A=Ctrl + Shift + U" + Blanks + "\n", "A",
         "Ctrl + Shift + U"},
        {"NulEndsALongValue", Map + "A=ab \0"s + Long + "\n", "A", "ab "},
        {"QuoteBeforeANulCounts", Map + "A='" + Long + "'\0"s + Long + "\n", "A",
         std::string(2047, 'x')},
        {"BlankBeforeANulKeepsTheQuote", Map + "A='" + Long + "' \0"s + Long + "\n", "A",
         "'" + std::string(2046, 'x')},
        {"QuoteAfterANulIsNoPartOfTheValue", Map + "A='" + Long + "' \0'"s + Long + "\n", "A",
         "'" + std::string(2046, 'x')},
        {"LongNameIsListedCut", Map + "B=1\n" + Long + "=v\nC=2\n", std::nullopt,
         "B\0"s + std::string(16382 - 2, 'x'), 16384},
        {"LongNameAnswersNothing", Map + Long + "=v\n", Long.substr(0, 16382), "dflt"},
        {"NameOfTheLongOneCutShortAnswers", Map + Long + "=v\n" + Long.substr(0, 16382) + "=w\n",
         Long.substr(0, 16382), "w"},
        {"BlanksBeforeTheEqualsTrim", Map + "N" + Blanks + "= v\n", "N", "v"},
        {"EqualsAfterALongBlankRun", Map + Blanks + "N" + Blanks + "=" + Blanks + "v\n", "N", "v"},
        {"NulEndsALongName", Map + "N\0"s + Long + "=v\n", "N", "v"},
        {"LongTextLineIsNoEntry", Map + "A=1\n" + Long + "\n", std::nullopt, "A\0"s},
        {"LongCommentIsNoEntry", Map + ";" + Long + "=]\nA=1\n", std::nullopt, "A\0"s},
        {"BlanksAroundAHeaderNameTrim",
         "[" + Blanks + "KeyboardMap" + Blanks + "]" + Long + "\nA=1\n", "A", "1"},
        {"LongHeaderNameIsAnotherSection", "[KeyboardMap" + Blanks + "x]\nA=1\n" + Map + "A=2\n",
         "A", "2"},
        {"LastBracketEndsTheHeaderName", "[KeyboardMap]" + Long + "]\nA=1\n" + Map + "A=2\n", "A",
         "2"},
        {"NulEndsAHeaderName", "[KeyboardMap\0"s + Long + "]\nA=1\n", "A", "1"},
        {"LongHeaderEndsTheSection", Map + "A=1\n[" + Long + "]\nB=2\n", std::nullopt, "A\0"s},
        {"BracketWithoutCloseIsAnEntry", Map + "[" + Long + "=v\nA=1\n", std::nullopt,
         "[" + std::string(16381, 'x'), 16384},
        {"BlanksAfterABracketWithoutClose", Map + "[" + Blanks + "x=v\n", std::nullopt,
         "[" + std::string(16381, ' '), 16384},
        {"BracketsInsideALongHeaderName", "[KeyboardMap]" + Blanks + "]\nA=1\n" + Map + "A=2\n",
         "A", "2"},
        {"LongHeaderNameEndsInABracket", "[KeyboardMap]" + Blanks + "]\nA=1\n", "A", "1", 2048,
         "KeyboardMap]"},
        {"LongLineOutsideTheSection",
         "[Other]\nA=" + Long + "\n" + Long + "\n[" + Long + "\n" + Map + "A=1\n", "A", "1"},
    };
    for (const TLongLineCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TReaderCase Read_{Case.Name, Case.File,     Case.Section,
                                Case.Key,  Case.Expected, Case.BufferSize};
        testing::TTempDir Dir;
        TIniFile Ini(Dir.Write("long.ini", Case.File));
        ExpectSameLong(Read(Read_, [&](auto... Args) { return Ini.ReadProfileString(Args...); }),
                       Case.Expected);
        for (const std::size_t BlockSize : {std::size_t{7}, std::size_t{4096}}) {
            SCOPED_TRACE(::testing::Message() << "blocks of " << BlockSize);
            TProfileText Text(Case.File, BlockSize);
            ExpectSameLong(
                Read(Read_, [&](auto... Args) { return Text.ReadProfileString(Args...); }),
                Case.Expected);
        }
    }
}

// The smallest buffers the portable reader is handed: an empty one takes nothing, one of a byte
// takes a list's final NUL alone, and a list that fits ends in one NUL and no byte past it.
TEST(ProfileReaderLimits, SmallBuffersTakeNoByteTooMany) {
    const struct {
        const char* Name;
        std::optional<std::string> Key; // none: the section's key names
        std::size_t BufferSize;
        std::uint32_t Count;
        std::string Bytes; // the whole buffer after the read; it began as 0x7F bytes
    } Cases[] = {
        {"ValueIntoNoBuffer", "A", 0, 0, ""},
        {"ListIntoOneByte", std::nullopt, 1, 0, "\0"s},
        // Two bytes hold no name, and a list that holds none is the default's, as Wine's
        // reader has it.
        {"ListIntoTwoBytes", std::nullopt, 2, 1, "d\0"s},
        {"ListWithRoomToSpare", std::nullopt, 8, 4, "A\0B\0\0\x7F\x7F\x7F"s},
    };
    TProfileText Text("[S]\nA=1\nB=2\n");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<char> Buffer(Case.BufferSize, '\x7F');
        const std::optional<std::string_view> Key =
            Case.Key ? std::optional<std::string_view>(*Case.Key) : std::nullopt;
        EXPECT_EQ(Text.ReadProfileString("S", Key, "dflt", Buffer), Case.Count);
        EXPECT_EQ(std::string(Buffer.begin(), Buffer.end()), Case.Bytes);
    }
}

#ifdef _WIN32
// The system reader's list of names cut to the smallest buffers, byte for byte: the first
// size - 2 characters and two NULs, a list that fits ends in one NUL and no byte past it, and a
// byte holds only the NUL. Wine's own ANSI call departs from this: it answers the default in two
// bytes, and ends a cut list in one NUL less.
TEST(ProfileReaderLimits, SystemReaderCutsAListToAnyBuffer) {
    const struct {
        std::size_t BufferSize;
        std::uint32_t Count;
        std::string Bytes; // the whole buffer after the read; it began as 0x7F bytes
    } Cases[] = {
        {1, 0, "\0"s},
        {2, 0, "\0\0"s},
        {3, 1, "A\0\0"s},
        {4, 2, "A\0\0\0"s},
        {5, 3, "A\0B\0\0"s},
        {6, 4, "A\0B\0\0\x7F"s},
        {7, 4, "A\0B\0\0\x7F\x7F"s},
    };
    testing::TTempDir Dir;
    TIniFile Ini(Dir.Write("list.ini", "[S]\nA=1\nB=2\n"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.BufferSize);
        std::vector<char> Buffer(Case.BufferSize, '\x7F');
        EXPECT_EQ(Ini.ReadProfileString("S", std::nullopt, "dflt", Buffer), Case.Count);
        EXPECT_EQ(std::string(Buffer.begin(), Buffer.end()), Case.Bytes);
    }
}
#endif

// What a tool reads of a section: each name a list through the buffer holds, cut as the list
// cuts it, with the value a look-up of that (cut) name answers.
TEST(ProfileSectionRead, ListsEachNameWithTheValueItsLookUpAnswers) {
    // With "ab" and its NUL, 16,380 of the 16,382 bytes of a list.
    const std::string Fill(16376, 'x');
    const struct {
        const char* Name;
        std::string File;
        std::size_t BufferSize;
        std::string Seen; // each "name=value|"
    } Cases[] = {
        {"WholeList", "[S]\nA=1\nBCD=2\nB=3\n", 16384, "A=1|BCD=2|B=3|"},
        {"NameCutToALaterEntrysName", "[S]\nA=1\nBC=2\nB=3\n", 5, "A=1|B=3|"},
        {"NameCutToNoEntrysName", "[S]\nA=1\nBCD=2\nB=3\n", 6, "A=1|BC=|"},
        {"NoRoomForAName", "[S]\nA=1\n", 2, ""},
        {"NoRoomForTheFinalNul", "[S]\nA=1\n", 1, ""},
        {"SectionCutToTheNameOfAnEarlierEntry", "[S]\nab=early\n" + Fill + "=1\nabcdef=late\n",
         16384, "ab=early|" + Fill + "=1|ab=early|"},
        {"MissingSection", "[T]\nA=1\n", 16384, ""},
    };
    testing::TTempDir Dir;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TProfileSection Section;
        ASSERT_EQ(ReadProfileSection(Dir.Write("list.ini", Case.File), "S", Section).Status,
                  TProfileFileStatus::Read);
        std::string Seen;
        Section.ForEachListedName(Case.BufferSize,
                                  [&](std::string_view Name, std::string_view Value) {
                                      Seen.append(Name).append("=").append(Value).append("|");
                                  });
        ExpectSameLong(Seen, Case.Seen);
    }
}

// A list that its names fill exactly keeps no later name but the empty one.
TEST(ProfileSectionRead, KeepsNoNamePastAFullList) {
    testing::TTempDir Dir;
    TProfileSection Section;
    ReadProfileSection(Dir.Write("full.ini", "[S]\n" + std::string(16382, 'x') + "=1\nB=2\n=3\n"),
                       "S", Section);
    ASSERT_EQ(Section.Entries().size(), 2u);
    EXPECT_EQ(Section.Entries()[1].Name, "");
    std::vector<char> Buffer(64);
    EXPECT_EQ(Section.ReadProfileString("B", "dflt", Buffer), 4u);
    EXPECT_EQ(Section.ReadProfileString("", "dflt", Buffer), 1u);
}

// A value longer than a look-up's buffer answers is kept as its first 2,048 bytes and its last,
// which tells whether quotes enclose it; the empty name's entry alike. Read by the file's name
// and from a stream open on it.
TEST(ProfileSectionRead, KeepsALongValuesFirstBytesAndItsLast) {
    const std::string Long = "b" + std::string(2048, 'x') + "e"; // 2,050 bytes
    testing::TTempDir Dir;
    const std::string File =
        Dir.Write("long.ini", "[S]\nA=" + std::string(2049, 'y') + "\nB=" + Long + "\n=" + Long);
    for (const bool FromStream : {false, true}) {
        SCOPED_TRACE(FromStream ? "from a stream" : "by name");
        TProfileSection Section;
        std::FILE* const Stream = FromStream ? std::fopen(File.c_str(), "rb") : nullptr;
        const TProfileFileResult Result = FromStream ? ReadProfileSection(Stream, "S", Section)
                                                     : ReadProfileSection(File, "S", Section);
        if (Stream != nullptr) {
            std::fclose(Stream);
        }
        EXPECT_EQ(Result.Status, TProfileFileStatus::Read);
        ASSERT_EQ(Section.Entries().size(), 3u);
        EXPECT_EQ(Section.Entries()[0].Value, std::string(2049, 'y'));
        EXPECT_EQ(Section.Entries()[1].Value, "b" + std::string(2047, 'x') + "e");
        EXPECT_EQ(Section.Entries()[2].Name, "");
        EXPECT_EQ(Section.Entries()[2].Value, "b" + std::string(2047, 'x') + "e");
    }
}

// A long line's value as the section keeps it, which a tool reads: its first 2,048 bytes and its
// last, as the whole line would give them, the blanks before a NUL included.
TEST(ProfileSectionRead, KeepsALongLinesValueAsItsWholeTextWould) {
    const std::string Long(70000, 'x');
    const struct {
        const char* Name;
        std::string Line;
        std::string Kept;
    } Cases[] = {
        {"BlanksPastTheKeptBytesBeforeANul", "A=" + std::string(2047, 'y') + "     \0"s + Long,
         std::string(2047, 'y') + "  "},
        {"ABlankLastBeforeANul", "A='" + Long + "' \0"s + Long, "'" + std::string(2047, 'x') + " "},
    };
    testing::TTempDir Dir;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TProfileSection Section;
        ReadProfileSection(Dir.Write("long.ini", "[S]\n" + Case.Line + "\n"), "S", Section);
        ASSERT_EQ(Section.Entries().size(), 1u);
        ExpectSameLong(std::string(Section.Entries()[0].Value), Case.Kept);
    }
}

// A section read into one that held another keeps nothing of it, found or not.
TEST(ProfileSectionRead, ReplacesWhatTheSectionHeld) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("two.ini", "[S]\nA=1\n[T]\nB=2\n");
    TProfileSection Section;
    ReadProfileSection(File, "S", Section);
    ASSERT_TRUE(Section.Found());
    ReadProfileSection(File, "U", Section);
    EXPECT_FALSE(Section.Found());
    EXPECT_TRUE(Section.Entries().empty());
    std::vector<char> Buffer(8);
    EXPECT_EQ(Section.ReadProfileString("A", "dflt", Buffer), 4u);
    EXPECT_STREQ(Buffer.data(), "dflt");
}

// A read with a visitor shows it the headers and the section's lines, and keeps the section's
// entries only, though it reads on to the end: a later line that begins with "[" but is no
// header is neither.
TEST(ProfileSectionRead, AVisitorSeesTheHeadersAndTheSectionsLines) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("visit.ini", "X=0\n[S]\nA=1\n[T]\n[B=2\n[U]\nC=3\n");
    std::string Seen;
    TProfileSection Section;
    ReadProfileSection(File, "S", Section, [&](const TProfileLine& Line) {
        Seen += std::to_string(Line.Number) + " [" + std::string(Line.Name) + "]\n";
    });
    EXPECT_EQ(Seen, "2 [S]\n3 [A]\n4 [T]\n6 [U]\n");
    ASSERT_EQ(Section.Entries().size(), 1u);
    EXPECT_EQ(Section.Entries()[0].Name, "A");
}

// A file's every line, as a tool walks it: numbered from 1 whatever ends the lines, each of
// its kind, names and values trimmed; a file that does not read is told, not walked.
TEST(ScanProfileFile, WalksEveryLineByTheReadersRules) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write(
        "keyboard.ini", "; note\r\n\r\n[ KeyboardMap ]\rMoveUp = \"Up\"\nno equals\r\n=x");
    std::string Seen;
    const TProfileFileResult Read = ScanProfileFile(File, [&](const TProfileLine& Line) {
        Seen += std::to_string(Line.Number) + " " + std::to_string(int(Line.Kind)) + " [" +
                std::string(Line.Name) + "] [" + std::string(Line.Value) + "]\n";
    });
    EXPECT_EQ(Read.Status, TProfileFileStatus::Read);
    // Kinds: 0 blank, 1 comment, 2 header, 3 entry, 4 text.
    EXPECT_EQ(Seen, "1 1 [] []\n2 0 [] []\n3 2 [KeyboardMap] []\n4 3 [MoveUp] [\"Up\"]\n"
                    "5 4 [] [no equals]\n6 3 [] [x]\n");

    bool Visited = false;
    const TProfileFileResult Missing = ScanProfileFile(
        (Dir.Path() / "missing.ini").string(), [&](const TProfileLine&) { Visited = true; });
    EXPECT_EQ(Missing.Status, TProfileFileStatus::Missing);
    EXPECT_FALSE(Visited);
}

// A visitor sees every line whole, however long: the key map's cut is only for reads without one.
TEST(ScanProfileFile, AVisitorSeesALongLineWhole) {
    const std::string Long(70000, 'x');
    testing::TTempDir Dir;
    const std::string File = Dir.Write("long.ini", "[S]\nA=" + Long + "y\n" + Long + "z=v\n");
    std::string Seen;
    const auto See = [&](const TProfileLine& Line) {
        Seen += std::to_string(Line.Name.size()) + " " + std::to_string(Line.Value.size()) + " " +
                std::string(Line.Name.substr(0, 1)) + std::string(Line.Value.substr(0, 1)) + "\n";
    };
    ScanProfileFile(File, See);
    TProfileSection Section;
    ReadProfileSection(File, "S", Section, See);
    EXPECT_EQ(Seen, "1 0 S\n1 70001 Ax\n70001 1 xv\n1 0 S\n1 70001 Ax\n70001 1 xv\n");
}

// The encoding that a file's byte-order mark names, as a scan and a section's read tell it.
TEST(ScanProfileFile, TellsTheEncodingOfTheMark) {
    const struct {
        const char* Name;
        std::string Bytes; // "[S]" and "A=1" in the encoding
        TProfileEncoding Encoding;
    } Cases[] = {
        {"NoMark", "[S]\nA=1\n", TProfileEncoding::Utf8},
        {"Utf8Mark", "\xEF\xBB\xBF[S]\nA=1\n", TProfileEncoding::Utf8},
        {"Utf16LittleEndian",
         "\xFF\xFE[\0S\0]\0\n\0A\0=\0"
         "1\0"s,
         TProfileEncoding::Utf16Le},
        {"Utf16BigEndian",
         "\xFE\xFF\0[\0S\0]\0\n\0A\0=\0"
         "1"s,
         TProfileEncoding::Utf16Be},
    };
    testing::TTempDir Dir;
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string File = Dir.Write("encoded.ini", Case.Bytes);
        std::string Seen;
        const TProfileFileResult Scan = ScanProfileFile(File, [&](const TProfileLine& Line) {
            Seen += std::string(Line.Name) + "=" + std::string(Line.Value) + "|";
        });
        EXPECT_EQ(Scan.Status, TProfileFileStatus::Read);
        EXPECT_EQ(Scan.Encoding, Case.Encoding);
        EXPECT_EQ(Seen, "S=|A=1|");
        TProfileSection Section;
        EXPECT_EQ(ReadProfileSection(File, "S", Section).Encoding, Case.Encoding);
        std::vector<char> Buffer(8);
        EXPECT_EQ(Section.ReadProfileString("A", "dflt", Buffer), 1u);
        EXPECT_STREQ(Buffer.data(), "1");
    }
}

} // namespace
} // namespace keymap
