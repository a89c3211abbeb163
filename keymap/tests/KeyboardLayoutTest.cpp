// Key names and codes by the keyboard layout, compiled from the system's keyboard data: no
// display needed.

#include "keymap/KeyboardLayout.h"
#include "keymap/ShortCut.h"
#include "platform/posix/LayoutModel.h"
#include "tests/TempDir.h"
#include "tests/Valgrind.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <malloc.h>
#include <span>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace keymap {
namespace {

using testing::RunningOnValgrind;

// Each test starts and ends on the US names.
class KeyboardLayout : public ::testing::Test {
protected:
    void SetUp() override { UseUsLayout(); }
    void TearDown() override { UseUsLayout(); }
};

// A keymap in its text form, as a display server hands it out: the symbols Include names,
// then Keys, each "NAME SYMBOLS" ("AC10 KP_Equal", "AC04 U0430, F"), in place of what the
// included layouts give them.
std::string KeymapText(std::string_view Include, std::span<const std::string_view> Keys) {
    std::string Symbols;
    for (const std::string_view Key : Keys) {
        const std::size_t Space = Key.find(' ');
        Symbols += "key <" + std::string(Key.substr(0, Space)) + "> { [ " +
                   std::string(Key.substr(Space + 1)) + " ] };\n";
    }
    return "xkb_keymap {\n"
           "xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
           "xkb_types { include \"complete\" };\n"
           "xkb_compat { include \"complete\" };\n"
           "xkb_symbols { include \"" +
           std::string(Include) + "\"\n" + Symbols + "};\n};\n";
}

std::string KeymapText(std::string_view Include, std::initializer_list<std::string_view> Keys) {
    return KeymapText(Include, std::span<const std::string_view>(Keys.begin(), Keys.size()));
}

// The US layout with its twelve keys beside the letters typing nothing, then Keys, which come
// later and so replace what they name: a layout whose only punctuation is on Keys.
std::string KeymapTextWithoutPunctuation(std::span<const std::string_view> Keys) {
    std::vector<std::string_view> All = {
        "AE11 VoidSymbol", "AE12 VoidSymbol", "AD11 VoidSymbol", "AD12 VoidSymbol",
        "AC10 VoidSymbol", "AC11 VoidSymbol", "TLDE VoidSymbol", "BKSL VoidSymbol",
        "AB08 VoidSymbol", "AB09 VoidSymbol", "AB10 VoidSymbol", "LSGT VoidSymbol",
    };
    All.insert(All.end(), Keys.begin(), Keys.end());
    return KeymapText("pc+us+inet(evdev)", All);
}

std::string KeymapTextWithoutPunctuation(std::initializer_list<std::string_view> Keys) {
    return KeymapTextWithoutPunctuation(
        std::span<const std::string_view>(Keys.begin(), Keys.size()));
}

struct TLayoutKey {
    std::string_view Layout;
    std::string_view Variant;
    std::uint32_t KeyCode; // X11 key code: evdev + 8
    std::uint8_t Code;     // the virtual-key code Windows gives the key on that layout
    std::string_view Name; // what the key types, a letter in upper case
};

TEST_F(KeyboardLayout, GivesEachKeyTheWindowsCodeAndName) {
    const TLayoutKey Cases[] = {
        {"us", "", 47, 0xBA, ";"},       {"us", "", 20, 0xBD, "-"},
        {"us", "", 51, 0xDC, "\\"},      {"us", "", 61, 0xBF, "/"},
        {"de", "", 34, 0xBA, "\u00DC"},  {"de", "", 20, 0xDB, "\u00DF"},
        {"de", "", 51, 0xBF, "#"},       {"de", "", 47, 0xC0, "\u00D6"},
        {"de", "", 48, 0xDE, "\u00C4"},  {"de", "", 49, 0xDC, "^"},
        {"de", "", 21, 0xDD, "\u00B4"},  {"de", "", 35, 0xBB, "+"},
        {"de", "", 61, 0xBD, "-"},       {"de", "", 94, 0xE2, "<"},
        {"fr", "", 58, 0xBC, ","},       {"fr", "", 59, 0xBE, ";"},
        {"fr", "", 60, 0xBF, ":"},       {"fr", "", 61, 0xDF, "!"},
        {"fr", "", 35, 0xBA, "$"},       {"fr", "", 34, 0xDD, "^"},
        {"fr", "", 48, 0xC0, "\u00D9"},  {"fr", "", 49, 0xDE, "\u00B2"},
        {"fr", "", 20, 0xDB, ")"},       {"fr", "", 51, 0xDC, "*"},
        {"fr", "", 94, 0xE2, "<"},       {"ru", "", 34, 0xDB, "\u0425"},
        {"ru", "", 47, 0xBA, "\u0416"},  {"ru", "", 59, 0xBC, "\u0411"},
        {"ru", "", 60, 0xBE, "\u042E"},  {"ru", "", 61, 0xBF, "."},
        {"ru", "", 49, 0xC0, "\u0401"},  {"us", "dvorak", 24, 0xDE, "'"},
        {"us", "dvorak", 25, 0xBC, ","}, {"us", "dvorak", 26, 0xBE, "."},
        {"us", "dvorak", 34, 0xBF, "/"}, {"us", "dvorak", 35, 0xBB, "="},
        {"us", "dvorak", 48, 0xBD, "-"}, {"us", "dvorak", 52, 0xBA, ";"},
        {"us", "dvorak", 20, 0xDB, "["},
    };
    for (const TLayoutKey& Key : Cases) {
        SCOPED_TRACE(std::string(Key.Layout) + "(" + std::string(Key.Variant) + ") key " +
                     std::to_string(Key.KeyCode));
        ASSERT_EQ(UseLayoutNames(Key.Layout, Key.Variant), TLayoutStatus::Used);
        EXPECT_EQ(LayoutVirtualKey(Key.KeyCode), Key.Code);
        EXPECT_EQ(KeyText(Key.Code), Key.Name);
        if (Key.Name == "/") {
            // The keypad's divide key is named "/" too, and the search meets its code first,
            // as on Windows.
            EXPECT_EQ(ShortCutFromText(Key.Name), 0x6F);
        } else if (Key.Name == "^") {
            // "^" is the Ctrl marker wherever it stands first, as on Windows: no text names
            // this key.
            EXPECT_EQ(ShortCutFromText("^"), 0);
            EXPECT_EQ(ShortCutFromText("^^"), 0);
        } else {
            EXPECT_EQ(ShortCutFromText(Key.Name), Key.Code);
        }
    }
}

// Each character that has a code of its own on the US, German or French layout gets that code
// on whatever key it lies, here the Q key of a layout with no other punctuation, whose place
// (Q, 0x51) would say otherwise. ";" and "^" go by what the key types with Shift as well.
TEST_F(KeyboardLayout, GivesEachCharacterItsCodeOnAnyKey) {
    const struct {
        std::string_view Symbols; // of the Q key, unshifted then shifted
        std::uint8_t Code;
        std::string_view Name;
    } Cases[] = {
        {"semicolon, colon", 0xBA, ";"},
        {"semicolon, period", 0xBE, ";"}, // the French period key
        {"equal", 0xBB, "="},
        {"comma", 0xBC, ","},
        {"minus", 0xBD, "-"},
        {"period", 0xBE, "."},
        {"slash", 0xBF, "/"},
        {"grave", 0xC0, "`"},
        {"bracketleft", 0xDB, "["},
        {"backslash", 0xDC, "\\"},
        {"bracketright", 0xDD, "]"},
        {"apostrophe", 0xDE, "'"},
        {"plus", 0xBB, "+"},
        {"udiaeresis", 0xBA, "\u00DC"},
        {"numbersign", 0xBF, "#"},
        {"odiaeresis", 0xC0, "\u00D6"},
        {"ssharp", 0xDB, "\u00DF"},
        {"asciicircum, degree", 0xDC, "^"},
        {"dead_circumflex, dead_diaeresis", 0xDD, "^"}, // the French circumflex key
        {"acute", 0xDD, "\u00B4"},
        {"adiaeresis", 0xDE, "\u00C4"},
        {"dollar", 0xBA, "$"},
        {"colon", 0xBF, ":"},
        {"ugrave", 0xC0, "\u00D9"},
        {"parenright", 0xDB, ")"},
        {"asterisk", 0xDC, "*"},
        {"twosuperior", 0xDE, "\u00B2"},
        {"exclam", 0xDF, "!"},
        {"less", 0xE2, "<"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Symbols));
        const std::string Key = "AD01 " + std::string(Case.Symbols);
        ASSERT_EQ(UseKeymapText(KeymapTextWithoutPunctuation({Key}), "test"), TLayoutStatus::Used);
        EXPECT_EQ(LayoutVirtualKey(24), Case.Code);
        EXPECT_EQ(KeyText(Case.Code), Case.Name);
    }
}

