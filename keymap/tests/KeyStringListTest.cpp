#include "keymap/KeyStringList.h"
#include "ProfileReader.h"
#include "keymap/KeyNames.h"
#include "keymap/ProfileSection.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace keymap {
namespace {

constexpr std::string_view NotLoaded =
    "1st call IniFileAndSectionName with an appropriate ini file name and a section name";

class KeyStringList : public ::testing::Test {
protected:
    // Loads "[KeyboardMap]" followed by Entries and answers MoveUp's shortcut.
    TShortCut MoveUpWith(std::string_view Entries) {
        TKeyStringList Map;
        Map.IniFileAndSectionName(
            Dir.Write("keyboard.ini", "[KeyboardMap]\n" + std::string(Entries)), "KeyboardMap");
        return Map.ShortCutOf("MoveUp");
    }

    // Loads "[KeyboardMap]" followed by Section, whose list the cut name "Mo" ends, and checks
    // that list and what Mo answers; answers the file's name.
    std::string LoadsTheCutName(const std::string& Section, std::string_view Mo) {
        const std::string File = Dir.Write("cut.ini", "[KeyboardMap]\n" + Section);
        TKeyStringList Map;
        Map.IniFileAndSectionName(File, "KeyboardMap");
        EXPECT_EQ(Map.SectionKeys().Count(), 2731u);
        if (Map.SectionKeys().Count() == 2731u) {
            EXPECT_EQ(Map.SectionKeys()[2730], "Mo");
        }
        EXPECT_EQ(Map.ValueOf("Mo"), Mo);
        EXPECT_EQ(Map.ValueOf("K2729"), "x");
        return File;
    }

    testing::TTempDir Dir;
};

TEST_F(KeyStringList, AnswersBothFormsOfEntry) {
    const std::pair<std::string_view, TShortCut> Cases[] = {
        // virtual-key names: the marker is exact, the name then compares ignoring case
        {"MoveUp=VK_UP", 0x26},
        {"MoveUp=VK_up", 0x26},
        {"MoveUp=VK_HANGUL", 0x15},
        {"MoveUp=VK_KANJI", 0x19},
        {"MoveUp=VK_NUMPAD5", 0x65},
        {"MoveUp=VK_CONTROL", 0x11},
        {"MoveUp=VK_LBUTTON", 0x01},
        {"MoveUp=vk_up", 0},
        {"MoveUp=Ctrl+VK_UP", 0},
        {"MoveUp=xVK_UP", 0},
        {"MoveUp=VK_NOSUCH", 0},
        // shortcut text
        {"MoveUp=Ctrl+U", 0x4055},
        {"MoveUp=^U", 0x4055},
        {"MoveUp=Up", 0x26},
        {"MoveUp=Esc", 0x1B},
        {"MoveUp=5", 0x35},
        {"MoveUp=U+Ctrl", 0},
        {"MoveUp=\"Ctrl+U\"", 0x4055},
        {"MoveUp==Esc", 0}, // the value is "=Esc"
        // the action name ignores case; empty and missing entries answer 0
        {"moveup=Esc", 0x1B},
        {"MoveUp=", 0},
        {"Close=Esc", 0},
        {"MoveUp=Ctrl+U\nMoveUp=Esc", 0x4055},
    };
    for (const auto& [Entries, Expected] : Cases) {
        SCOPED_TRACE(std::string(Entries));
        EXPECT_EQ(MoveUpWith(Entries), Expected);
    }
}

TEST_F(KeyStringList, MissingFileOrSectionLoadsEmpty) {
    TKeyStringList Map;
    Map.IniFileAndSectionName((Dir.Path() / "missing.ini").string(), "KeyboardMap");
    EXPECT_TRUE(Map.Loaded());
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0);

    Map.IniFileAndSectionName(Dir.Write("other.ini", "[Other]\nMoveUp=Esc\n"), "KeyboardMap");
    EXPECT_TRUE(Map.Loaded());
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0);
    EXPECT_EQ(Map.SectionKeys().Count(), 0u);
}

// The file name reaches the system whole and no further, however long: a view into a longer
// text opens the file it names, on either side of the length the reader copies onto the stack.
TEST_F(KeyStringList, OpensTheFileANameOfAnyLengthNames) {
    if (ReadsThroughSystemReader()) {
        GTEST_SKIP() << "the system's reader opens the file";
    }
    const std::string Folder(100, 'd');
    std::filesystem::create_directory(Dir.Path() / Folder);
    const std::string Prefix = (Dir.Path() / Folder).string() + "/";
    for (const std::size_t Length : {255, 256, 300}) {
        SCOPED_TRACE(Length);
        const std::string Name = std::string(Length - Prefix.size() - 4, 'k') + ".ini";
        const std::string File = Dir.Write(Folder + "/" + Name, "[KeyboardMap]\nMoveUp=Ctrl+U\n");
        ASSERT_EQ(File.size(), Length);
        const std::string Text = File + ".not-part-of-it";
        TKeyStringList Map;
        Map.IniFileAndSectionName(std::string_view(Text).substr(0, Length), "KeyboardMap");
        EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055);
    }
}

