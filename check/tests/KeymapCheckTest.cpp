#include "check/KeymapCheck.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

namespace keymap::check {
namespace {

// Checks a file holding Text and answers its report.
TReport Check(std::string_view Text) {
    testing::TTempDir Dir;
    TReport Report = CheckFile(Dir.Write("keyboard.ini", Text));
    Report.File = "keyboard.ini";
    return Report;
}

std::string Warnings(const TReport& Report) {
    std::string Out;
    for (const TWarning& Warning : Report.Warnings) {
        Out += std::to_string(Warning.Line) + ": " + Warning.Message + "\n";
    }
    return Out;
}

TEST(KeymapCheck, AGoodFileWarnsNothing) {
    const TReport Report = Check("[KeyboardMap]\nMoveUp=Ctrl+U\nClose=VK_ESCAPE\n");
    EXPECT_EQ(Warnings(Report), "");
    EXPECT_EQ(Report.ExitStatus(), 0);
    EXPECT_EQ(Report.MoveUp, 0x4055);
    EXPECT_EQ(Report.Close, 0x1B);
}

// One fixture per warning: the line it names and the words that say why.
TEST(KeymapCheck, WarnsWhatWillNotDoWhatItsAuthorMeant) {
    struct TCase {
        const char* Name;
        const char* Entries; // after "[KeyboardMap]\n", unless it starts with "["
        std::size_t Line;
        const char* Says;
    };
    const TCase Cases[] = {
        {"spaces inside", "MoveUp=Ctrl + U\nClose=Esc\n", 2, "without them it reads Ctrl+U"},
        {"modifiers after the key", "MoveUp=U+Ctrl\nClose=Esc\n", 2, "before the key: Ctrl+U"},
        {"modifier on a VK name", "MoveUp=Ctrl+VK_UP\nClose=Esc\n", 2, "cannot be combined"},
        {"lower-case marker", "MoveUp=vk_up\nClose=Esc\n", 2, "VK_ must be written in capitals"},
        {"only modifiers", "MoveUp=Ctrl+Shift+\nClose=Esc\n", 2, "only modifiers"},
        {"unknown VK name", "MoveUp=VK_NOSUCH\nClose=Esc\n", 2, "not one of the virtual-key"},
        {"names nothing", "MoveUp=Escape\nClose=Esc\n", 2, "names no key"},
        {"empty value", "MoveUp=\nClose=Esc\n", 2, "empty"},
        {"semicolon comment", "MoveUp=Up ; arrow\nClose=Esc\n", 2, "part of the value"},
        {"Tab alone", "MoveUp=Up\nClose=Tab\n", 3, "focus navigation"},
        {"Shift+Tab", "MoveUp=Up\nClose=Shift+Tab\n", 3, "focus navigation"},
        {"modifier key's own code", "MoveUp=VK_CONTROL\nClose=Esc\n", 2, "(0x4011)"},
        {"shared shortcut", "MoveUp=Esc\nClose=VK_ESCAPE\n", 3, "share Esc"},
        {"action missing", "MoveUp=Up\n", 0, "no entry for Close"},
        {"duplicate name", "MoveUp=Up\nClose=Esc\nmoveup=Down\n", 4, "only line 2 counts"},
        {"later section", "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n[keyboardmap]\nMoveUp=Down\n", 4,
         "ignores this section"},
        {"line without equals", "MoveUp=Up\nClose=Esc\nDown\n", 4, "no \"=\""},
        {"missing section", "[Other]\nMoveUp=Up\nClose=Esc\n", 0, "no [KeyboardMap] section"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Entries = Case.Entries;
        const TReport Report =
            Check(Entries.starts_with("[") ? Entries : "[KeyboardMap]\n" + Entries);
        ASSERT_EQ(Report.Warnings.size(), 1u) << Warnings(Report);
        EXPECT_EQ(Report.Warnings[0].Line, Case.Line);
        EXPECT_NE(Report.Warnings[0].Message.find(Case.Says), std::string::npos)
            << Report.Warnings[0].Message;
        EXPECT_EQ(Report.ExitStatus(), 1);
    }
}

TEST(KeymapCheck, AFileThatCannotBeReadExitsWithTwo) {
    testing::TTempDir Dir;
    const TReport Missing = CheckFile((Dir.Path() / "keyboard.ini").string());
    EXPECT_FALSE(Missing.Readable);
    EXPECT_EQ(Missing.ExitStatus(), 2);
    EXPECT_EQ(CheckFile(Dir.Path().string()).ExitStatus(), 2) << "a directory";
}

TEST(KeymapCheck, ReportsTheEntriesAsTheProgramReadsThem) {
    const TReport Report = Check("; keys\n"
                                 "[KeyboardMap]\n"
                                 "MoveUp = \"Ctrl+U\"\n"
                                 "Extra=VK_numpad5\n"
                                 "Close=Esc\n"
                                 "MOVEUP=Up\n");
    EXPECT_EQ(FormatText(Report), "keyboard.ini, section [KeyboardMap]\n"
                                  "\n"
                                  "line  key     value       shortcut  text\n"
                                  "   3  MoveUp  Ctrl+U      0x4055    Ctrl+U      MoveUp\n"
                                  "   4  Extra   VK_numpad5  0x0065    VK_NUMPAD5\n"
                                  "   5  Close   Esc         0x001B    Esc         Close\n"
                                  "   6  MOVEUP  Up          0x0026    Up          MoveUp, "
                                  "ignored: line 3 counts\n"
                                  "\n"
                                  "MoveUp  0x4055  Ctrl+U\n"
                                  "Close   0x001B  Esc\n"
                                  "\n"
                                  "warnings:\n"
                                  "  line 6: \"MOVEUP\" again: only line 3 counts\n");
    const std::string Json = FormatJson(Report);
    EXPECT_NE(
        Json.find(R"({"line": 3, "key": "MoveUp", "value": "Ctrl+U", "shortcut": 16469, )"
                  R"("hex": "0x4055", "text": "Ctrl+U", "action": "MoveUp", "counts": true})"),
        std::string::npos)
        << Json;
    EXPECT_NE(Json.find(R"("status": 1)"), std::string::npos);
}

TEST(KeymapCheck, TriesTextWithoutAFile) {
    const std::vector<TTextRow> Rows = {CheckText("ctrl+shift+u"), CheckText("VK_F5"),
                                        CheckText("Ctrl+ U")};
    EXPECT_EQ(Rows[0].ShortCut, 0x6055);
    EXPECT_EQ(Rows[0].Canonical, "Shift+Ctrl+U");
    EXPECT_EQ(Rows[1].ShortCut, 0x74);
    EXPECT_EQ(Rows[1].Canonical, "VK_F5");
    EXPECT_EQ(Rows[2].ShortCut, 0);
    EXPECT_NE(Rows[2].Reason.find("spaces"), std::string::npos);
    EXPECT_EQ(FormatJson({Rows[1]}),
              "[\n  {\"input\": \"VK_F5\", \"shortcut\": 116, \"hex\": \"0x0074\", \"text\": "
              "\"VK_F5\", \"reason\": \"\"}\n]\n");
}

} // namespace
} // namespace keymap::check