// Letters, digits and the keys of fixed codes are no layout's to decide: they go by their
// symbol, and a Cyrillic layout's letter keys keep the Latin letters' codes.
TEST_F(KeyboardLayout, LeavesLettersAndDigitsToTheirSymbols) {
    for (const std::string_view Layout : {"us", "de", "fr", "ru"}) {
        SCOPED_TRACE(std::string(Layout));
        ASSERT_EQ(UseLayoutNames(Layout, ""), TLayoutStatus::Used);
        for (const std::uint32_t KeyCode : {10u, 11u, 19u, 24u, 29u, 38u, 52u, 65u, 36u, 87u}) {
            EXPECT_EQ(LayoutVirtualKey(KeyCode), 0) << KeyCode;
        }
        EXPECT_EQ(ShortCutFromText("Caps Lock"), 0x14);
        EXPECT_EQ(ShortCutFromText("Num +"), 0x6B);
    }
    ASSERT_EQ(UseLayoutNames("fr", ""), TLayoutStatus::Used);
    EXPECT_EQ(LayoutVirtualKey(47), 0); // AZERTY's M, a letter where US has ";"
}

// Each of the 26 letter keys of a Cyrillic layout keeps its Latin letter's code and name: none
// is handed a code by its place or by what it types.
TEST_F(KeyboardLayout, EveryLetterKeyOfACyrillicLayoutKeepsItsLatinLetter) {
    ASSERT_EQ(UseLayoutNames("ru", ""), TLayoutStatus::Used);
    const std::pair<std::uint32_t, char> Letters[] = {
        {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'},
        {31, 'I'}, {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'},
        {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'},
        {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
    };
    for (const auto& [KeyCode, Letter] : Letters) {
        SCOPED_TRACE(Letter);
        EXPECT_EQ(LayoutVirtualKey(KeyCode), 0);
        EXPECT_EQ(KeyText(static_cast<TShortCut>(Letter)), std::string(1, Letter));
        EXPECT_EQ(ShortCutFromText(std::string(1, Letter)), static_cast<TShortCut>(Letter));
    }
}

TEST_F(KeyboardLayout, NamesMatchIgnoringCaseBeyondAscii) {
    ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    EXPECT_EQ(ShortCutFromText("\u00FC"), 0xBA);
    EXPECT_EQ(ShortCutFromText("Shift+\u00FC"), 0x20BA);
    EXPECT_EQ(ShortCutFromText("ctrl+\u00E4"), 0x40DE);
    EXPECT_EQ(ShortCutFromText("#"), 0xBF);
    EXPECT_EQ(ShortCutFromText("\\"), 0); // no German key types it
    EXPECT_EQ(ShortCutFromText(";"), 0);
    EXPECT_EQ(ShortCutFromText("SS"), 0);
    ASSERT_EQ(UseLayoutNames("ru", ""), TLayoutStatus::Used);
    EXPECT_EQ(ShortCutFromText("\u0445"), 0xDB);

    EXPECT_TRUE(SameKeyName("\u00FC", "\u00DC"));
    EXPECT_TRUE(SameKeyName("caps lock", "Caps Lock"));
    EXPECT_FALSE(SameKeyName("\u00DF", "SS"));
    EXPECT_FALSE(SameKeyName("\u00FC", "\u00DCx"));
    // Bytes that are not UTF-8 only equal themselves.
    EXPECT_TRUE(SameKeyName("\xFC", "\xFC"));
    EXPECT_FALSE(SameKeyName("\xFC", "\xDC"));
    EXPECT_FALSE(SameKeyName("\xC3", "\xC3\xBC"));
}

// Names compared character by character, letter case aside by the Unicode tables, in
// characters of every length; a byte sequence that is no UTF-8 character (a stray continuation,
// an overlong form, a value past U+10FFFF) is its bytes, which fold to nothing else.
TEST_F(KeyboardLayout, NamesCompareByTheirCharacters) {
    const struct {
        std::string_view A, B;
        bool Same;
    } Cases[] = {
        {"AZ", "az", true}, // ASCII's first and last letters
        {"@", "`", false},  // and the characters beside them
        {"[", "{", false},
        {"\xE2\x93\x90", "\xE2\x92\xB6", true},         // U+24D0, U+24B6: circled a, A
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", true}, // U+10428, U+10400: Deseret
        {"\xE2\x93\x90", "\xE2\x92\xB7", false},
        {"k", "\xE2\x84\xAA", true}, // the Kelvin sign folds to k
        {"\xE2\x84\xAA", "K", true},
        {"\xC3\x3C", "\xC3\xBC", false},         // not a continuation byte
        {"\xE2\x93\x10", "\xE2\x93\x90", false}, // nor in third place
        {"\xF0\x90\x90\x28", "\xF0\x90\x90\xA8", false},
        {"\xE0\x81\x81", "a", false},        // "A" in three bytes
        {"\xF0\x80\x81\x81", "a", false},    // and in four
        {"\xF4\x90\x83\xB4", "\xF4", false}, // past U+10FFFF
        {"\xE2\x93", "\xE2\x93\x90", false}, // cut short
        {"\xE2\x93", "\xE2\x93", true},
        {"\xF0\x90\x90", "\xF0\x90\x90\xA8", false},
        {"\xEF\xBC\xA1", "\xEF\xBD\x81", true}, // fullwidth A and a: the last lead of three
        {"\x80", "\xC2\x80", false},            // a continuation byte is no U+0080
        {"\xFC", "\xC3\xBC", false},            // nor a byte past the leads its character
        {"\x80\x90\x90\xA8", "\xF0\x90\x90\x80", false}, // nor a continuation byte a lead
        {"\xF0\x82\x93\x90", "\xE2\x92\xB6", false},     // circled a in four bytes
        {"\xFF", "\xF4\x8F\xBC\x81", false},             // a stray byte is no U+10FF01
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(Case.A)) + " and " +
                     ::testing::PrintToString(std::string(Case.B)));
        EXPECT_EQ(SameKeyName(Case.A, Case.B), Case.Same);
        EXPECT_EQ(SameKeyName(Case.B, Case.A), Case.Same);
    }
}

// A name is read to its last byte and no further, however its last character is cut short:
// each name here ends where readable memory ends.
TEST_F(KeyboardLayout, NamesAreReadToTheirEndOnly) {
    const auto Page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* const Map =
        ::mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Map, MAP_FAILED);
    char* const End = static_cast<char*>(Map) + Page;
    ASSERT_EQ(::mprotect(End, Page, PROT_NONE), 0);
    const auto AtEnd = [&](std::string_view Name) {
        char* const Start = End - Name.size();
        std::memcpy(Start, Name.data(), Name.size());
        return std::string_view(Start, Name.size());
    };
    const struct {
        std::string_view Name, Other;
        bool Same;
    } Cases[] = {
        {"ab", "abc", false},
        {"AZ", "az", true},
        {"\xE2\x93", "\xE2\x93\x90", false},
        {"\xF0\x90\x90", "\xF0\x90\x90\x80", false},
        {"\xC3", "\xC3\x9C", false},
        {"\xC3\xBC", "\xC3\x9C", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(Case.Name)));
        EXPECT_EQ(SameKeyName(AtEnd(Case.Name), Case.Other), Case.Same);
        EXPECT_EQ(SameKeyName(Case.Other, AtEnd(Case.Name)), Case.Same);
    }
    ::munmap(Map, 2 * Page);
}

