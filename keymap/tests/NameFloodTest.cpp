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
#include <string>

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
    }
}

// Two processes draw two keys: the key comes from the system's random source, not a constant.
TEST(NameFlood, EachDrawOfTheKeyDiffers) {
    const THashKey First = platform::RandomHashKey();
    const THashKey Second = platform::RandomHashKey();
    EXPECT_NE(First, Second);
    EXPECT_NE(First, THashKey{});
}

} // namespace
} // namespace keymap
