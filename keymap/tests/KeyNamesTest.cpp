/*
 * Checks the table of virtual-key names and codes, and the look-up by name over it. KeyNames and
 * KeyCodes run in parallel: one index gives a name and its code. The first two tests check rules
 * that hold for the table as a whole, the third compares it row by row with a written-out copy,
 * and the last expects indexes that follow from that order. Adding or moving a row therefore means
 * changing the copy, its count and those indexes together.
 */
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
        // Only lower-case letters are refused, so digits and underscores pass, as in VK_F10 or
        // VK_OEM_CLEAR.
        EXPECT_EQ(Name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos);
        EXPECT_TRUE(Seen.insert(Name).second) << "duplicate";
    }
    // Ties the constant to the table: a repeated name would leave the set smaller than the count.
    EXPECT_EQ(Seen.size(), KeyNameCount);
}

// VK_KANA and VK_HANGUL share 0x15, VK_HANJA and VK_KANJI share 0x19; so the 101 names have 99
// different codes. A multiset keeps the repeats, which lets count tell a pair from a single code.
TEST(KeyCodes, FitOneByteAndShareOnlyTheTwoKnownPairs) {
    std::multiset<std::uint16_t> Codes(KeyCodes.begin(), KeyCodes.end());
    for (const std::uint16_t Code : KeyCodes) {
        EXPECT_GT(Code, 0);
        EXPECT_LE(Code, 0xFE);
        EXPECT_EQ(Codes.count(Code), (Code == 0x15 || Code == 0x19) ? 2u : 1u)
            << "code 0x" << std::hex << Code;
    }
}