TEST_F(KeyStringList, RefusesLookUpsBeforeALoad) {
    TKeyStringList Map;
    try {
        (void)Map.ShortCutOf("MoveUp");
        FAIL() << "no exception";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.what(), NotLoaded);
    }
    EXPECT_FALSE(Map.Loaded());
    EXPECT_EQ(Map.Count(), KeyNameCount) << "the refusal changes nothing";
    EXPECT_THROW((void)Map.ShortCutOf("MoveUp"), std::runtime_error);
}

TEST_F(KeyStringList, HoldsTheVirtualKeyNamesAsItsElements) {
    const TKeyStringList Map;
    ASSERT_EQ(Map.Count(), KeyNameCount);
    for (std::size_t I = 0; I < KeyNameCount; ++I) {
        EXPECT_EQ(Map[I], KeyNames[I]);
    }
}

// Every map starts with the same names; one that changes its own elements changes them for
// itself alone, whichever change comes first.
TEST_F(KeyStringList, ChangesItsOwnElementsForItselfAlone) {
    struct TCase {
        const char* Name;
        void (*Change)(TKeyStringList&);
        std::vector<std::string> Expected; // the first two elements and the last, or none
        std::size_t Count;
    };
    const TCase Cases[] = {
        {"Add",
         [](TKeyStringList& Map) { Map.Add("Extra"); },
         {"VK_LBUTTON", "VK_RBUTTON", "Extra"},
         102},
        {"Delete",
         [](TKeyStringList& Map) { Map.Delete(0); },
         {"VK_RBUTTON", "VK_CANCEL", "VK_OEM_CLEAR"},
         100},
        {"SetValue",
         [](TKeyStringList& Map) { Map.SetValue("Name", "1"); },
         {"VK_LBUTTON", "VK_RBUTTON", "Name=1"},
         102},
        {"Clear", [](TKeyStringList& Map) { Map.Clear(); }, {}, 0},
        {"Reserve, then Add",
         [](TKeyStringList& Map) {
             Map.Reserve(200);
             Map.Add("Extra");
         },
         {"VK_LBUTTON", "VK_RBUTTON", "Extra"},
         102},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TKeyStringList Changed;
        Case.Change(Changed);
        ASSERT_EQ(Changed.Count(), Case.Count);
        ASSERT_EQ(Changed.end() - Changed.begin(), static_cast<std::ptrdiff_t>(Case.Count));
        if (!Case.Expected.empty()) {
            EXPECT_EQ(Changed[0], Case.Expected[0]);
            EXPECT_EQ(Changed[1], Case.Expected[1]);
            EXPECT_EQ(Changed[Case.Count - 1], Case.Expected[2]);
        }
        const TKeyStringList Fresh;
        EXPECT_EQ(std::vector<std::string>(Fresh.begin(), Fresh.end()),
                  std::vector<std::string>(KeyNames.begin(), KeyNames.end()));
        EXPECT_EQ(Fresh.IndexOf("vk_lbutton"), 0u);
    }
}

// A copy of a map holds the virtual-key names while they are shared, and its own elements once
// they changed, made or assigned.
TEST_F(KeyStringList, CopiesHoldTheirOwnElements) {
    const TKeyStringList Map;
    TKeyStringList Made(Map);
    Made.Add("Extra");
    EXPECT_EQ(Map.Count(), KeyNameCount);
    EXPECT_EQ(Made.Count(), KeyNameCount + 1);
    TKeyStringList Changed(Made);
    EXPECT_EQ(Changed[KeyNameCount], "Extra");
    Changed = Map;
    ASSERT_EQ(Changed.Count(), KeyNameCount);
    EXPECT_EQ(Changed[KeyNameCount - 1], "VK_OEM_CLEAR");
    Changed.Delete(0);
    EXPECT_EQ(Changed[0], "VK_RBUTTON");
    EXPECT_EQ(Map[0], "VK_LBUTTON");
    Changed = Made;
    EXPECT_EQ(Changed.Count(), KeyNameCount + 1);
    EXPECT_EQ(Changed[0], "VK_LBUTTON");
}