// A layout's keys named by characters of one to four bytes in UTF-8, each at the edges of its
// length: each key gets the code of its place, and the name of its character in upper case.
TEST_F(KeyboardLayout, NamesKeysByCharactersOfEveryLength) {
    const struct {
        const char* Key; // the key's name in the keymap text
        const char* Symbol;
        std::uint32_t KeyCode;
        std::uint8_t Code;
        std::string_view Name;
    } Keys[] = {
        {"AC10", "U007E", 47, 0xBA, "~"},
        {"AC11", "U00A1", 48, 0xDE, "\xC2\xA1"},
        {"TLDE", "U07FF", 49, 0xC0, "\xDF\xBF"},
        {"BKSL", "U0800", 51, 0xDC, "\xE0\xA0\x80"},
        {"AB08", "UFFFD", 59, 0xBC, "\xEF\xBF\xBD"},
        {"AB09", "U10000", 60, 0xBE, "\xF0\x90\x80\x80"},
        {"AB10", "U10428", 61, 0xBF, "\xF0\x90\x90\x80"}, // Deseret: upper case U+10400
        {"AD11", "U10FFFD", 34, 0xDB, "\xF4\x8F\xBF\xBD"},
        {"AD12", "U24D0", 35, 0xDD, "\xE2\x92\xB6"}, // circled a, upper case U+24B6
        {"AE11", "0x1000080", 20, 0xBD, "\xC2\x80"}, // U+0080, by its number
        {"AE12", "UFFFF", 21, 0xBB, "\xEF\xBF\xBF"},
    };
    std::vector<std::string> Lines;
    for (const auto& Key : Keys) {
        Lines.push_back(std::string(Key.Key) + " " + Key.Symbol);
    }
    const std::vector<std::string_view> Views(Lines.begin(), Lines.end());
    ASSERT_EQ(UseKeymapText(KeymapText("pc+us+inet(evdev)", Views), "test"), TLayoutStatus::Used);
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Symbol);
        EXPECT_EQ(LayoutVirtualKey(Key.KeyCode), Key.Code);
        EXPECT_EQ(KeyText(Key.Code), Key.Name);
    }
    EXPECT_EQ(ShortCutFromText("\xF0\x90\x90\xA8"), 0xBF); // the key's own lower case
}

