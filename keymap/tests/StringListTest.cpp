#include "keymap/StringList.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {
namespace {

TEST(StringList, FindsTheFirstWholeElementIgnoringCase) {
    TStringList List;
    for (const char* Text : {"VK_UP", "Other", "vk_up", "VK_UP2"}) {
        List.Add(Text);
    }
    EXPECT_EQ(List.IndexOf("vk_Up"), 0u);
    EXPECT_EQ(List.IndexOf("VK_UP2"), 3u);
    EXPECT_EQ(List.IndexOf("VK_U"), std::nullopt);
    EXPECT_EQ(List.IndexOf(""), std::nullopt);
}

TEST(StringList, FindsLinesByTheNameBeforeTheFirstEquals) {
    TStringList List;
    for (const char* Text : {"NoEquals", "a=1", "A=2", "b==c", "=empty"}) {
        List.Add(Text);
    }
    EXPECT_EQ(List.IndexOfName("a"), 1u);
    EXPECT_EQ(List.IndexOfName("B"), 3u);
    EXPECT_EQ(List.IndexOfName(""), 4u);
    EXPECT_EQ(List.IndexOfName("NoEquals"), std::nullopt);
    EXPECT_EQ(List.IndexOfName("b="), std::nullopt);
}

// A copy, made or assigned over a list of any state, holds the lines of the list it copies and
// finds their names, and each then changes apart from the other: for a list of nothing yet, of
// room alone, and of lines.
TEST(StringList, CopiesHoldTheSameLinesAndChangeApart) {
    const struct {
        const char* Name;
        void (*Fill)(TStringList&);
        std::vector<std::string> Lines;
    } States[] = {
        {"new", [](TStringList&) {}, {}},
        {"room", [](TStringList& List) { List.Reserve(4); }, {}},
        {"lines",
         [](TStringList& List) {
             List.Add("A=1");
             List.Add("B");
         },
         {"A=1", "B"}},
    };
    const auto LinesOf = [](const TStringList& List) {
        return std::vector<std::string>(List.begin(), List.end());
    };
    for (const auto& From : States) {
        for (const auto& Over : States) {
            SCOPED_TRACE(std::string(From.Name) + " over " + Over.Name);
            TStringList Source;
            From.Fill(Source);
            TStringList Made(Source);
            TStringList Assigned;
            Over.Fill(Assigned);
            Assigned = Source;
            for (TStringList* Copy : {&Made, &Assigned}) {
                EXPECT_EQ(LinesOf(*Copy), From.Lines);
                EXPECT_EQ(Copy->IndexOfName("a"),
                          From.Lines.empty() ? std::nullopt : std::optional<std::size_t>(0));
                Copy->SetValue("C", "3");
                EXPECT_EQ(Copy->Count(), From.Lines.size() + 1);
            }
            EXPECT_EQ(LinesOf(Source), From.Lines);
            EXPECT_EQ(Source.IndexOfName("C"), std::nullopt);
            Source.Add("D=4");
            EXPECT_EQ(Made.IndexOfName("D"), std::nullopt);
            EXPECT_EQ(Assigned.IndexOfName("D"), std::nullopt);
        }
    }
}

TEST(StringList, SetValueReplacesAppendsAndDeletes) {
    TStringList List;
    List.SetValue("MoveUp", "Ctrl+U");
    List.SetValue("Close", "Esc");
    List.SetValue("MOVEUP", "VK_UP");
    ASSERT_EQ(List.Count(), 2u);
    EXPECT_EQ(List[0], "MOVEUP=VK_UP");
    EXPECT_EQ(List[1], "Close=Esc");

    List.SetValue("moveup", "");
    ASSERT_EQ(List.Count(), 1u);
    EXPECT_EQ(List.IndexOfName("Close"), 0u) << "look-ups follow a deletion";
    EXPECT_EQ(List.IndexOfName("MoveUp"), std::nullopt);

    List.SetValue("Missing", "");
    EXPECT_EQ(List.Count(), 1u);
}

// A name with "=" makes a line whose name is the text before its first "=", whether or not
// the list has room reserved for the line.
TEST(StringList, SetValueOfANameWithEqualsNamesTheLineByItsFirstPart) {
    for (const std::size_t Room : {0, 4}) {
        SCOPED_TRACE(Room);
        TStringList List;
        List.Reserve(Room);
        List.SetValue("a=b", "1");
        ASSERT_EQ(List.Count(), 1u);
        EXPECT_EQ(List[0], "a=b=1");
        EXPECT_EQ(List.IndexOfName("A"), 0u);
        EXPECT_EQ(List.IndexOfName("a=b"), std::nullopt);
    }
}

// Deleting or clearing lines leaves the look-ups by name to the lines that stay: a line
// without "=" whose text was a name before is no name now.
TEST(StringList, LookUpsFollowDeletesAndClears) {
    TStringList List;
    for (const char* Text : {"A=1", "B=2", "a=3", "C"}) {
        List.Add(Text);
    }
    List.Delete(0);
    EXPECT_EQ(std::vector<std::string>(List.begin(), List.end()),
              (std::vector<std::string>{"B=2", "a=3", "C"}));
    EXPECT_EQ(List.IndexOfName("A"), 1u);
    EXPECT_EQ(List.IndexOfName("b"), 0u);

    List.Clear();
    EXPECT_EQ(List.Count(), 0u);
    EXPECT_EQ(List.IndexOf("B=2"), std::nullopt);
    EXPECT_EQ(List.IndexOfName("B"), std::nullopt);
    List.Add("B");
    EXPECT_EQ(List.IndexOfName("B"), std::nullopt);
    List.Add("b=4");
    EXPECT_EQ(List.IndexOfName("B"), 1u);
}

// The name index grows past any reservation, and is rebuilt after a deletion.
TEST(StringList, FindsEveryNameOfALongList) {
    TStringList List;
    List.Reserve(10);
    for (int I = 0; I < 1000; ++I) {
        List.SetValue("Name" + std::to_string(I), std::to_string(I));
    }
    List.SetValue("NAME7", "seven");
    List.SetValue("name3", "");
    ASSERT_EQ(List.Count(), 999u);
    EXPECT_EQ(List[3], "Name4=4");
    EXPECT_EQ(List[6], "NAME7=seven");
    EXPECT_EQ(List.IndexOfName("Name3"), std::nullopt);
    for (int I = 4; I < 1000; ++I) {
        ASSERT_EQ(List.IndexOfName("nAME" + std::to_string(I)), static_cast<std::size_t>(I - 1));
    }
}

// SetValue with a name and a value that are views of the list's own strings, which a new or
// rewritten line must not overwrite or move before it has copied them.
TEST(StringList, SetValueTakesTextFromTheListItself) {
    struct TPart {
        std::size_t Line, Offset, Size;
    };
    struct TCase {
        const char* What;
        std::vector<std::string> Lines;
        TPart Name, Value;
        std::vector<std::string> Expected;
    };
    const TCase Cases[] = {
        {"a value from the line it replaces",
         {"Key=a value longer than a short string"},
         {0, 0, 3},
         {0, 0, 38},
         {"Key=Key=a value longer than a short string"}},
        {"a new line made of two others, as the list grows",
         {"Left", "Right"},
         {0, 0, 4},
         {1, 0, 5},
         {"Left", "Right", "Left=Right"}},
        {"a long new line, as the list grows",
         {"A name longer than any short string", "a value longer than any short string"},
         {0, 0, 36},
         {1, 0, 36},
         {"A name longer than any short string", "a value longer than any short string",
          "A name longer than any short string=a value longer than any short string"}},
        {"a name with \"=\", appended", {"a=1"}, {0, 0, 3}, {0, 2, 1}, {"a=1", "a=1=1"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TStringList List;
        for (const std::string& Line : Case.Lines) {
            List.Add(Line);
        }
        const auto View = [&](TPart Part) {
            return std::string_view(List[Part.Line]).substr(Part.Offset, Part.Size);
        };
        List.SetValue(View(Case.Name), View(Case.Value));
        EXPECT_EQ(std::vector<std::string>(List.begin(), List.end()), Case.Expected);
    }
}

// The same where the list's storage moves to make room for the new line: what it leaves is
// overwritten at once (the allocator told to fill what is freed; a checking allocator refuses,
// and finds such a read itself), so a line written from the old storage would read the
// filler. Lists of every length up to past two moves.
TEST(StringList, SetValueCopiesItsTextBeforeTheListMoves) {
#if defined(__GLIBC__)
    const bool Filling = mallopt(M_PERTURB, 0x5A) == 1;
#endif
    std::vector<std::string> Wrong;
    for (int Count = 2; Count <= 130; ++Count) {
        TStringList List;
        for (int I = 0; I < Count; ++I) {
            List.Add(std::string("L").append(std::to_string(I)));
        }
        List.SetValue(std::string_view(List[0]), std::string_view(List[1]));
        if (List.Count() != static_cast<std::size_t>(Count) + 1 || List[Count] != "L0=L1") {
            Wrong.push_back(
                std::to_string(Count).append(" lines: ").append(List[List.Count() - 1]));
        }
    }
#if defined(__GLIBC__)
    if (Filling) {
        mallopt(M_PERTURB, 0);
    }
#endif
    EXPECT_EQ(Wrong, std::vector<std::string>());
}

} // namespace
} // namespace keymap
