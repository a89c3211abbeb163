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
