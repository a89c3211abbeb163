// Names chosen to share one slot of the name indexes under one process's hash key, as someone
// who knew that key could choose them, loaded by a process of another key: judged by the
// probes a look-up of every name takes, never by a time.

#include "KeyedHash.h"
#include "NameIndex.h"
#include "Platform.h"
#include "ProfileSectionImpl.h"
#include "StringListImpl.h"
#include "keymap/KeyStringList.h"
#include "keymap/ProfileSection.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {
namespace {

struct TListAccess : TStringList {
    static const TNameIndex& NamesOf(const TStringList& List) {
        return ImplOf(const_cast<TStringList&>(List)).Names;
    }
};

constexpr THashKey ChosenAgainst{0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL};
constexpr std::size_t Names = 1200;

// A map of Names entries whose names' hashes under Key agree in their low ten bits: every one
// in the same first slot of a table of up to 1,024 slots, and in one of two of 2,048.
std::string Flood(const THashKey& Key) {
    std::string Text = "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";
    char Name[16];
    for (std::size_t Found = 0, Tried = 0; Found < Names; ++Tried) {
        std::snprintf(Name, sizeof Name, "N%07zx", Tried);
        if ((platform::CaseHash(Name, Key) & 0x3FF) == 0) {
            Text += std::string(Name) + "=F" + std::to_string(Found % 12 + 1) + "\n";
            ++Found;
        }
    }
    return Text;
}

struct TProbes {
    std::size_t Section = 0; // the section's index of its names
    std::size_t Values = 0;  // the key map's index of its values
};

TProbes LoadUnderTheProcessKey(const std::string& File) {
    TProfileSection Section;
    EXPECT_EQ(ReadProfileSection(File, "KeyboardMap", Section).Status, TProfileFileStatus::Read);
    TKeyStringList Map;
    Map.LoadSection(Section);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055);
    EXPECT_EQ(Map.ShortCutOf("Close"), 0x1B);
    return {TProfileSectionAccess::ImplOf(Section)->Names.ProbesToFindAll(),
            TListAccess::NamesOf(Map.SectionValues()).ProbesToFindAll()};
}

TEST(NameFlood, NamesChosenUnderAnotherKeyScatter) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("flood.ini", Flood(ChosenAgainst));
    const std::size_t Indexed = Names + 2;

    // This process's own key, which the names were not chosen against: about one probe a
    // name, as for any names.
    const TProbes Own = LoadUnderTheProcessKey(File);
    EXPECT_LT(Own.Section, Indexed * 3);
    EXPECT_LT(Own.Values, Indexed * 3);

    // The fixture floods the key it was made for: hundreds of probes a name.
    const THashKey Saved = ProcessHashKey();
    ProcessHashKey() = ChosenAgainst;
    const TProbes Chosen = LoadUnderTheProcessKey(File);
    ProcessHashKey() = Saved;
    std::printf("probes to find %zu names: %zu and %zu under another key, %zu and %zu under the "
                "key they were chosen against\n",
                Indexed, Own.Section, Own.Values, Chosen.Section, Chosen.Values);
    EXPECT_GT(Chosen.Section, Indexed * 100);
    EXPECT_GT(Chosen.Values, Indexed * 100);
}

