/*
 * Pins down the conversions between a key chord and its 16-bit shortcut value, in which the low
 * byte is the key code and the top three bits are the modifiers: 0x2000 Shift, 0x4000 Ctrl, 0x8000
 * Alt. ShortCutFromText parses a chord's text, ShortCutFromKey builds the value from a key code
 * and a shift state, and KeyText turns a value back into text. Fixed tables check each direction,
 * then loops over the one-byte codes feed KeyText's output back to ShortCutFromText. Zero stands
 * for "no shortcut" and empty text for "no name".
 */
#include "keymap/ShortCut.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace keymap {
namespace {

struct TTextCase {
    std::string_view Text;
    TShortCut Expected;
};

// Checks are EXPECT, so one wrong row does not hide the rows after it. The trace names the text,
// since failures from all callers are reported at the same line here.
void ExpectFromText(const std::vector<TTextCase>& Cases) {
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << Case.Text << "\"");
        EXPECT_EQ(ShortCutFromText(Case.Text), Case.Expected);
    }
}

// Modifiers may come in either order and "^" means the same as "Ctrl+". A repeated one sets its
// bit once: "^^U" is 0x4000 | 0x55 = 0x4055, whereas adding 0x4000 twice would give 0x8055, which
// is Alt+U.
TEST(ShortCutFromText, ReadsModifiersAndKeys) {
    ExpectFromText({
        {"Ctrl+U", 0x4055},
        {"^U", 0x4055},
        {"Shift+Ctrl+A", 0x6041},
        {"Ctrl+Shift+A", 0x6041},
        {"Alt+Ctrl+Shift+Del", 0xE02E},
        {"Shift+Up", 0x2026},
        {"Alt+F4", 0x8073},
        {"^^U", 0x4055},
        {"Ctrl+^U", 0x4055},
        {"Shift+Shift+U", 0x2055},
    });
}

// Function keys run without a gap from 0x70, so F24 is 0x70 + 23 = 0x87.
TEST(ShortCutFromText, ReadsEveryFixedKeyText) {
    ExpectFromText({
        {"BkSp", 0x08}, {"Tab", 0x09},   {"Enter", 0x0D}, {"Esc", 0x1B},  {"Space", 0x20},
        {"PgUp", 0x21}, {"PgDn", 0x22},  {"End", 0x23},   {"Home", 0x24}, {"Left", 0x25},
        {"Up", 0x26},   {"Right", 0x27}, {"Down", 0x28},  {"Ins", 0x2D},  {"Del", 0x2E},
        {"0", 0x30},    {"9", 0x39},     {"A", 0x41},     {"Z", 0x5A},    {"F1", 0x70},
        {"F12", 0x7B},  {"F24", 0x87},
    });
}

// A capital letter does not imply Shift: "A" and "a" both read as 0x41.
TEST(ShortCutFromText, IgnoresLetterCase) {
    ExpectFromText({
        {"ctrl+u", 0x4055},
        {"CTRL+U", 0x4055},
        {"sHiFt+aLt+esc", 0xA01B},
        {"f12", 0x7B},
        {"pgdn", 0x22},
        {"ctrl+z", 0x405A},
    });
    // every letter
    ExpectFromText({{"a", 0x41}, {"b", 0x42}, {"c", 0x43}, {"d", 0x44}, {"e", 0x45}, {"f", 0x46},
                    {"g", 0x47}, {"h", 0x48}, {"i", 0x49}, {"j", 0x4A}, {"k", 0x4B}, {"l", 0x4C},
                    {"m", 0x4D}, {"n", 0x4E}, {"o", 0x4F}, {"p", 0x50}, {"q", 0x51}, {"r", 0x52},
                    {"s", 0x53}, {"t", 0x54}, {"u", 0x55}, {"v", 0x56}, {"w", 0x57}, {"x", 0x58},
                    {"y", 0x59}, {"z", 0x5A}});
}

// KeyText gives 0x35 and 0x65 the same text "5", so the parser has to settle on one of them, and
// it is the lower, main-row code.
TEST(ShortCutFromText, DigitsReadAsTheMainRowNeverThePad) {
    ExpectFromText({{"5", 0x35}, {"0", 0x30}, {"Ctrl+9", 0x4039}});
}

// A failed parse gives plain 0 and drops the modifiers already read: "Ctrl+" is 0, not 0x4000.
TEST(ShortCutFromText, RejectsWhatNamesNoKey) {
    ExpectFromText({
        // incomplete
        {"", 0},
        {"Ctrl+", 0},
        {"Shift+Alt+", 0},
        {"^", 0},
        // spaces are part of the text
        {" Esc", 0},
        {"Esc ", 0},
        {"Ctrl + U", 0},
        {"Ctrl+ U", 0},
        // wrong order and unknown modifiers
        {"U+Ctrl", 0},
        {"Control+U", 0},
        {"Ctl+U", 0},
        {"Ctrl-U", 0},
        {"Win+U", 0},
        // unknown keys and garbage
        {"F0", 0},
        {"F25", 0},
        {"Escape", 0},
        {"UU", 0},
        {"VK_UP", 0},
        {"\xE9", 0},
    });
}

