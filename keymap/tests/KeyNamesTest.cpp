#include "keymap/KeyNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace keymap {
namespace {

TEST(KeyNames, AreDistinctCapitalVirtualKeyNames) {
    std::set<std::string_view> Seen;
    for (const std::string_view Name : KeyNames) {
        SCOPED_TRACE(std::string(Name));
        EXPECT_TRUE(Name.starts_with("VK_"));
        EXPECT_EQ(Name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
        EXPECT_TRUE(Seen.insert(Name).second) << "duplicate";
    }
    EXPECT_EQ(Seen.size(), KeyNameCount);
}

TEST(KeyCodes, FitOneByteAndShareOnlyTheTwoKnownPairs) {
    std::multiset<std::uint16_t> Codes(KeyCodes.begin(), KeyCodes.end());
    for (const std::uint16_t Code : KeyCodes) {
        EXPECT_GT(Code, 0);
        EXPECT_LE(Code, 0xFE);
        EXPECT_EQ(Codes.count(Code), (Code == 0x15 || Code == 0x19) ? 2u : 1u)
            << "code 0x" << std::hex << Code;
    }
}

TEST(KeyNames, PairWithTheirCodes) {
    const auto CodeOf = [](std::string_view Name) -> int {
        for (std::size_t I = 0; I < KeyNameCount; ++I) {
            if (KeyNames[I] == Name) {
                return KeyCodes[I];
            }
        }
        return -1;
    };
    const std::pair<std::string_view, int> Cases[] = {
        {"VK_LBUTTON", 0x01}, {"VK_KANA", 0x15},    {"VK_HANGUL", 0x15},     {"VK_HANJA", 0x19},
        {"VK_KANJI", 0x19},   {"VK_RETURN", 0x0D},  {"VK_ESCAPE", 0x1B},     {"VK_UP", 0x26},
        {"VK_NUMPAD0", 0x60}, {"VK_NUMPAD5", 0x65}, {"VK_NUMPAD9", 0x69},    {"VK_DIVIDE", 0x6F},
        {"VK_F1", 0x70},      {"VK_F24", 0x87},     {"VK_SHIFT", 0x10},      {"VK_CONTROL", 0x11},
        {"VK_MENU", 0x12},    {"VK_RMENU", 0xA5},   {"VK_PROCESSKEY", 0xE5}, {"VK_OEM_CLEAR", 0xFE},
    };
    for (const auto& [Name, Code] : Cases) {
        EXPECT_EQ(CodeOf(Name), Code) << Name;
    }
    EXPECT_EQ(KeyNames[23], "VK_ESCAPE");
    EXPECT_EQ(KeyNames[0], "VK_LBUTTON");
    EXPECT_EQ(KeyNames[100], "VK_OEM_CLEAR");
}

} // namespace
} // namespace keymap