// The hash's mixing step is the 128-bit product of two words, its high half folded into the
// low: the same answers from the processor's wide multiply and from the four 32-bit products
// that stand in for it where there is none. Carries out of every half of the sum included.
TEST(NameFlood, MultiplyFoldIsTheWholeProductFolded) {
    struct TCase {
        std::uint64_t A, B, Folded;
    };
    const TCase Cases[] = {
        {0x0000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL, 0x0000000000000000ULL},
        {0x0000000000000001ULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL},
        {0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL},
        {0x0000000100000000ULL, 0x0000000100000000ULL, 0x0000000000000001ULL},
        {0x00000000FFFFFFFFULL, 0x00000000FFFFFFFFULL, 0xFFFFFFFE00000001ULL},
        {0x123456789ABCDEF1ULL, 0x0FEDCBA987654321ULL, 0x33055E39C1B10753ULL},
        {0x8000000000000001ULL, 0x8000000000000003ULL, 0x4000000000000001ULL},
        {0xDEADBEEFCAFEF00DULL, 0xFFFFFFFF00000001ULL, 0xCD03700C26AFC113ULL},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(MultiplyFold(Case.A, Case.B), Case.Folded)
            << std::hex << Case.A << " * " << Case.B;
        EXPECT_EQ(MultiplyFold(Case.B, Case.A), Case.Folded)
            << std::hex << Case.B << " * " << Case.A;
        EXPECT_EQ(MultiplyFoldNarrow(Case.A, Case.B), Case.Folded)
            << std::hex << Case.A << " * " << Case.B << " by halves";
        EXPECT_EQ(MultiplyFoldNarrow(Case.B, Case.A), Case.Folded)
            << std::hex << Case.B << " * " << Case.A << " by halves";
    }
}

// Names of one length that differ only in the high bit of a byte of their rest (the bytes past
// the last whole eight), where the byte after it has its low bit set: a hash whose rest let
// neighbouring bytes share a bit would give each pair one hash under every key, a flood no key
// scatters.
TEST(NameFlood, EveryBitOfANamesRestCounts) {
    if (!platform::SameTextByteForByte()) {
        GTEST_SKIP() << "this build hashes the system's sort keys of the names, not their bytes";
    }
    const std::pair<std::string_view, std::string_view> Pairs[] = {
        {"\x31\x31", "\xB1\x31"},
        {"N1234567\x31\x31\x31", "N1234567\x31\xB1\x31"},
        {"\x31\x31\x31\x31\x31\x31\x31", "\x31\x31\x31\x31\x31\xB1\x31"},
    };
    for (const THashKey& Key : {ChosenAgainst, ProcessHashKey()}) {
        for (const auto& [A, B] : Pairs) {
            EXPECT_NE(platform::CaseHash(A, Key), platform::CaseHash(B, Key)) << A.size();
        }
    }
}

// The index by hashes chosen by hand: names of one hash take the slots after their first, a
// run wraps past the last slot, a name is found by its text among those of its hash, only the
// first item of a name is kept, and the table grows with all its names still found. The probes
// to find them all count each name's distance from its first slot.
TEST(NameFlood, IndexFindsNamesByHashAndText) {
    struct TName {
        const char* Text;
        TNameIndex::THash Hash;
        std::size_t Item; // the item a look-up answers
    };
    // 16 slots: A B C E D . G . . . . . . . . F
    const TName Names[] = {
        {"A", 0, 0},  {"B", 0, 1},  {"C", 0, 2}, {"D", 4, 3},  {"E", 2, 4},
        {"F", 15, 5}, {"G", 15, 6}, {"a", 0, 0}, {"g", 15, 6},
    };
    std::vector<std::string> Items;
    const auto NameOf = [&](std::size_t Item) { return std::string_view(Items.at(Item)); };
    TNameIndex Index;
    EXPECT_EQ(Index.Find("A", 0, NameOf), TNameIndex::NoItem);
    const auto Add = [&](const char* Text, TNameIndex::THash Hash) {
        Index.Reserve(Index.Count() + 1);
        TNameIndex::TSlot& Slot = Index.Probe(Text, Hash, NameOf);
        Items.emplace_back(Text);
        if (Slot.Item == 0) {
            Index.Take(Slot, Hash, Items.size() - 1);
        }
    };
    for (const TName& Name : Names) {
        Add(Name.Text, Name.Hash);
    }
    EXPECT_EQ(Index.Count(), 7u);
    EXPECT_EQ(Index.ProbesToFindAll(), 1u + 2 + 3 + 1 + 2 + 1 + 7);
    const auto ExpectFound = [&] {
        for (const TName& Name : Names) {
            EXPECT_EQ(Index.Find(Name.Text, Name.Hash, NameOf), Name.Item) << Name.Text;
        }
        EXPECT_EQ(Index.Find("Z", 0, NameOf), TNameIndex::NoItem);
        EXPECT_EQ(Index.Find("A", 1, NameOf), TNameIndex::NoItem);
    };
    ExpectFound();

    // Twenty more of hash 0: the table doubles twice, every name still found.
    for (int I = 0; I < 20; ++I) {
        Add((std::string("N").append(std::to_string(I))).c_str(), 0);
    }
    EXPECT_EQ(Index.Count(), 27u);
    ExpectFound();
    for (int I = 0; I < 20; ++I) {
        EXPECT_EQ(Index.Find(std::string("n").append(std::to_string(I)), 0, NameOf),
                  std::size_t(9 + I));
    }

    // Item numbers past what a slot holds are refused, not wrapped.
    TNameIndex::TSlot& Free = Index.Probe("Last", 9, NameOf);
    EXPECT_THROW(Index.Take(Free, 9, UINT32_MAX), std::length_error);
    Index.Take(Free, 9, UINT32_MAX - 1);
    EXPECT_EQ(Index.Count(), 28u);

    Index.Clear();
    EXPECT_EQ(Index.Count(), 0u);
    EXPECT_EQ(Index.Find("A", 0, NameOf), TNameIndex::NoItem);
}