// Bytes that claim to be fewer than they are: the reader sizes its first room by the claim,
// and must still keep every name and value.
class TUnderstatedSource final : public TByteSource {
public:
    explicit TUnderstatedSource(std::string_view Bytes) : FBytes(Bytes) {}
    std::size_t Read(char* Buffer, std::size_t Size) override {
        const std::size_t Count = std::min(Size, FBytes.size());
        std::copy_n(FBytes.data(), Count, Buffer);
        FBytes.remove_prefix(Count);
        return Count;
    }
    [[nodiscard]] std::size_t SizeBound() const override { return 1; }

private:
    std::string_view FBytes;
};

TEST_F(KeyStringList, LoadsASectionWhoseSourceUnderstatesItsSize) {
    // The list's first room, in the section, holds A and the long name, 128 bytes; B then takes
    // a room of the names so far, more than the size claimed, and the list grows to its whole
    // room at MoveUp, after or before the entry of the empty name, which is never listed. The
    // texts outgrow the section's first block at B's value, and each then takes a block of its
    // own size.
    const std::string Long(126, 'L');
    const std::string LongValue(130, 'v');
    const std::string Head = "[KeyboardMap]\n";
    const std::string A = "A=1\n";
    const std::string Rest = Long + "=F1\nB=" + LongValue + "\nMoveUp=Ctrl+U\n";
    const std::string Tail = "Close=Esc\nLonger=VK_UP\n";
    const struct {
        const char* Name;
        std::string Text;
        std::vector<std::string> Names;
        std::vector<std::string> Values;
    } Cases[] = {
        {"the empty name after the growth",
         Head + A + Rest + "=x\n" + Tail,
         {"A", Long, "B", "MoveUp", "", "Close", "Longer"},
         {"1", "F1", LongValue, "Ctrl+U", "x", "Esc", "VK_UP"}},
        {"the empty name first",
         Head + "=x\n" + A + Rest + Tail,
         {"", "A", Long, "B", "MoveUp", "Close", "Longer"},
         {"x", "1", "F1", LongValue, "Ctrl+U", "Esc", "VK_UP"}},
        {"the empty name between the first two",
         Head + A + "=x\n" + Rest + Tail,
         {"A", "", Long, "B", "MoveUp", "Close", "Longer"},
         {"1", "x", "F1", LongValue, "Ctrl+U", "Esc", "VK_UP"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TUnderstatedSource Source(Case.Text);
        TProfileSection Section;
        TProfileRead Read;
        Read.SectionName = "KeyboardMap";
        Read.Section = &Section;
        ReadProfile(Source, Read);
        ASSERT_EQ(Section.Entries().size(), 7u);
        for (std::size_t I = 0; I < 7; ++I) {
            EXPECT_EQ(Section.Entries()[I].Name, Case.Names[I]);
            EXPECT_EQ(Section.Entries()[I].Value, Case.Values[I]);
        }
        TKeyStringList Map;
        Map.LoadSection(Section);
        EXPECT_EQ(std::vector<std::string>(Map.SectionKeys().begin(), Map.SectionKeys().end()),
                  (std::vector<std::string>{"A", Long, "B", "MoveUp", "Close", "Longer"}));
        EXPECT_EQ(Map.ShortCutOf(Long), 0x70);
        EXPECT_EQ(Map.ShortCutOf("moveup"), 0x4055);
        EXPECT_EQ(Map.ShortCutOf("CLOSE"), 0x1B);
        EXPECT_EQ(Map.ShortCutOf("Longer"), 0x26);
        EXPECT_EQ(Map.ValueOf("a"), "1");
        EXPECT_EQ(Map.ValueOf("b"), LongValue);
    }
}

// Short names after a long first one, past the section's own room, all fit the room it then
// takes by length alone, but not by where they go: each must move with the names before it
// when the list grows.
TEST_F(KeyStringList, KeepsNamesListedPastTheFirstRoomOfAnUnderstatedSource) {
    const std::string Alpha = "Alpha" + std::string(130, 'a');
    const std::string Text =
        "[KeyboardMap]\n" + Alpha + "=1\nZ=2\nQuebec=3\nVictorVictorVictor=4\n";
    TUnderstatedSource Source(Text);
    TProfileSection Section;
    TProfileRead Read;
    Read.SectionName = "KeyboardMap";
    Read.Section = &Section;
    ReadProfile(Source, Read);
    ASSERT_EQ(Section.Entries().size(), 4u);
    const std::string Names[] = {Alpha, "Z", "Quebec", "VictorVictorVictor"};
    for (std::size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Section.Entries()[I].Name, Names[I]);
    }
}

TEST_F(KeyStringList, KeepsKeysInFileOrderAndValuesThatAreNotEmpty) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("a.ini", "[KeyboardMap]\nMoveUp=VK_UP\nClose=\nX=1\n"),
                              "KeyboardMap");
    ASSERT_EQ(Map.SectionKeys().Count(), 3u);
    EXPECT_EQ(Map.SectionKeys()[0], "MoveUp");
    EXPECT_EQ(Map.SectionKeys()[1], "Close");
    ASSERT_EQ(Map.SectionValues().Count(), 2u);
    EXPECT_EQ(Map.SectionValues()[0], "MoveUp=VK_UP");
    EXPECT_EQ(Map.SectionValues()[1], "X=1");
}