TEST_F(KeyboardLayout, RefusesLayoutsTheDataDoesNotHold) {
    ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    for (const auto& [Layout, Variant] :
         {std::pair{"xx", ""}, {"de", "nosuch"}, {"../symbols/de", ""}, {"", ""}, {"de", "\""}}) {
        SCOPED_TRACE(std::string(Layout) + "(" + Variant + ")");
        EXPECT_EQ(UseLayoutNames(Layout, Variant), TLayoutStatus::Unknown);
    }
    EXPECT_EQ(UseKeymapText("xkb_keymap { nonsense", "the display"), TLayoutStatus::NotCompiled);
    // The layout in use stays.
    EXPECT_EQ(LayoutDescription(), "de");
    EXPECT_EQ(ShortCutFromText("#"), 0xBF);
    UseUsLayout();
    EXPECT_EQ(ShortCutFromText("#"), 0);
    EXPECT_EQ(ShortCutFromText("\\"), 0xDC);
}

// Keys of the main block that type nothing a name is made of (a keypad symbol, a space, a
// control character, two symbols at once), a digit or an ASCII letter in either case get no code
// of the layout's: the rest keep theirs.
TEST_F(KeyboardLayout, KeysTypingNoPunctuationGetNoCode) {
    const std::string Text =
        KeymapText("pc+us+inet(evdev)",
                   {"AC10 KP_Equal", "AC11 KP_Multiply", "TLDE space", "BKSL Delete", "AB08 0",
                    "AB09 9", "AB10 Tab", "AD11 A", "AD12 Z", "AE11 { minus, x }"});
    ASSERT_EQ(UseKeymapText(Text, "test"), TLayoutStatus::Used);
    for (const std::uint32_t KeyCode : {47u, 48u, 49u, 51u, 59u, 60u, 61u, 34u, 35u, 20u}) {
        EXPECT_EQ(LayoutVirtualKey(KeyCode), 0) << KeyCode;
    }
    EXPECT_EQ(LayoutVirtualKey(21), 0xBB);
    EXPECT_EQ(KeyText(0xBB), "=");
    EXPECT_EQ(LayoutVirtualKey(94), 0xE2);
}