// The table of 16 slots holds twelve names, and doubles for the thirteenth: a name of hash 16
// then takes slot 16 at its first probe, where in 16 slots it would have run from slot 0 past
// all twelve. A table that filled up would leave a look-up of a missing name no free slot to
// stop at.
TEST(NameFlood, IndexDoublesPastThreeQuartersFull) {
    std::vector<std::string> Items;
    const auto NameOf = [&](std::size_t Item) { return std::string_view(Items.at(Item)); };
    TNameIndex Index;
    const auto Add = [&](std::string Text, TNameIndex::THash Hash) {
        Index.Reserve(Index.Count() + 1);
        TNameIndex::TSlot& Slot = Index.Probe(Text, Hash, NameOf);
        Items.push_back(std::move(Text));
        Index.Take(Slot, Hash, Items.size() - 1);
    };
    for (TNameIndex::THash Hash = 0; Hash < 12; ++Hash) {
        Add(std::string("N").append(std::to_string(Hash)), Hash);
    }
    EXPECT_EQ(Index.ProbesToFindAll(), 12u);
    Add("Sixteen", 16);
    EXPECT_EQ(Index.ProbesToFindAll(), 13u);
    for (TNameIndex::THash Hash = 17; Hash < 20; ++Hash) {
        Add(std::string("N").append(std::to_string(Hash)), Hash);
    }
    EXPECT_EQ(Index.Find("Missing", 0, NameOf), TNameIndex::NoItem);
    EXPECT_EQ(Index.Find("Sixteen", 16, NameOf), 12u);
}

// Room reserved at once makes the smallest table of 8 (the one inside the index), 16, 32, 64 ...
// slots that the names fill to three quarters at most: told by four names of hashes 0, 8, 16
// and 32, which all share their first slot in 8 slots, three of them do in 16, two in 32, and
// none in 64.
TEST(NameFlood, ReservedRoomMakesTheSmallestTableThatFits) {
    const struct {
        std::size_t Reserved;
        std::size_t Probes; // to find the four names
    } Cases[] = {{1, 1 + 2 + 3 + 4},  {6, 1 + 2 + 3 + 4},  {7, 1 + 2 + 3 + 1}, {12, 1 + 2 + 3 + 1},
                 {13, 1 + 2 + 1 + 1}, {24, 1 + 2 + 1 + 1}, {25, 1 + 1 + 1 + 1}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Reserved);
        const std::vector<std::string> Items = {"A", "B", "C", "D"};
        const TNameIndex::THash Hashes[] = {0, 8, 16, 32};
        const auto NameOf = [&](std::size_t Item) { return std::string_view(Items.at(Item)); };
        TNameIndex Index;
        Index.Reserve(Case.Reserved);
        for (std::size_t Item = 0; Item < Items.size(); ++Item) {
            Index.Take(Index.Probe(Items[Item], Hashes[Item], NameOf), Hashes[Item], Item);
        }
        EXPECT_EQ(Index.ProbesToFindAll(), Case.Probes);
    }
}