TEST_F(KeyStringList, FurtherLoadReplacesKeysAndMergesValues) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("a.ini", "[KeyboardMap]\nMoveUp=VK_UP\nClose=Esc\nX=1\n"),
                              "KeyboardMap");
    Map.IniFileAndSectionName(Dir.Write("b.ini", "[KeyboardMap]\nmoveup=Ctrl+U\nClose=\n"),
                              "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055) << "a key of the same name is replaced";
    EXPECT_EQ(Map.ShortCutOf("Close"), 0) << "an empty value removes the earlier line";
    EXPECT_EQ(Map.ValueOf("X"), "1") << "other earlier lines stay";
    ASSERT_EQ(Map.SectionKeys().Count(), 2u);
    EXPECT_EQ(Map.SectionKeys()[0], "moveup");
}

TEST_F(KeyStringList, ReplacedLineTakesTheNewLength) {
    const std::string Long(40, 'x');
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("a.ini", "[KeyboardMap]\nX=1\nY=" + Long + "\n"),
                              "KeyboardMap");
    Map.IniFileAndSectionName(Dir.Write("b.ini", "[KeyboardMap]\nx=" + Long + "\nY=2\n"),
                              "KeyboardMap");
    ASSERT_EQ(Map.SectionValues().Count(), 2u);
    EXPECT_EQ(Map.SectionValues()[0], "x=" + Long);
    EXPECT_EQ(Map.SectionValues()[1], "Y=2");
}

TEST_F(KeyStringList, ChangedFileIsReadAfreshAtTheNextLoad) {
    TKeyStringList Map;
    const std::string File = Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=Esc\n");
    Map.IniFileAndSectionName(File, "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x1B);
    Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=Enter\n");
    Map.IniFileAndSectionName(File, "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x0D);
}

TEST_F(KeyStringList, LongValuesAreCutByTheReader) {
    const std::string Long(3000, 'x');
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("long.ini", "[KeyboardMap]\nMoveUp=" + Long + "\n"),
                              "KeyboardMap");
    EXPECT_EQ(Map.ValueOf("MoveUp").size(), 2047u);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0);
}

// Loads in turn: a missing file lists no names and sets nothing; a section far larger than
// the one before sets all its values over it; a later small one removes and replaces lines.
TEST_F(KeyStringList, LoadsInTurnKeepWhatLaterOnesDoNotSet) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("a.ini", "[KeyboardMap]\nMoveUp=VK_UP\nClose=Esc\nX=1\n"),
                              "KeyboardMap");
    ASSERT_EQ(Map.SectionKeys().Count(), 3u);

    Map.IniFileAndSectionName((Dir.Path() / "missing.ini").string(), "KeyboardMap");
    EXPECT_TRUE(Map.Loaded());
    EXPECT_EQ(Map.SectionKeys().Count(), 0u);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x26);
    EXPECT_EQ(Map.ValueOf("X"), "1");

    std::string Big = "[KeyboardMap]\n";
    for (int I = 0; I < 600; ++I) {
        char Line[16];
        std::snprintf(Line, sizeof Line, "K%03d=v%03d\n", I, I);
        Big += Line;
    }
    Big += "close=Enter\n";
    Map.IniFileAndSectionName(Dir.Write("big.ini", Big), "KeyboardMap");
    ASSERT_EQ(Map.SectionKeys().Count(), 601u);
    EXPECT_EQ(Map.SectionKeys()[0], "K000");
    EXPECT_EQ(Map.SectionKeys()[600], "close");
    EXPECT_EQ(Map.SectionValues().Count(), 603u);
    EXPECT_EQ(Map.ValueOf("k000"), "v000");
    EXPECT_EQ(Map.ValueOf("K377"), "v377");
    EXPECT_EQ(Map.ValueOf("K599"), "v599");
    EXPECT_EQ(Map.ShortCutOf("Close"), 0x0D);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x26);

    Map.IniFileAndSectionName(Dir.Write("small.ini", "[KeyboardMap]\nk599=\nMoveUp=Ctrl+U\n"),
                              "KeyboardMap");
    ASSERT_EQ(Map.SectionKeys().Count(), 2u);
    EXPECT_EQ(Map.SectionKeys()[0], "k599");
    EXPECT_EQ(Map.SectionValues().Count(), 602u);
    EXPECT_EQ(Map.ValueOf("K599"), "");
    EXPECT_EQ(Map.ValueOf("K598"), "v598");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055);
    EXPECT_EQ(Map.SectionValues()[0], "MoveUp=Ctrl+U") << "replaced in its place";
}