// A code goes to one key only: of two keys typing "-" the first by place takes 0xBD and the
// other the code of its own place; a letter's code stays with the key that types the letter,
// and a key whose place code is so taken gets the first spare one.
TEST_F(KeyboardLayout, GivesEachCodeToOneKey) {
    const std::string Text =
        KeymapText("pc+us+inet(evdev)", {"AC11 minus", "AC10 f", "AC04 eacute"});
    ASSERT_EQ(UseKeymapText(Text, "test"), TLayoutStatus::Used);
    const struct {
        std::uint32_t KeyCode;
        std::uint8_t Code;
    } Keys[] = {{20, 0xBD}, {48, 0xDE}, {47, 0}, {41, 0xBA}, {21, 0xBB}};
    for (const auto& Key : Keys) {
        EXPECT_EQ(LayoutVirtualKey(Key.KeyCode), Key.Code) << Key.KeyCode;
    }
    EXPECT_EQ(KeyText(0xBD), "-");
    EXPECT_EQ(KeyText(0xDE), "-");
    EXPECT_EQ(KeyText(0xBA), "\u00C9");
    EXPECT_EQ(ShortCutFromText("\u00E9"), 0xBA);
    EXPECT_EQ(ShortCutFromText("F"), 0x46);
}

// With every code of the punctuation keys given by place, and the places of the letter keys
// that type Greek letters taken by the Latin letters typed elsewhere, those keys get the last
// spare codes in turn, named by their letters, and the keys past them none.
TEST_F(KeyboardLayout, HandsOutTheLastSpareCodesInTurn) {
    const std::string Text = KeymapText(
        "pc+us+inet(evdev)",
        {"AE11 U0430", "AE12 U0431", "AD11 U0432", "AD12 U0433", "AC10 U0434", "AC11 U0435",
         "TLDE U0436", "BKSL U0437", "AB08 U0438", "AB09 U0439", "AB10 U043A", "LSGT U043B",
         "AD01 f",     "AD02 g",     "AD03 h",     "AD04 j",     "AD05 k",     "AD06 l",
         "AD07 z",     "AD08 x",     "AD09 c",     "AD10 v",     "AC01 b",     "AC02 n",
         "AC03 m",     "AC04 U03B1", "AC05 U03B2", "AC06 U03B3", "AC07 U03B4", "AC08 U03B5",
         "AC09 U03B6", "AB01 U03B7", "AB02 U03B8", "AB03 U03B9", "AB04 U03BA", "AB05 U03BB",
         "AB06 U03BC", "AB07 U03BD"});
    ASSERT_EQ(UseKeymapText(Text, "test"), TLayoutStatus::Used);
    const struct {
        std::uint32_t KeyCode;
        std::uint8_t Code;
    } Keys[] = {{20, 0xBD}, {94, 0xE2}, {24, 0}, {41, 0xDF}, {42, 0xE1},
                {43, 0xE3}, {44, 0xE4}, {45, 0}, {58, 0}};
    for (const auto& Key : Keys) {
        EXPECT_EQ(LayoutVirtualKey(Key.KeyCode), Key.Code) << Key.KeyCode;
    }
    EXPECT_EQ(KeyText(0xE2), "\u041B");
    EXPECT_EQ(KeyText(0xDF), "\u0391");
    EXPECT_EQ(KeyText(0xE1), "\u0392");
    EXPECT_EQ(KeyText(0xE3), "\u0393");
    EXPECT_EQ(KeyText(0xE4), "\u0394");
    EXPECT_EQ(KeyText(0x46), "F"); // the letters' codes keep their names
}

// With no punctuation key typing anything, every spare code is free: the thirteen letter keys
// typing Greek letters, whose places are taken by the Latin letters the other thirteen type,
// get the spare codes from the first, one each in the order of their places.
TEST_F(KeyboardLayout, HandsOutTheSpareCodesInTheirOrder) {
    const std::string Text = KeymapTextWithoutPunctuation({
        "AD01 f",     "AD02 g",     "AD03 h",     "AD04 j",     "AD05 k",     "AD06 l",
        "AD07 z",     "AD08 x",     "AD09 c",     "AD10 v",     "AC01 b",     "AC02 n",
        "AC03 m",     "AC04 U03B1", "AC05 U03B2", "AC06 U03B3", "AC07 U03B4", "AC08 U03B5",
        "AC09 U03B6", "AB01 U03B7", "AB02 U03B8", "AB03 U03B9", "AB04 U03BA", "AB05 U03BB",
        "AB06 U03BC", "AB07 U03BD",
    });
    ASSERT_EQ(UseKeymapText(Text, "test"), TLayoutStatus::Used);
    const struct {
        std::uint32_t KeyCode;
        std::uint8_t Code;
        std::string_view Name;
    } Keys[] = {
        {41, 0xBA, "\u0391"}, {42, 0xBB, "\u0392"}, {43, 0xBC, "\u0393"}, {44, 0xBD, "\u0394"},
        {45, 0xBE, "\u0395"}, {46, 0xBF, "\u0396"}, {52, 0xC0, "\u0397"}, {53, 0xDB, "\u0398"},
        {54, 0xDC, "\u0399"}, {55, 0xDD, "\u039A"}, {56, 0xDE, "\u039B"}, {57, 0xDF, "\u039C"},
        {58, 0xE2, "\u039D"},
    };
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.KeyCode);
        EXPECT_EQ(LayoutVirtualKey(Key.KeyCode), Key.Code);
        EXPECT_EQ(KeyText(Key.Code), Key.Name);
    }
    for (const std::uint32_t KeyCode :
         {20u, 21u, 34u, 35u, 47u, 48u, 49u, 51u, 59u, 60u, 61u, 94u}) {
        EXPECT_EQ(LayoutVirtualKey(KeyCode), 0) << KeyCode;
    }
}

