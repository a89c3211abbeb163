// The values of many keys read at once answer each key as its own look-up does, on files
// whose lines the two might read apart: quotes, blanks, duplicates, lines without "=", other
// scripts, NULs, long values and lists and sections cut to their buffers.

#include "IniFile.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace keymap {
namespace {

struct TValuesCase {
    const char* Name;
    std::string File;
};

std::string ManyEntries(int Count, const std::string& Value) {
    std::string Entries;
    for (int I = 0; I < Count; ++I) {
        std::string Name = std::to_string(I);
        Name.insert(0, Name.size() < 4 ? 4 - Name.size() : 0, '0');
        Entries += "K" + Name + "=" + Value + "\n";
    }
    return Entries;
}

// UTF-16 LE text with its byte-order mark, from ASCII and the code units given.
std::string Utf16(std::u16string_view Text) {
    std::string Bytes = "\xFF\xFE";
    for (const char16_t Unit : Text) {
        Bytes += char(Unit & 0xFF);
        Bytes += char(Unit >> 8);
    }
    return Bytes;
}

const std::vector<TValuesCase>& ValuesCases() {
    static const std::vector<TValuesCase> Cases = {
        {"Quotes", "[S]\nA=\"x\"\nB='y'\nC=\"z'\nD=\"\nE=x\"\nF=\"\"\nG='\nH=a\"b\n"},
        {"DuplicatesAndCase", "[S]\nA=1\na=2\nB=\nb=3\nC=4\nc=\n"},
        {"DuplicatesOfTheLastLetter", "[S]\nz=1\nZ=2\nY=3\n"},
        {"LineWithoutEqualsBeforeTheEntry", "[S]\nA\nA=1\nB=2\nb\nc\nC=3\n"},
        {"Blanks", "[S]\n A = 1 \n\tB\t=\t2\t\nC =3\nD= 4\n\vE\f=\f5\v\nF=6 \nG=a b\n"},
        {"OtherScripts", "[S]\nK=1\n\xC4=2\n\xE4=3\nk=4\nAx=\xE4\nBx=\xC4y\nCx=y\xE4\n"},
        // Letters whose code in the ANSI code page is not their code point.
        {"PastLatin1", "[S]\nA=\x80\nB=x\x9Fy\nC=\x8A\nD=1\n"},
        {"FoldsToAscii", Utf16(u"[S]\r\nA=0\r\n\u212A1=kelvin\r\nk1=plain\r\n\u0131=dotless\r\n"
                               u"i=dotted\r\n\u017F=long\r\ns=short\r\n")},
        {"Nuls", "[S]\nA=1\0junk\nB=2\nC=x\0D=4\nD=5\nE\0=6\nE=7\n"s},
        {"LongValues", "[S]\nA=" + std::string(2046, 'a') + "\nB=" + std::string(2047, 'b') +
                           "\nC=" + std::string(2048, 'c') + "\nD=" + std::string(3000, 'd') +
                           "\nE=\"" + std::string(3000, 'e') + "\"\nF=\"" + std::string(2046, 'f') +
                           "\"\n"},
        {"Comments", "[S]\n;A=1\nA=2\n;B\nB=3\n  ;C=4\nC=5\n;D=6\n"},
        {"EmptyNamesAndEquals", "[S]\nA==b\nB=c=d\n==\nC=1\n=x\nD=2\n"},
        {"ControlCharacters", "[S]\nA=a\tb\nB=\x01\nC=x\x7F\nD\x01=1\nE=2\n"},
        // A name the reader keeps whole, which folds as the plain name after it ("\x42" is B).
        {"ControlCharacterEndingAName", "[S]\nA\x7F=1\nA=2\nC=3\n"},
        {"ControlCharacterStartingAName", "[S]\n\x1F\x42=1\nB=2\nC=3\n"},
        {"PunctuationAtTheEndsOfNames", "[S]\nA!=1\nA=2\n!B=3\nB=4\nC~=5\nC=6\n~D=7\nD=8\nE=9\n"},
        {"DuplicateSections", "[S]\nA=1\n[T]\nX=0\n[s]\nA=3\nC=4\n"},
        {"EmptySection", "[S]\n[T]\nA=1\n"},
        {"NamesPastTheList",
         "[S]\n" + ManyEntries(2730, "x") + "MoveUpX=Esc\nmo=Enter\n" + "MoveUp=Ctrl+U\n"},
        // The section's lines fill many times the first buffer they are asked for in.
        {"LongSection", "[S]\n" + ManyEntries(3000, std::string(60, 'v')) + "A=1\n"},
        {"LongSectionAfterALongEmptyName",
         "[S]\n=" + std::string(3000, 'e') + "\n" + ManyEntries(3000, std::string(60, 'v'))},
    };
    return Cases;
}

void PrintTo(const TValuesCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProfileValues : public ::testing::TestWithParam<TValuesCase> {};

// The keys section S of File lists, as the key map lists them.
std::vector<std::string> ListedKeys(const std::string& File) {
    TIniFile Ini(File);
    std::vector<char> List(16384);
    const std::uint32_t Length = Ini.ReadProfileString("S", std::nullopt, "", List);
    std::vector<std::string> Keys;
    for (std::size_t Pos = 0; Pos < Length && List[Pos] != '\0';) {
        Keys.emplace_back(List.data() + Pos);
        Pos += Keys.back().size() + 1;
    }
    return Keys;
}

TEST_P(ProfileValues, AnswerEachKeyAsItsOwnLookUp) {
    const TValuesCase& Case = GetParam();
    testing::TTempDir Dir;
    const std::string File = Dir.Write("values.ini", Case.File);

    // The keys the section lists, and some it does not.
    std::vector<std::string> Keys = ListedKeys(File);
    // Among them keys with a control character at an end, which the reader keeps ("\x41" is A).
    for (const char* Extra : {"A",    "a",    "C",  "c",  "E",  "K",        "k",     "MoveUp",
                              "Mo",   "none", ";A", " A", "A ", "\x1F\x41", "A\x1F", "A\x7F",
                              "\xC4", "k1",   "K1", "i",  "I",  "s",        "S",     "X"}) {
        Keys.emplace_back(Extra);
    }
    const std::vector<std::string_view> Names(Keys.begin(), Keys.end());

    std::vector<std::string> Values(Keys.size(), "(none)");
    TIniFile Reader(File);
    Reader.ReadProfileValues("S", Names, 2048, [&](std::size_t Index, std::string_view Value) {
        ASSERT_LT(Index, Values.size());
        Values[Index] = Value;
    });
    std::vector<char> Value(2048);
    for (std::size_t I = 0; I < Keys.size(); ++I) {
        TIniFile Single(File);
        const std::uint32_t Count = Single.ReadProfileString("S", Keys[I], "", Value);
        EXPECT_EQ(Values[I], std::string(Value.data(), Count)) << "key " << I << ": " << Keys[I];
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileValues, ::testing::ValuesIn(ValuesCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every key's value is handed over, whatever the buffer: with no room at all, or room for the
// NUL alone, each is empty; with more, each is cut to the buffer less its NUL.
TEST(ProfileValuesBuffer, HandsOverEveryKeyWhateverTheBuffer) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("values.ini", "[S]\nA=abc\nB=de\n");
    const std::string_view Keys[] = {"A", "B", "C"};
    const struct {
        std::size_t BufferSize;
        std::vector<std::string> Values;
    } Cases[] = {
        {0, {"", "", ""}},
        {1, {"", "", ""}},
        {3, {"ab", "de", ""}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.BufferSize);
        std::vector<std::string> Values(3, "(none)");
        std::size_t Taken = 0;
        TIniFile Reader(File);
        Reader.ReadProfileValues("S", Keys, Case.BufferSize,
                                 [&](std::size_t Index, std::string_view Value) {
                                     ++Taken;
                                     ASSERT_LT(Index, Values.size());
                                     Values[Index] = Value;
                                 });
        EXPECT_EQ(Taken, 3u);
        EXPECT_EQ(Values, Case.Values);
    }
}

// A section longer than its first read, which cuts the line of its last key: that key
// answers its whole value, never the part of it the read held.
TEST(ProfileValuesBuffer, AKeyWhoseLineTheReadCutsAnswersItsWholeValue) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("values.ini", "[S]\nA=" + std::string(65000, 'a') +
                                                         "\nB=" + std::string(1000, 'b') + "\n");
    const std::string_view Keys[] = {"A", "B"};
    std::vector<std::string> Values(2);
    TIniFile Reader(File);
    Reader.ReadProfileValues("S", Keys, 2048, [&](std::size_t Index, std::string_view Value) {
        ASSERT_LT(Index, Values.size());
        Values[Index] = Value;
    });
    EXPECT_EQ(Values, (std::vector<std::string>{std::string(2047, 'a'), std::string(1000, 'b')}));
}

struct TReadOnceCase {
    const char* Name;
    std::string File;
    std::vector<std::pair<std::string, std::string>> Values;
};

void PrintTo(const TReadOnceCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class ProfileValuesReadOnce : public ::testing::TestWithParam<TReadOnceCase> {};

// Plain lines are answered from the one read of the section, not looked up one by one (which
// for thousands of keys costs more than the rest of a load): the file is saved again, with
// every value gone, as the first value is taken, and a key looked up after that would answer
// the new file.
TEST_P(ProfileValuesReadOnce, AnswerPlainLinesFromOneReadOfTheSection) {
    const TReadOnceCase& Case = GetParam();
    testing::TTempDir Dir;
    const std::string File = Dir.Write("values.ini", Case.File);
    const std::vector<std::string> Keys = ListedKeys(File);
    const std::vector<std::string_view> Names(Keys.begin(), Keys.end());

    std::map<std::string, std::string> Values;
    TIniFile Reader(File);
    Reader.ReadProfileValues("S", Names, 2048, [&](std::size_t Index, std::string_view Value) {
        if (Index == 0) {
            const auto Saved = std::filesystem::last_write_time(File);
            Dir.Write("values.ini", "[S]\n");
            std::filesystem::last_write_time(File, Saved + std::chrono::hours(1));
        }
        ASSERT_LT(Index, Keys.size());
        Values[Keys[Index]] = Value;
    });
    for (const auto& [Key, Value] : Case.Values) {
        EXPECT_EQ(Values[Key], Value) << Key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProfileValuesReadOnce,
    ::testing::Values(
        TReadOnceCase{"PrintableAscii",
                      "[S]\nFirst=0\nMove Up=Ctrl + U\nA~=~x~\nB=2\nLast=9\n",
                      {{"First", "0"}, {"Move Up", "Ctrl + U"}, {"A~", "~x~"}, {"B", "2"}}},
        TReadOnceCase{
            "BeforeANameInAnotherScript", "[S]\nFirst=0\nA=1\n\xC4=2\nLast=9\n", {{"A", "1"}}},
        // Many times the first buffer the section is asked for in.
        TReadOnceCase{"LongSection",
                      "[S]\n" + ManyEntries(3000, std::string(60, 'v')) + "Last=9\n",
                      {{"K0001", std::string(60, 'v')}, {"K2000", std::string(60, 'v')}}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace keymap