// The system's reader lists an entry without a name by its empty name, which ends the list as
// the key map reads it: the names after it are not seen, nor set. (The portable reader lists no
// empty name, and so hides none.)
TEST_F(KeyStringList, AnEmptyNameEndsTheListOfTheSystemReader) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("empty.ini", "[KeyboardMap]\nA=1\n=x\nB=2\n"),
                              "KeyboardMap");
    ASSERT_GE(Map.SectionKeys().Count(), 1u);
    EXPECT_EQ(Map.SectionKeys()[0], "A");
    EXPECT_EQ(Map.ValueOf("A"), "1");
#ifdef _WIN32
    EXPECT_EQ(Map.SectionKeys().Count(), 1u);
    EXPECT_EQ(Map.ValueOf("B"), "");
#endif
}

// Names of one to seventeen characters with values of seventeen down to one, and values about
// the value buffer's size.
TEST_F(KeyStringList, NamesAndValuesOfEachLength) {
    const std::string Letters = "ABCDEFGHIJKLMNOPQ";
    const std::string Digits = "12345678901234567";
    std::string File = "[KeyboardMap]\n";
    for (std::size_t Size = 1; Size <= 17; ++Size) {
        File += Letters.substr(0, Size) + "=" + Digits.substr(0, 18 - Size) + "\n";
    }
    File += "L2046=" + std::string(2046, 'x') + "\nL2047=" + std::string(2047, 'y') +
            "\nL2048=" + std::string(2048, 'z') + "\n";
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("lengths.ini", File), "KeyboardMap");
    ASSERT_EQ(Map.SectionValues().Count(), 20u);
    ASSERT_EQ(Map.SectionKeys().Count(), 20u);
    EXPECT_EQ(Map.SectionValues()[0], "A=12345678901234567");
    EXPECT_EQ(Map.SectionValues()[7], "ABCDEFGH=1234567890");
    EXPECT_EQ(Map.SectionValues()[8], "ABCDEFGHI=123456789");
    EXPECT_EQ(Map.SectionValues()[16], "ABCDEFGHIJKLMNOPQ=1");
    for (std::size_t Size = 1; Size <= 17; ++Size) {
        std::string Name = Letters.substr(0, Size);
        EXPECT_EQ(Map.SectionKeys()[Size - 1], Name);
        for (char& C : Name) {
            C = static_cast<char>(C - 'A' + 'a');
        }
        EXPECT_EQ(Map.ValueOf(Name), Digits.substr(0, 18 - Size)) << Name;
    }
    EXPECT_EQ(Map.ValueOf("L2046"), std::string(2046, 'x'));
    EXPECT_EQ(Map.ValueOf("L2047"), std::string(2047, 'y'));
    EXPECT_EQ(Map.ValueOf("L2048"), std::string(2047, 'z'));
}

// K0000=x to K2729=x: 2,730 names of five characters, 16,380 of the 16,382 bytes the reader
// lists.
std::string NamesFillingTheList() {
    std::string Entries;
    for (int I = 0; I < 2730; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "K%04d", I);
        Entries += std::string(Name) + "=x\n";
    }
    return Entries;
}

// 2,730 names of five characters fill 16,380 of the 16,382 bytes the reader lists: the next
// name arrives cut to two characters, which is a name of its own, and later ones not at all.
TEST_F(KeyStringList, SeesOnlyTheNamesTheBufferHolds) {
    std::string Entries = NamesFillingTheList();
    Entries += "MoveUpX=Esc\nmo=Enter\nMoveUp=Ctrl+U\n";
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("full.ini", "[KeyboardMap]\n" + Entries), "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0) << "past the names the buffer holds";
    ASSERT_EQ(Map.SectionKeys().Count(), 2731u);
    EXPECT_EQ(Map.SectionKeys()[2730], "Mo");
    EXPECT_EQ(Map.ValueOf("Mo"), "Enter") << "the cut name's own entry, though it is not listed";
    EXPECT_EQ(Map.ValueOf("K2729"), "x");
    EXPECT_EQ(Map.SectionValues().Count(), 2731u);
}