// A layout counts as Latin when half its 26 letter keys or more type ASCII letters unshifted:
// then a letter key typing another letter gets the code of its place ("F"); with one fewer,
// the letter keys are left to the Latin letters' codes, whatever they type with Shift.
TEST_F(KeyboardLayout, IsLatinWhenHalfTheLetterKeysTypeLatinLetters) {
    const std::initializer_list<std::string_view> Thirteen = {
        "AC04 U0430, F", "AC05 U0431, G", "AC06 U0432, H", "AC07 U0433, J", "AC08 U0434, K",
        "AC09 U0435, L", "AB01 U0436, Z", "AB02 U0437, X", "AB03 U0438, C", "AB04 U0439, V",
        "AB05 U043A, B", "AB06 U043B, N", "AB07 U043C, M"};
    ASSERT_EQ(UseKeymapText(KeymapText("pc+us+inet(evdev)", Thirteen), "13"), TLayoutStatus::Used);
    EXPECT_EQ(LayoutVirtualKey(41), 0x46);
    EXPECT_EQ(LayoutVirtualKey(58), 0x4D);
    EXPECT_EQ(LayoutVirtualKey(47), 0xBA);

    std::string Fourteen = KeymapText("pc+us+inet(evdev)", Thirteen);
    Fourteen.insert(Fourteen.rfind("};\n};"), "key <AC03> { [ U043D, D ] };\n");
    ASSERT_EQ(UseKeymapText(Fourteen, "12"), TLayoutStatus::Used);
    EXPECT_EQ(LayoutVirtualKey(41), 0);
    EXPECT_EQ(LayoutVirtualKey(58), 0);
    EXPECT_EQ(LayoutVirtualKey(47), 0xBA);
}

// Of a keymap with two layouts the first names the keys, and its name goes into the report.
// A dead key types nothing of its own: it is named by the character it puts down before a
// space, each of the thirteen a layout may hold.
TEST_F(KeyboardLayout, NamesEachDeadKeyByItsSpacingCharacter) {
    const std::pair<std::string_view, std::string_view> DeadKeys[] = {
        {"dead_grave", "`"},          {"dead_acute", "\u00B4"},
        {"dead_circumflex", "^"},     {"dead_tilde", "~"},
        {"dead_macron", "\u00AF"},    {"dead_breve", "\u02D8"},
        {"dead_abovedot", "\u02D9"},  {"dead_diaeresis", "\u00A8"},
        {"dead_abovering", "\u00B0"}, {"dead_doubleacute", "\u02DD"},
        {"dead_caron", "\u02C7"},     {"dead_cedilla", "\u00B8"},
        {"dead_ogonek", "\u02DB"},
    };
    for (const auto& [Symbol, Name] : DeadKeys) {
        SCOPED_TRACE(std::string(Symbol));
        // On the key of ";", whose place code no other key of the US layout wants.
        ASSERT_EQ(
            UseKeymapText(KeymapText("pc+us+inet(evdev)", {"AC10 " + std::string(Symbol)}), "test"),
            TLayoutStatus::Used);
        const std::uint8_t Code = LayoutVirtualKey(47);
        EXPECT_NE(Code, 0);
        EXPECT_EQ(KeyText(Code), Name);
    }
}