// The whole table, transcribed: index, name and code, in the order look-ups take them.
TEST(KeyNames, AreTheTableInItsOrder) {
    struct TRow {
        std::string_view Name;
        std::uint16_t Code;
    };
    // The order is not wholly by code: VK_ESCAPE (0x1B) comes after VK_MODECHANGE (0x1F), so
    // sorting the rows would shift indexes.
    const TRow Rows[] = {
        {"VK_LBUTTON", 0x01},  {"VK_RBUTTON", 0x02},    {"VK_CANCEL", 0x03},
        {"VK_MBUTTON", 0x04},  {"VK_BACK", 0x08},       {"VK_TAB", 0x09},
        {"VK_CLEAR", 0x0C},    {"VK_RETURN", 0x0D},     {"VK_SHIFT", 0x10},
        {"VK_CONTROL", 0x11},  {"VK_MENU", 0x12},       {"VK_PAUSE", 0x13},
        {"VK_CAPITAL", 0x14},  {"VK_KANA", 0x15},       {"VK_HANGUL", 0x15},
        {"VK_JUNJA", 0x17},    {"VK_FINAL", 0x18},      {"VK_HANJA", 0x19},
        {"VK_KANJI", 0x19},    {"VK_CONVERT", 0x1C},    {"VK_NONCONVERT", 0x1D},
        {"VK_ACCEPT", 0x1E},   {"VK_MODECHANGE", 0x1F}, {"VK_ESCAPE", 0x1B},
        {"VK_SPACE", 0x20},    {"VK_PRIOR", 0x21},      {"VK_NEXT", 0x22},
        {"VK_END", 0x23},      {"VK_HOME", 0x24},       {"VK_LEFT", 0x25},
        {"VK_UP", 0x26},       {"VK_RIGHT", 0x27},      {"VK_DOWN", 0x28},
        {"VK_SELECT", 0x29},   {"VK_PRINT", 0x2A},      {"VK_EXECUTE", 0x2B},
        {"VK_SNAPSHOT", 0x2C}, {"VK_INSERT", 0x2D},     {"VK_DELETE", 0x2E},
        {"VK_HELP", 0x2F},     {"VK_LWIN", 0x5B},       {"VK_RWIN", 0x5C},
        {"VK_APPS", 0x5D},     {"VK_NUMPAD0", 0x60},    {"VK_NUMPAD1", 0x61},
        {"VK_NUMPAD2", 0x62},  {"VK_NUMPAD3", 0x63},    {"VK_NUMPAD4", 0x64},
        {"VK_NUMPAD5", 0x65},  {"VK_NUMPAD6", 0x66},    {"VK_NUMPAD7", 0x67},
        {"VK_NUMPAD8", 0x68},  {"VK_NUMPAD9", 0x69},    {"VK_MULTIPLY", 0x6A},
        {"VK_ADD", 0x6B},      {"VK_SEPARATOR", 0x6C},  {"VK_SUBTRACT", 0x6D},
        {"VK_DECIMAL", 0x6E},  {"VK_DIVIDE", 0x6F},     {"VK_F1", 0x70},
        {"VK_F2", 0x71},       {"VK_F3", 0x72},         {"VK_F4", 0x73},
        {"VK_F5", 0x74},       {"VK_F6", 0x75},         {"VK_F7", 0x76},
        {"VK_F8", 0x77},       {"VK_F9", 0x78},         {"VK_F10", 0x79},
        {"VK_F11", 0x7A},      {"VK_F12", 0x7B},        {"VK_F13", 0x7C},
        {"VK_F14", 0x7D},      {"VK_F15", 0x7E},        {"VK_F16", 0x7F},
        {"VK_F17", 0x80},      {"VK_F18", 0x81},        {"VK_F19", 0x82},
        {"VK_F20", 0x83},      {"VK_F21", 0x84},        {"VK_F22", 0x85},
        {"VK_F23", 0x86},      {"VK_F24", 0x87},        {"VK_NUMLOCK", 0x90},
        {"VK_SCROLL", 0x91},   {"VK_LSHIFT", 0xA0},     {"VK_RSHIFT", 0xA1},
        {"VK_LCONTROL", 0xA2}, {"VK_RCONTROL", 0xA3},   {"VK_LMENU", 0xA4},
        {"VK_RMENU", 0xA5},    {"VK_PROCESSKEY", 0xE5}, {"VK_ATTN", 0xF6},
        {"VK_CRSEL", 0xF7},    {"VK_EXSEL", 0xF8},      {"VK_EREOF", 0xF9},
        {"VK_PLAY", 0xFA},     {"VK_ZOOM", 0xFB},       {"VK_NONAME", 0xFC},
        {"VK_PA1", 0xFD},      {"VK_OEM_CLEAR", 0xFE},
    };
    ASSERT_EQ(std::size(Rows), 101u);
    // ASSERT ends the test here, since the loop would index past the end of a shorter KeyNames.
    ASSERT_EQ(KeyNames.size(), 101u);
    for (std::size_t I = 0; I < std::size(Rows); ++I) {
        SCOPED_TRACE("index " + std::to_string(I));
        EXPECT_EQ(KeyNames[I], Rows[I].Name);
        EXPECT_EQ(KeyCodes[I], Rows[I].Code);
    }
}

TEST(KeyNameIndex, FindsTheFirstNameIgnoringCase) {
    EXPECT_EQ(KeyNameIndex("VK_ESCAPE"), 23u);
    EXPECT_EQ(KeyNameIndex("vk_Escape"), 23u);
    // A name that shares its code keeps its own index: VK_HANGUL is 14, right after VK_KANA at 13.
    EXPECT_EQ(KeyNameIndex("VK_HANGUL"), 14u);
    EXPECT_EQ(KeyNameIndex("VK_OEM_CLEAR"), 100u);
    // The whole text must match: a trailing space is not trimmed, a bare prefix finds nothing, and
    // a miss is nullopt because 0 is the index of VK_LBUTTON.
    EXPECT_EQ(KeyNameIndex("VK_ESCAPE "), std::nullopt);
    EXPECT_EQ(KeyNameIndex("VK_"), std::nullopt);
    EXPECT_EQ(KeyNameIndex(""), std::nullopt);
}

} // namespace
} // namespace keymap