// An index cleared forgets its names, in the table inside it as in a larger one, and then
// indexes others from their first slots again.
TEST(NameFlood, ClearedIndexForgetsItsNames) {
    for (const std::size_t Count : {3, 20}) {
        SCOPED_TRACE(Count);
        std::vector<std::string> Items;
        const auto NameOf = [&](std::size_t Item) { return std::string_view(Items.at(Item)); };
        TNameIndex Index;
        for (std::size_t Item = 0; Item < Count; ++Item) {
            Items.push_back("N" + std::to_string(Item));
            Index.Reserve(Item + 1);
            Index.Take(Index.Probe(Items[Item], 0, NameOf), 0, Item);
        }
        Index.Clear();
        EXPECT_EQ(Index.Find("N0", 0, NameOf), TNameIndex::NoItem);
        Items.push_back("M");
        Index.Reserve(1);
        Index.Take(Index.Probe("M", 1, NameOf), 1, Items.size() - 1);
        EXPECT_EQ(Index.Find("N0", 0, NameOf), TNameIndex::NoItem);
        EXPECT_EQ(Index.Find("N1", 0, NameOf), TNameIndex::NoItem);
        EXPECT_EQ(Index.Find("M", 1, NameOf), Count);
        EXPECT_EQ(Index.Count(), 1u);
        EXPECT_EQ(Index.ProbesToFindAll(), 1u);
    }
}

// A key map whose lists were made under one key loads a section read under another: the
// section's hashes serve the map only where the keys agree. (The section has more entries than
// a section looks through without hashing.)
TEST(NameFlood, MapAndSectionOfTwoKeysAgree) {
    testing::TTempDir Dir;
    std::string Entries = "MoveUp=Ctrl+U\nClose=Esc\n";
    for (int I = 0; I < 20; ++I) {
        Entries += "Other" + std::to_string(I) + "=" + std::to_string(I) + "\n";
    }
    const std::string File = Dir.Write("keyboard.ini", "[KeyboardMap]\n" + Entries);
    const THashKey Saved = ProcessHashKey();
    ProcessHashKey() = THashKey{1, 2};
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("first.ini", "[KeyboardMap]\nX=1\nClose=Enter\n"),
                              "KeyboardMap");
    ASSERT_EQ(Map.SectionValues().Count(), 2u); // the lists are made, under this key
    ProcessHashKey() = THashKey{3, 4};
    TProfileSection Section;
    ASSERT_EQ(ReadProfileSection(File, "KeyboardMap", Section).Status, TProfileFileStatus::Read);
    ProcessHashKey() = Saved;
    Map.LoadSection(Section);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055);
    EXPECT_EQ(Map.ShortCutOf("close"), 0x1B);
    EXPECT_EQ(Map.ValueOf("other19"), "19");
    EXPECT_EQ(Map.ValueOf("x"), "1");
    EXPECT_EQ(Map.SectionValues().Count(), 23u);
}

// Two processes draw two keys: the key comes from the system's random source, not a constant.
TEST(NameFlood, EachDrawOfTheKeyDiffers) {
    const THashKey First = platform::RandomHashKey();
    const THashKey Second = platform::RandomHashKey();
    EXPECT_NE(First, Second);
    EXPECT_NE(First, THashKey{});
}

// Every bit of both words comes from the random source: over 64 draws each bit is set in one
// at least (a bit never set by chance: one in 2^64). A key from the clock and the process
// leaves the high bits of both words clear.
TEST(NameFlood, EveryBitOfTheKeyIsDrawn) {
    std::uint64_t K0 = 0;
    std::uint64_t K1 = 0;
    for (int Draw = 0; Draw < 64; ++Draw) {
        const THashKey Key = platform::RandomHashKey();
        K0 |= Key.K0;
        K1 |= Key.K1;
    }
    EXPECT_EQ(K0, 0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(K1, 0xFFFFFFFFFFFFFFFFULL);
}

} // namespace
} // namespace keymap
