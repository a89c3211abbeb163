// Key names and codes by the keyboard layout, compiled from the system's keyboard data: no
// display needed.

#include "keymap/KeyboardLayout.h"
#include "keymap/ShortCut.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace keymap {
namespace {

// Each test starts and ends on the US names.
class KeyboardLayout : public testing::Test {
protected:
    void SetUp() override { UseUsLayout(); }
    void TearDown() override { UseUsLayout(); }
};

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
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(Case.A)) + " and " +
                     testing::PrintToString(std::string(Case.B)));
        EXPECT_EQ(SameKeyName(Case.A, Case.B), Case.Same);
        EXPECT_EQ(SameKeyName(Case.B, Case.A), Case.Same);
    }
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
    };
    std::string Symbols;
    for (const auto& Key : Keys) {
        Symbols += std::string("key <") + Key.Key + "> { [ " + Key.Symbol + " ] };\n";
    }
    const std::string Text = "xkb_keymap {\n"
                             "xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                             "xkb_types { include \"complete\" };\n"
                             "xkb_compat { include \"complete\" };\n"
                             "xkb_symbols { include \"pc+us+inet(evdev)\"\n" +
                             Symbols + "};\n};\n";
    ASSERT_EQ(UseKeymapText(Text, "test"), TLayoutStatus::Used);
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

} // namespace
} // namespace keymap