// A key of the main block whose character no Windows layout gives a code of its own takes the
// code of its place on the US keyboard: here each punctuation key at once, then alone, and each
// letter key alone (the layout stays Latin, and no other key types that letter).
TEST_F(KeyboardLayout, AKeyWhoseCharacterSaysNothingTakesItsUsPlace) {
    struct TPlace {
        std::string_view Key;
        std::string_view Symbol;
        std::uint32_t KeyCode;
        std::uint8_t Code;
        std::string_view Name;
    };
    constexpr TPlace Punctuation[] = {
        {"AE11", "section", 20, 0xBD, "\u00A7"},
        {"AE12", "paragraph", 21, 0xBB, "\u00B6"},
        {"AD11", "currency", 34, 0xDB, "\u00A4"},
        {"AD12", "sterling", 35, 0xDD, "\u00A3"},
        {"AC10", "yen", 47, 0xBA, "\u00A5"},
        {"AC11", "cent", 48, 0xDE, "\u00A2"},
        {"TLDE", "notsign", 49, 0xC0, "\u00AC"},
        {"BKSL", "brokenbar", 51, 0xDC, "\u00A6"},
        {"AB08", "questiondown", 59, 0xBC, "\u00BF"},
        {"AB09", "exclamdown", 60, 0xBE, "\u00A1"},
        {"AB10", "guillemotleft", 61, 0xBF, "\u00AB"},
        {"LSGT", "guillemotright", 94, 0xE2, "\u00BB"},
    };
    std::vector<std::string> Lines;
    for (const TPlace& Place : Punctuation) {
        Lines.push_back(std::string(Place.Key) + " " + std::string(Place.Symbol));
    }
    const std::vector<std::string_view> Views(Lines.begin(), Lines.end());
    ASSERT_EQ(UseKeymapText(KeymapText("pc+us+inet(evdev)", Views), "test"), TLayoutStatus::Used);
    for (const TPlace& Place : Punctuation) {
        SCOPED_TRACE(std::string(Place.Symbol));
        EXPECT_EQ(LayoutVirtualKey(Place.KeyCode), Place.Code);
        EXPECT_EQ(KeyText(Place.Code), Place.Name);
    }
    // Each alone, the other eleven typing nothing: every other code is free, so the key's own
    // place is all that gives it its code.
    for (const TPlace& Place : Punctuation) {
        SCOPED_TRACE(std::string(Place.Symbol) + " alone");
        const std::string Key = std::string(Place.Key) + " " + std::string(Place.Symbol);
        ASSERT_EQ(UseKeymapText(KeymapTextWithoutPunctuation({Key}), "test"), TLayoutStatus::Used);
        EXPECT_EQ(LayoutVirtualKey(Place.KeyCode), Place.Code);
        EXPECT_EQ(KeyText(Place.Code), Place.Name);
    }
    const std::pair<std::string_view, std::uint32_t> Letters[] = {
        {"AD01", 24}, {"AD02", 25}, {"AD03", 26}, {"AD04", 27}, {"AD05", 28}, {"AD06", 29},
        {"AD07", 30}, {"AD08", 31}, {"AD09", 32}, {"AD10", 33}, {"AC01", 38}, {"AC02", 39},
        {"AC03", 40}, {"AC04", 41}, {"AC05", 42}, {"AC06", 43}, {"AC07", 44}, {"AC08", 45},
        {"AC09", 46}, {"AB01", 52}, {"AB02", 53}, {"AB03", 54}, {"AB04", 55}, {"AB05", 56},
        {"AB06", 57}, {"AB07", 58},
    };
    constexpr std::string_view Qwerty = "QWERTYUIOPASDFGHJKLZXCVBNM";
    for (std::size_t I = 0; I < std::size(Letters); ++I) {
        const auto& [Key, KeyCode] = Letters[I];
        SCOPED_TRACE(std::string(Key));
        ASSERT_EQ(UseKeymapText(KeymapText("pc+us+inet(evdev)", {std::string(Key) + " copyright"}),
                                "test"),
                  TLayoutStatus::Used);
        EXPECT_EQ(LayoutVirtualKey(KeyCode), static_cast<std::uint8_t>(Qwerty[I]));
        // The letter keeps its name, which the fixed rules give.
        EXPECT_EQ(KeyText(static_cast<TShortCut>(Qwerty[I])), std::string(1, Qwerty[I]));
    }
}

TEST_F(KeyboardLayout, KeymapTextNamesKeysByItsFirstLayout) {
    ASSERT_EQ(UseKeymapText(KeymapText("pc+de+ru:2+inet(evdev)", {}), "the display"),
              TLayoutStatus::Used);
    EXPECT_EQ(LayoutDescription(), "the display (German)");
    EXPECT_EQ(LayoutVirtualKey(34), 0xBA);
    EXPECT_EQ(KeyText(0xBA), "\u00DC");
    ASSERT_EQ(UseKeymapText(KeymapText("pc+ru+de:2+inet(evdev)", {}), "the display"),
              TLayoutStatus::Used);
    EXPECT_EQ(LayoutDescription(), "the display (Russian)");
    EXPECT_EQ(LayoutVirtualKey(34), 0xDB);
    EXPECT_EQ(KeyText(0xDB), "\u0425");
}

// Key codes past the X11 range (a display server's evdev codes plus 8 can go beyond 255) are
// keys the layout does not decide.
TEST_F(KeyboardLayout, KeyCodesPastTheRangeAreNoLayoutsKeys) {
    ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    for (const std::uint32_t KeyCode : {256u, 257u, 300u, 0xFFFFFFFFu}) {
        EXPECT_EQ(LayoutVirtualKey(KeyCode), 0) << KeyCode;
    }
    EXPECT_EQ(LayoutVirtualKey(255), 0);
}

// A layout the keyboard data refuses says so by its status alone: nothing on the error output.
TEST_F(KeyboardLayout, RefusedKeymapsWriteNothing) {
    std::fflush(stderr);
    const int Saved = ::dup(2);
    std::FILE* Capture = std::tmpfile();
    ASSERT_NE(Capture, nullptr);
    ::dup2(::fileno(Capture), 2);
    const TLayoutStatus Nonsense = UseKeymapText("xkb_keymap { nonsense", "the display");
    const TLayoutStatus Unknown = UseKeymapText(KeymapText("pc+nosuch+inet(evdev)", {}), "x");
    std::fflush(stderr);
    ::dup2(Saved, 2);
    ::close(Saved);
    EXPECT_EQ(Nonsense, TLayoutStatus::NotCompiled);
    EXPECT_EQ(Unknown, TLayoutStatus::NotCompiled);
    EXPECT_EQ(std::ftell(Capture), 0);
    std::fclose(Capture);
}