TEST(ShortCutFromKey, AddsModifierBitsToTheKeyCode) {
    struct TKeyCase {
        // Wider than a byte so that the table can hold codes past 0xFF. These must be refused, not
        // masked: 0x1FF with Ctrl cut to its low byte would pass for 0x40FF.
        std::uint16_t Key;
        TShiftState Shift;
        TShortCut Expected;
    };
    const TKeyCase Cases[] = {
        {0x55, {}, 0x55},
        {0x26, TShiftFlag::Shift, 0x2026},
        {0x55, TShiftFlag::Ctrl, 0x4055},
        {0x73, TShiftFlag::Alt, 0x8073},
        {0x2E, TShiftFlag::Shift | TShiftFlag::Ctrl | TShiftFlag::Alt, 0xE02E},
        {0x11, TShiftFlag::Ctrl, 0x4011},
        // mouse buttons and double click are ignored
        {0x41, TShiftFlag::Left | TShiftFlag::Right | TShiftFlag::Middle | TShiftFlag::Double,
         0x41},
        {0x41, TShiftFlag::Ctrl | TShiftFlag::Left, 0x4041},
        // a key code beyond one byte gives no shortcut, whatever is held
        {0x100, {}, 0},
        {0x1FF, TShiftFlag::Ctrl, 0},
        {0xFF00, TShiftFlag::Shift, 0},
        {0xFF, {}, 0xFF},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "key 0x" << std::hex << Case.Key);
        EXPECT_EQ(ShortCutFromKey(Case.Key, Case.Shift), Case.Expected);
    }
}

// Any flag makes a state non-empty, the ones the conversions ignore too; a caller asks it
// before telling a bare key from a chord.
TEST(ShiftState, IsEmptyUntilAnyFlagIsIn) {
    EXPECT_TRUE(TShiftState{}.Empty());
    // Listed by hand, so a flag added to the type needs adding here to be covered.
    const TShiftFlag Flags[] = {TShiftFlag::Shift, TShiftFlag::Alt,   TShiftFlag::Ctrl,
                                TShiftFlag::Left,  TShiftFlag::Right, TShiftFlag::Middle,
                                TShiftFlag::Double};
    for (const TShiftFlag Flag : Flags) {
        SCOPED_TRACE(testing::Message() << "flag " << static_cast<int>(Flag));
        EXPECT_FALSE(TShiftState{Flag}.Empty());
    }
    // Joining two flags with | gives a state, which must not be empty either.
    EXPECT_FALSE((TShiftFlag::Alt | TShiftFlag::Double).Empty());
}

// Text is written as Shift, Ctrl, Alt, whatever order the parser would accept. A key without a
// name makes the whole text empty, so 0xE007 gives "" and not a dangling "Shift+Ctrl+Alt+".
TEST(KeyText, NamesModifiersInTheirFixedOrder) {
    const std::pair<TShortCut, std::string_view> Cases[] = {
        {0xE02E, "Shift+Ctrl+Alt+Del"},
        {0x4055, "Ctrl+U"},
        {0x6041, "Shift+Ctrl+A"},
        {0x801B, "Alt+Esc"},
        {0x0108, "BkSp"}, // bits 8 to 12 are ignored
        {0x65, "5"},      // the pad digits share the main row's texts
        {0x7B, "F12"},
        {0x87, "F24"},
        // no name, with or without modifiers
        {0x00, ""},
        {0x07, ""},
        {0xE007, ""},
        {0x88, ""},
        {0x60FF, ""},
    };
    for (const auto& [Value, Expected] : Cases) {
        SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << Value);
        EXPECT_EQ(KeyText(Value), Expected);
    }
}

// The fixed texts, each range at both ends: the keypad digits take the main row's.
TEST(KeyText, NamesEveryFixedKey) {
    // 0x79 is the first function key with a two-digit number: 0x70 + 9 is F10.
    const std::pair<TShortCut, std::string_view> Cases[] = {
        {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"},
        {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"}, {0x25, "Left"},
        {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},  {0x2E, "Del"},
        {0x30, "0"},    {0x39, "9"},     {0x41, "A"},     {0x5A, "Z"},    {0x60, "0"},
        {0x61, "1"},    {0x69, "9"},     {0x70, "F1"},    {0x79, "F10"},  {0x87, "F24"}};
    for (const auto& [Value, Expected] : Cases) {
        SCOPED_TRACE(testing::Message() << "value 0x" << std::hex << Value);
        EXPECT_EQ(KeyText(Value), Expected);
    }
}

// The round trip is compared by text, not by value, because several codes may share a name. For
// example 0x4065 gives "Ctrl+5", which reads back as 0x4035, and that again gives "Ctrl+5".
TEST(KeyText, EveryNamedValueReadsBackAsAKeyOfTheSameText) {
    // Text is searched from Backspace (8) up; the system may name codes below it too.
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        for (const TShortCut Modifiers : {0x0000, 0x2000, 0x4000, 0x8000, 0xE000}) {
            const auto Value = static_cast<TShortCut>(Code | Modifiers);
            const std::string Text = KeyText(Value);
            // Codes without a name have nothing to read back.
            if (Text.empty()) {
                continue;
            }
            SCOPED_TRACE(Text);
            const TShortCut Read = ShortCutFromText(Text);
            EXPECT_NE(Read, 0);
            EXPECT_EQ(KeyText(Read), Text);
            // Only the key byte may change on the way; the modifier bits have to survive exactly.
            EXPECT_EQ(Read & 0xE000, Modifiers);
        }
    }
}

// A code below 8 that does have a name must either fail to parse or, if another key shares its
// text, read as that higher code.
TEST(ShortCutFromText, NeverProducesTheCodesBelowBackspace) {
    for (unsigned Code = 0; Code <= 0xFF; ++Code) {
        const std::string Text = KeyText(static_cast<TShortCut>(Code));
        if (!Text.empty()) {
            const TShortCut Read = ShortCutFromText(Text);
            // The mask leaves the key byte alone, so modifier bits cannot make a low code look
            // large enough.
            EXPECT_TRUE(Read == 0 || (Read & 0xFF) >= 0x08) << Text;
        }
    }
}

} // namespace
} // namespace keymap
