#include "check/KeymapCheck.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// 2,000 names of twelve characters fill more than the 16,384 bytes the reader lists: the
// program never sees MoveUp, and neither its row nor the summary may say otherwise.
TEST(KeymapCheck, EntriesPastTheNameLimitAreWarnedAndDoNotCount) {
    std::string File = "[KeyboardMap]\nClose=Esc\n";
    for (int I = 0; I < 2000; ++I) {
        char Name[16];
        std::snprintf(Name, sizeof Name, "OtherKey%04d", I);
        File += std::string(Name) + "=x\n";
    }
    File += "MoveUp=Ctrl+U\n";
    const TReport Report = Check(File);
    EXPECT_EQ(Report.MoveUp, 0);
    EXPECT_EQ(Report.Close, 0x1B);
    ASSERT_EQ(Report.Entries.size(), 2002u);
    const TEntryRow& MoveUp = Report.Entries.back();
    EXPECT_EQ(MoveUp.Line, 2003u);
    EXPECT_FALSE(MoveUp.Seen);
    EXPECT_TRUE(Report.Entries[1260].Seen) << "the last name listed, cut to nine characters";
    EXPECT_FALSE(Report.Entries[1261].Seen) << "the first name not listed";

    const std::string Text = FormatText(Report);
    EXPECT_NE(
        Text.find("2003  MoveUp        Ctrl+U  0x4055    Ctrl+U  MoveUp, unseen: past the key "
                  "name limit\n"),
        std::string::npos);
    EXPECT_NE(Text.find("\nMoveUp  0x0000  -\n"), std::string::npos);
    const std::string Json = FormatJson(Report);
    EXPECT_NE(
        Json.find(R"({"line": 2003, "key": "MoveUp", "value": "Ctrl+U", "shortcut": 16469, )"
                  R"("hex": "0x4055", "text": "Ctrl+U", "action": "MoveUp", "counts": false})"),
        std::string::npos);
    const std::string All = Warnings(Report);
    EXPECT_NE(All.find("2003: \"MoveUp\" is past the 16384 bytes of key names the reader "
                       "lists: the program never sees this entry"),
              std::string::npos)
        << All.substr(0, 300);
    EXPECT_EQ(All.find("no entry for MoveUp"), std::string::npos);
    EXPECT_EQ(Report.ExitStatus(), 1);
}

// A name that only partly fits is listed cut short, and the program looks that name up.
TEST(KeymapCheck, ANameCutAtTheLimitIsWarned) {
    std::string File = "[KeyboardMap]\n";
    for (int I = 0; I < 2730; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "K%04d", I);
        File += std::string(Name) + "=x\n";
    }
    File += "MoveUpX=Esc\n";
    const std::string All = Warnings(Check(File));
    EXPECT_NE(All.find("2732: \"MoveUpX\" is cut to \"Mo\" by the 16384 bytes of key names"),
              std::string::npos)
        << All.substr(0, 300);
}

#ifndef _WIN32
// The file is opened as the program opens it: a FIFO without a writer is refused at once.
TEST(KeymapCheck, AFifoIsRefusedWithoutWaiting) {
    testing::TTempDir Dir;
    const std::string Fifo = (Dir.Path() / "keyboard.ini").string();
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const TReport Report = CheckFile(Fifo);
    EXPECT_EQ(Report.ExitStatus(), 2);
    EXPECT_EQ(Warnings(Report), "0: not a regular file: the program reads it as missing\n");
}
#endif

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