// A model asked for by names tells its caller there was none, whatever the caller started
// its status at.
TEST_F(KeyboardLayout, ModelOfUnknownNamesSaysUnknown) {
    for (const auto& [Layout, Variant] : {std::pair{"xx", ""}, {"de", "nosuch"}}) {
        TLayoutStatus Status = TLayoutStatus::Used;
        const platform::TLayoutModel Model = platform::LayoutModelOfNames(Layout, Variant, Status);
        EXPECT_EQ(Status, TLayoutStatus::Unknown) << Layout;
        EXPECT_EQ(Model.CodeOfKey[34], 0);
    }
    TLayoutStatus Status = TLayoutStatus::Unknown;
    EXPECT_EQ(platform::LayoutModelOfNames("de", "", Status).CodeOfKey[34], 0xBA);
    EXPECT_EQ(Status, TLayoutStatus::Used);
}

// A layout of the user's own (in ~/.xkb) is found, and the system's layouts are still found
// in the folders after it.
TEST_F(KeyboardLayout, FindsLayoutsInEveryFolderOfTheData) {
    if (RunningOnValgrind()) {
        GTEST_SKIP()
            << "the keyboard library loses the names of files it looks for in more than one folder";
    }
    testing::TTempDir Home;
    std::filesystem::create_directories(Home.Path() / ".xkb" / "symbols");
    Home.Write(".xkb/symbols/mine", "default xkb_symbols \"basic\" {\n"
                                    "    include \"us(basic)\"\n"
                                    "    name[Group1] = \"Mine\";\n"
                                    "    key <AC10> { [ odiaeresis, Odiaeresis ] };\n"
                                    "};\n");
    // Names of up to 63 characters are looked up; longer ones are refused unread.
    const std::string Longest(63, 'm');
    const std::string TooLong(64, 'm');
    const std::string German = "default xkb_symbols \"basic\" { include \"de(basic)\" };\n";
    Home.Write(".xkb/symbols/" + Longest, German);
    Home.Write(".xkb/symbols/" + TooLong, German);
    const char* OldHome = std::getenv("HOME");
    const std::string SavedHome = OldHome ? OldHome : "";
    ::setenv("HOME", Home.Path().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    const TLayoutStatus Mine = UseLayoutNames("mine", "");
    const std::uint8_t MineCode = LayoutVirtualKey(47);
    const TLayoutStatus System = UseLayoutNames("de", "");
    const std::uint8_t GermanCode = LayoutVirtualKey(34);
    const TLayoutStatus LongestStatus = UseLayoutNames(Longest, "");
    const TLayoutStatus TooLongStatus = UseLayoutNames(TooLong, "");
    if (OldHome) {
        ::setenv("HOME", SavedHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    EXPECT_EQ(Mine, TLayoutStatus::Used);
    EXPECT_EQ(MineCode, 0xC0);
    EXPECT_EQ(System, TLayoutStatus::Used);
    EXPECT_EQ(GermanCode, 0xBA);
    EXPECT_EQ(LongestStatus, TLayoutStatus::Used);
    EXPECT_EQ(TooLongStatus, TLayoutStatus::Unknown);
}

// Loading layouts again and again holds no more memory than one load: each keymap (some
// 130 KB) and each context (some 2.5 KB) goes back when the model is made. The allocator keeps
// a little of what is freed, so the bounds leave room for that.
TEST_F(KeyboardLayout, LoadsGiveTheirKeymapsBack) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory of its own";
#endif
    if (RunningOnValgrind()) {
        GTEST_SKIP() << "the memory checker keeps its own account of the memory, and finds any "
                        "keymap not given back at the end";
    }
    const std::string Text = KeymapText("pc+de+inet(evdev)", {});
    for (int Load = 0; Load < 3; ++Load) {
        ASSERT_EQ(UseKeymapText(Text, "warm"), TLayoutStatus::Used);
        ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
        ASSERT_EQ(UseKeymapText("nonsense", "warm"), TLayoutStatus::NotCompiled);
    }
    const std::size_t Before = ::mallinfo2().uordblks;
    for (int Load = 0; Load < 10; ++Load) {
        ASSERT_EQ(UseKeymapText(Text, "again"), TLayoutStatus::Used);
        ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    }
    const std::size_t AfterKeymaps = ::mallinfo2().uordblks;
    EXPECT_LT(AfterKeymaps, Before + 512 * 1024) << Before << " bytes before, " << AfterKeymaps;
    for (int Load = 0; Load < 2000; ++Load) {
        ASSERT_EQ(UseKeymapText("nonsense", "again"), TLayoutStatus::NotCompiled);
    }
    const std::size_t AfterContexts = ::mallinfo2().uordblks;
    EXPECT_LT(AfterContexts, AfterKeymaps + 1024 * 1024)
        << AfterKeymaps << " bytes before, " << AfterContexts << " after";
}

} // namespace
} // namespace keymap
