// Names compared and keyed as the system compares them, ignoring case under the user's
// locale: names past the length the system is handed at once compare piece by piece, and a
// piece never ends inside a double-byte letter of the ANSI code page.

#include "Platform.h"
#include "keymap/KeyboardLayout.h"
#include "keymap/ProfileFile.h"
#include "keymap/ShortCut.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace keymap {
namespace {

struct TPair {
    const char* Name;
    std::string A;
    std::string B;
    bool Same;
};

void ExpectCompared(const TPair& Pair) {
    SCOPED_TRACE(Pair.Name);
    EXPECT_EQ(SameKeyName(Pair.A, Pair.B), Pair.Same);
    EXPECT_EQ(SameProfileName(Pair.A, Pair.B), Pair.Same);
    EXPECT_EQ(ProfileNameKey(Pair.A) == ProfileNameKey(Pair.B), Pair.Same);
}

const std::string Long(70000, 'k');
const std::string LongUpper(70000, 'K');

std::string Repeated(std::string_view Text, int Times) {
    std::string Out;
    for (int I = 0; I < Times; ++I) {
        Out += Text;
    }
    return Out;
}

TEST(Win32TextCompare, LongNamesCompareAsWholeNames) {
    const TPair Pairs[] = {
        {"case", "a" + Long, "A" + LongUpper, true},
        {"first letter", "a" + Long, "b" + Long, false},
        {"last letter", Long + "a", Long + "b", false},
        {"one longer", Long, Long + "k", false},
        {"a piece's length and one more", std::string(65536, 'k'), std::string(65537, 'k'), false},
    };
    for (const TPair& Pair : Pairs) {
        ExpectCompared(Pair);
    }
}

// A soft hyphen, which the comparison of the Western code page 1252 passes over: within a
// piece the names are one; alone in a piece past the others it tells them apart, in the
// comparison and the keys alike.
TEST(Win32TextCompare, APassedOverCharacterCountsOnlyWithinAPiece) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not the Western 1252";
    }
    const TPair Pairs[] = {
        {"a piece's length with a soft hyphen", std::string(65535, 'k') + "\xAD",
         std::string(65535, 'k'), true},
        {"a soft hyphen past a piece", std::string(65536, 'k') + "\xAD", std::string(65536, 'k'),
         false},
        {"a piece, and a soft hyphen past it", std::string(65536, 'k'),
         std::string(65536, 'k') + "\xAD", false},
        {"a soft hyphen past two pieces", std::string(131072, 'k') + "\xAD",
         std::string(131072, 'k'), false},
    };
    for (const TPair& Pair : Pairs) {
        ExpectCompared(Pair);
    }
}

// A shortcut's key is named as the locale compares: a soft hyphen inside a name the system
// does not give (the rules' own names) passes over as it does for any other name.
TEST(Win32TextCompare, ShortcutTextNamesItsKeyAsTheLocaleCompares) {
    if (GetACP() != 1252) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not the Western 1252";
    }
    const std::pair<const char*, TShortCut> Cases[] = {
        {"Bk\xADSp", 0x08},
        {"Ctrl+Pg\xADUp", 0x4021},
        {"pgup\xAD", 0x21},
        {"Bk\xADSq", 0},
    };
    for (const auto& [Text, ShortCut] : Cases) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(ShortCutFromText(Text), ShortCut);
    }
}

// Long names that differ hash apart: each piece's key goes into the hash, not only their number.
TEST(Win32TextCompare, LongNamesThatDifferHashApart) {
    const THashKey Key{0x0123456789ABCDEF, 0xFEDCBA9876543210};
    std::set<std::uint64_t> Hashes;
    for (char First = 'a'; First <= 'z'; ++First) {
        Hashes.insert(platform::CaseHash(First + Long, Key));
    }
    EXPECT_EQ(Hashes.size(), 26u);
    EXPECT_EQ(platform::CaseHash("a" + Long, Key), platform::CaseHash("A" + LongUpper, Key));
}

// Run with a Japanese locale (keymap-tests-double-byte), where the ANSI code page is 932.
TEST(Win32TextCompare, DoubleByteLettersAcrossAPieceCompareWhole) {
    if (GetACP() != 932) {
        GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not the double-byte 932";
    }
    // A full-width A and a full-width a (two bytes each in code page 932) over the 65536th
    // byte, and a first letter that differs.
    const std::string Before(65535, 'k');
    const TPair Pairs[] = {
        {"across", Before + "\x82\x60" + "x", std::string(65535, 'K') + "\x82\x81" + "X", true},
        {"across, other letters", Before + "\x82\x60" + "x", Before + "\x82\x61" + "x", false},
        {"first letter", "a" + Long + "\x82\x60", "b" + Long + "\x82\x60", false},
        {"case", "a" + Long + "\x82\x60", "A" + LongUpper + "\x82\x81", true},
        // Full-width b, whose second byte could also begin a letter, against full-width B:
        // cut at the same letter, whichever bytes follow a first one.
        {"second bytes that could lead", Repeated("\x82\x82", 40000), Repeated("\x82\x61", 40000),
         true},
    };
    for (const TPair& Pair : Pairs) {
        ExpectCompared(Pair);
    }
}

// The names come from the user's own layout: none can be chosen, by name or by a keymap's
// text, and no key code has a virtual key of a layout's own.
TEST(Win32KeyboardLayout, NoneCanBeChosen) {
    EXPECT_FALSE(LayoutsSelectable());
    EXPECT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Unsupported);
    EXPECT_EQ(UseKeymapText("xkb_keymap {};", "the display"), TLayoutStatus::Unsupported);
    EXPECT_EQ(LayoutDescription(), "the user's keyboard layout");
    for (const std::uint32_t KeyCode : {20u, 47u, 51u}) {
        EXPECT_EQ(LayoutVirtualKey(KeyCode), 0) << KeyCode;
    }
}

} // namespace
} // namespace keymap