// The name cut short is answered by its first entry however far past the list it comes, and a
// line without "=" before that entry hides it, though the section keeps neither the lines
// between nor, past a megabyte of them, every line without "=".
TEST_F(KeyStringList, AnswersTheNameCutShortFromPastTheList) {
    const std::string Fill = NamesFillingTheList();
    std::string Between;
    for (int I = 0; I < 5000; ++I) {
        const std::string Number = std::to_string(I);
        Between.append("Later").append(Number).append("=y\nno value ").append(Number) += '\n';
    }
    std::string ManyWithoutValue;
    for (int I = 0; I < 40000; ++I) {
        ManyWithoutValue.append("T").append(std::to_string(I)) += '\n';
    }
    const struct {
        const char* Name;
        std::string Section;
        std::string_view Mo;
    } Cases[] = {
        {"AnsweredFromPastTheList", Fill + "MoveUpX=Esc\n" + Between + "mo=Enter\n", "Enter"},
        {"HiddenByALineAfterTheList", Fill + "MoveUpX=Esc\n" + Between + "mo\nmo=Enter\n", ""},
        {"HiddenByALineBeforeTheList", "MO\n" + Fill + "MoveUpX=Esc\n" + Between + "mo=Enter\n",
         ""},
        {"NotHiddenByALineAfterIt", Fill + "MoveUpX=Esc\nmo=Enter\n" + Between + "mo\n", "Enter"},
        {"HiddenByALinePastAMegabyteOfThem",
         ManyWithoutValue + "Mo\n" + Fill + "MoveUpX=Esc\n" + "mo=Enter\n", ""},
        {"NotHiddenPastAMegabyteOfOtherLines",
         ManyWithoutValue + Fill + "MoveUpX=Esc\n" + "mo=Enter\nMo\n", "Enter"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string File = LoadsTheCutName(Case.Section, Case.Mo);
        TProfileSection Section;
        ReadProfileSection(File, "KeyboardMap", Section);
        EXPECT_EQ(Section.Entries().size(), 2731u) << "the listed names' and mo's alone";
    }
}

// Past a full list, an entry of the empty name is kept for a look-up of that name alone: it
// never answers for the name the list cut short, before or after that name's own entry, and
// a line without "=" of the cut name hides nothing of it.
TEST_F(KeyStringList, AnEmptyNamePastTheListAnswersForItselfAlone) {
    const std::string Fill = NamesFillingTheList(); // "MoveUpX" after them is cut to "Mo"
    const struct {
        const char* Name;
        std::string Section;
        std::string_view Mo;
        std::string_view Empty; // what a look-up of the empty name answers, "none" its default
    } Cases[] = {
        {"alone", Fill + "MoveUpX=Esc\n=Down\n", "", "Down"},
        {"before the cut name's entry", Fill + "MoveUpX=Esc\n=Down\nmo=Enter\n", "Enter", "Down"},
        {"after the cut name's entry", Fill + "MoveUpX=Esc\nmo=Enter\n=Down\n", "Enter", "Down"},
        {"after a line without \"=\" of the cut name", Fill + "MoveUpX=Esc\nmo\n=Down\n", "",
         "Down"},
        {"after a line without \"=\" that hides the cut name's entry",
         Fill + "MoveUpX=Esc\nmo\nmo=Enter\n=Down\n", "", "Down"},
        {"the first one only", Fill + "MoveUpX=Esc\n=Down\n=Up\nmo=Enter\n", "Enter", "Down"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string File = LoadsTheCutName(Case.Section, Case.Mo);
        TProfileSection Section;
        ReadProfileSection(File, "KeyboardMap", Section);
        std::vector<char> Buffer(64);
        const std::uint32_t Length = Section.ReadProfileString(std::string_view(), "none", Buffer);
        EXPECT_EQ(std::string_view(Buffer.data(), Length), Case.Empty);
    }
}

// A section with no earlier values to merge into: the look-ups answer as the lists made from it
// would, before and after anything reads those lists, and so does a copy.
TEST_F(KeyStringList, LooksUpAsItsListsWouldBeforeTheyAreRead) {
    const std::string Fill = NamesFillingTheList(); // "MoveUpX" after them is cut to "Mo"
    const struct {
        std::string Section;
        std::string_view Action;
        std::string Value;
    } Cases[] = {
        {"MoveUp=Esc\nmoveup=Enter\n", "MOVEUP", "Esc"},
        {"Close=Esc\nMoveUp=Up\nmoveup=Down\n", "MOVEUP", "Up"},
        {"MoveUp\nMoveUp=Esc\n", "MoveUp", ""}, // a line without "=" before hides it
        {"MoveUp=\"^U\"\n", "moveup", "^U"},
        {"MoveUp=\n", "MoveUp", ""},
        {"=Esc\n", "", ""}, // the empty name is never listed
        {"MoveUp=" + std::string(3000, 'x') + "\n", "MoveUp", std::string(2047, 'x')},
        {Fill + "MoveUpX=Esc\nmo=Enter\nMoveUp=Ctrl+U\n", "MO", "Enter"},
        {Fill + "MoveUpX=Esc\nmo=Enter\nMoveUp=Ctrl+U\n", "MoveUp", ""},
        {Fill + "MoveUpX=Esc\nmo=Enter\nMoveUp=Ctrl+U\n", "MoveUpX", ""},
        {Fill + "MoveUpX=Esc\nmo=Enter\nMoveUp=Ctrl+U\n", "k2729", "x"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Action) + " in " + Case.Section.substr(0, 40));
        TKeyStringList Map;
        Map.IniFileAndSectionName(Dir.Write("map.ini", "[KeyboardMap]\n" + Case.Section),
                                  "KeyboardMap");
        EXPECT_EQ(Map.ValueOf(Case.Action), Case.Value);
        const TKeyStringList Copy(Map); // which makes the lists
        EXPECT_EQ(Copy.ValueOf(Case.Action), Case.Value);
        EXPECT_EQ(Map.ValueOf(Case.Action), Case.Value);
    }
}

// A section the map keeps gives way to what comes after it as its lists would: later loads
// merge over it, an assignment replaces it.
TEST_F(KeyStringList, AKeptSectionGivesWayAsItsListsWould) {
    // A load after one that set a single value keeps it.
    TKeyStringList One;
    One.IniFileAndSectionName(Dir.Write("one.ini", "[KeyboardMap]\nX=1\n"), "KeyboardMap");
    One.IniFileAndSectionName(Dir.Write("two.ini", "[KeyboardMap]\nMoveUp=Esc\n"), "KeyboardMap");
    EXPECT_EQ(One.ValueOf("X"), "1");
    EXPECT_EQ(One.ValueOf("MoveUp"), "Esc");

    // Assigned, a map takes the other's state and lists, and drops the section it kept.
    TKeyStringList Assigned;
    Assigned.IniFileAndSectionName(Dir.Write("own.ini", "[KeyboardMap]\nMoveUp=Enter\nZ=1\n"),
                                   "KeyboardMap");
    TKeyStringList Other;
    Other.IniFileAndSectionName(Dir.Write("other.ini", "[KeyboardMap]\nMoveUp=Esc\n"),
                                "KeyboardMap");
    Assigned = Other;
    EXPECT_EQ(Assigned.ValueOf("MoveUp"), "Esc");
    EXPECT_EQ(Assigned.ValueOf("Z"), "");
    ASSERT_EQ(Assigned.SectionKeys().Count(), 1u);
    EXPECT_EQ(Assigned.SectionKeys()[0], "MoveUp");
    Assigned = TKeyStringList();
    EXPECT_FALSE(Assigned.Loaded());

    // A section read before loads over the one the map kept, as over its lists.
    TKeyStringList Merged;
    Merged.IniFileAndSectionName(Dir.Write("kept.ini", "[KeyboardMap]\nMoveUp=Esc\nX=1\n"),
                                 "KeyboardMap");
    TProfileSection Later;
    ReadProfileSection(Dir.Write("later.ini", "[KeyboardMap]\nMoveUp=Enter\n"), "KeyboardMap",
                       Later);
    Merged.LoadSection(Later);
    EXPECT_EQ(Merged.ValueOf("MoveUp"), "Enter");
    EXPECT_EQ(Merged.ValueOf("X"), "1");

    // A load into lists that hold no values, after one that listed names but set none.
    TKeyStringList Map;
    Map.IniFileAndSectionName(Dir.Write("a.ini", "[KeyboardMap]\nClose=\nY=\n"), "KeyboardMap");
    Map.IniFileAndSectionName((Dir.Path() / "missing.ini").string(), "KeyboardMap");
    EXPECT_EQ(Map.SectionKeys().Count(), 0u);
    Map.IniFileAndSectionName(Dir.Write("b.ini", "[KeyboardMap]\nMoveUp=Esc\n"), "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x1B);
    ASSERT_EQ(Map.SectionKeys().Count(), 1u);
    EXPECT_EQ(Map.SectionKeys()[0], "MoveUp");
}

// A section of a few entries is looked through, a larger one indexed: both answer alike, with
// the empty name's entry among the others, a later line of a name, and the list of names.
TEST_F(KeyStringList, SectionsLookedThroughAndIndexedAnswerAlike) {
    for (const int Before : {2, 8}) {
        SCOPED_TRACE(::testing::Message() << Before << " names before the empty one");
        std::string Entries;
        std::string Listed;
        for (int I = 0; I < Before * 2; ++I) {
            const std::string Name = "A" + std::to_string(I);
            Entries += Name + "=" + std::to_string(I) + "\n";
            Listed += Name + '\0';
            if (I == Before - 1) {
                Entries += "=Empty\na0=later\n";
                Listed += std::string("a0") + '\0';
            }
        }
        const std::string File = Dir.Write("map.ini", "[KeyboardMap]\n" + Entries);
        TProfileSection Section;
        ReadProfileSection(File, "KeyboardMap", Section);
        EXPECT_EQ(Section.Entries().size(), static_cast<std::size_t>(Before * 2 + 1));
        std::vector<char> Buffer(256);
        const auto Read = [&](std::optional<std::string_view> Key) {
            return std::string(Buffer.data(), Section.ReadProfileString(Key, "none", Buffer));
        };
        EXPECT_EQ(Read(std::string_view()), "Empty");
        EXPECT_EQ(Read("a0"), "0");
        for (int I = 0; I < Before * 2; ++I) {
            EXPECT_EQ(Read("a" + std::to_string(I)), std::to_string(I));
        }
        EXPECT_EQ(Read("B"), "none");
        EXPECT_EQ(Read(std::nullopt), Listed);
        TKeyStringList Map;
        Map.LoadSection(Section);
        EXPECT_EQ(Map.ValueOf("A" + std::to_string(Before * 2 - 1)),
                  std::to_string(Before * 2 - 1));
        EXPECT_EQ(Map.SectionValues().Count(), static_cast<std::size_t>(Before * 2));
    }
}

// One reading of the file serves both a report and the key map, which loads it as a load of
// the file would.
TEST_F(KeyStringList, LoadsASectionReadBefore) {
    const std::string File =
        Dir.Write("keyboard.ini", "; top\n[Other]\nMoveUp=Esc\n"
                                  "[KeyboardMap]\nmoveup=\"^U\"\nJunk\n"
                                  "MOVEUP=Esc\nClose=Enter\n[Between]\n[keyboardmap]\n"
                                  "Close=Esc\n");
    TProfileSection Section;
    std::string Lines;
    const TProfileFileResult Result =
        ReadProfileSection(File, "KeyboardMap", Section, [&](const TProfileLine& Line) {
            Lines += std::to_string(Line.Number) + ":" + std::string(Line.Name) + " ";
        });
    EXPECT_EQ(Result.Status, TProfileFileStatus::Read);
    EXPECT_EQ(Lines, "2:Other 4:KeyboardMap 5:moveup 6: 7:MOVEUP 8:Close 9:Between 10:keyboardmap ")
        << "headers, and every line of the section";
    ASSERT_TRUE(Section.Found());
    // The first entry of each name, which look-ups answer from; the later MOVEUP is not kept.
    ASSERT_EQ(Section.Entries().size(), 2u);
    EXPECT_EQ(Section.Entries()[0].Line, 5u);
    EXPECT_EQ(Section.Entries()[0].Value, "\"^U\"");
    EXPECT_EQ(Section.Entries()[1].Line, 8u);
    EXPECT_EQ(Section.Entries()[1].Name, "Close");

    TKeyStringList Map;
    Map.LoadSection(Section);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055) << "the first of a name, unquoted";
    EXPECT_EQ(Map.ShortCutOf("Close"), 0x0D);
    ASSERT_EQ(Map.SectionValues().Count(), 2u);
    EXPECT_EQ(Map.SectionValues()[0], "MOVEUP=^U") << "set under the last spelling listed";

    TKeyStringList FromFile;
    FromFile.IniFileAndSectionName(File, "KeyboardMap");
    EXPECT_EQ(FromFile.SectionValues()[0], Map.SectionValues()[0]);
    EXPECT_EQ(FromFile.SectionKeys().Count(), Map.SectionKeys().Count());

    TProfileSection Missing;
    EXPECT_EQ(ReadProfileSection((Dir.Path() / "none.ini").string(), "KeyboardMap", Missing).Status,
              TProfileFileStatus::Missing);
    EXPECT_FALSE(Missing.Found());
    Map.LoadSection(Missing);
    EXPECT_TRUE(Map.Loaded());
    EXPECT_EQ(Map.SectionKeys().Count(), 0u);
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055)
        << "earlier values stay, as a further load keeps them";
}

} // namespace
} // namespace keymap
