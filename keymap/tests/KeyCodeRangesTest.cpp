// Key texts at the edges of the code ranges that have fixed texts (digits, letters, the pad's
// digits, function keys). The codes just outside a range may have a name from the system's
// layout, but never the text the range would give them.

#include "keymap/ShortCut.h"

#include <gtest/gtest.h>

#include <string_view>

namespace keymap {
namespace {

TEST(KeyText, NamesEachRangeOfCodesToItsEdges) {
    struct TCase {
        TShortCut Code;
        std::string_view Text;
    };
    const TCase Inside[] = {
        {0x08, "BkSp"},      {0x30, "0"},
        {0x39, "9"},         {0x41, "A"},
        {0x5A, "Z"},         {0x60, "0"},
        {0x65, "5"},         {0x69, "9"},
        {0x70, "F1"},        {0x78, "F9"},
        {0x79, "F10"},       {0x87, "F24"},
        {0x2060, "Shift+0"}, {0x6069, "Shift+Ctrl+9"},
    };
    for (const auto& Case : Inside) {
        SCOPED_TRACE(Case.Code);
        EXPECT_EQ(KeyText(Case.Code), Case.Text);
    }
    // What each range would call the code beside it.
    const TCase Outside[] = {
        {0x2F, "/"}, {0x3A, ":"}, {0x40, "@"},  {0x5B, "["},
        {0x5F, "/"}, {0x6A, ":"}, {0x6F, "F0"}, {0x88, "F25"},
    };
    for (const auto& Case : Outside) {
        SCOPED_TRACE(Case.Code);
        EXPECT_NE(KeyText(Case.Code), Case.Text);
    }
}

TEST(ShortCutFromText, ReadsNoCharacterJustOutsideTheNamedRanges) {
    struct TCase {
        std::string_view Text;
        TShortCut Code;
    };
    const TCase Cases[] = {
        {"0", 0x30}, {"9", 0x39}, {":", 0},     {"@", 0},      {"A", 0x41},   {"z", 0x5A},
        {"\xF0", 0}, {"\xF9", 0}, {"F9", 0x78}, {"F10", 0x79}, {"F24", 0x87}, {"Alt+F1", 0x8070},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ShortCutFromText(Case.Text), Case.Code);
    }
}

} // namespace
} // namespace keymap
