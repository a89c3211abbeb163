// What --keys lists and how a report names the layout it was made on, as a user reads both.

#include "check/LayoutReport.h"
#include "check/KeymapCheck.h"
#include "keymap/KeyboardLayout.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace keymap::check {
namespace {

// The layout under test is state the whole process shares: a test picks one with Use or
// UseLayoutArgument, and FormatKeys, LayoutHead, WithLayout and CheckText then answer by it with
// no layout passed to them. SetUp skips the test where no layout can be chosen, and TearDown goes
// back to the US layout so that one test's choice does not reach the next. The expected texts are
// compared byte for byte, with Lines, Columns and HasLine to take the key table apart and
// ExpectTable to hold its every row to one form.
class LayoutReport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!LayoutsSelectable()) {
            GTEST_SKIP() << "the user's own layout names the keys here";
        }
    }
    void TearDown() override { UseUsLayout(); }

    // A layout that falls back to US gives a warning and no error, so the warning must be empty
    // too, or a test could run on the wrong names. The ASSERT leaves only this function: after a
    // failure the calling test goes on with the layout it had.
    static void Use(std::string_view Layout) {
        std::string Warning;
        ASSERT_EQ(UseLayoutArgument(Layout, Warning), std::nullopt) << Layout;
        EXPECT_EQ(Warning, "");
    }
};

// The newline that ends the text adds no empty entry, while blank lines inside it are kept:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& Text) {
    std::vector<std::string> Out;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) {
        Out.push_back(Line);
    }
    return Out;
}

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so one column for each code
// point: "\xc3\x9c" is two bytes and one column.
std::size_t Columns(std::string_view Text) {
    std::size_t Width = 0;
    for (const char C : Text) {
        Width += (static_cast<unsigned char>(C) & 0xC0) != 0x80 ? 1 : 0;
    }
    return Width;
}

// The newline on both sides makes the match a whole line, so a row with a further column does not
// pass for the shorter one. The first line of Text has no newline before it and is never found;
// the tests check it with starts_with.
bool HasLine(const std::string& Text, const std::string& Line) {
    return Text.find("\n" + Line + "\n") != std::string::npos;
}

// Each row: the name padded to 14 columns, the code, and two spaces before a virtual-key name;
// the codes rising, the modifiers last.
void ExpectTable(const std::string& Table) {
    const std::vector<std::string> Rows = Lines(Table);
    // Title, blank line, heading and the three modifiers make six lines, so more than six means
    // that at least one key is listed. It also guards the fixed indexes below.
    ASSERT_GT(Rows.size(), 6u);
    EXPECT_EQ(Rows[1], "");
    EXPECT_EQ(Rows[2], "name          code    virtual key");
    // Starting at 0 and asking for strictly more each time rules out a code of 0 and a code listed
    // twice. The modifiers, from 0x2000 up, come under the same check.
    unsigned Previous = 0;
    for (std::size_t I = 3; I < Rows.size(); ++I) {
        const std::string& Row = Rows[I];
        SCOPED_TRACE(Row);
        // The space is part of the search, so Code is the last column of the padding, and Code + 1
        // is both the width of the name column and the start of the code: "BkSp" and ten spaces
        // make 14.
        const std::size_t Code = Row.find(" 0x");
        ASSERT_NE(Code, std::string::npos);
        EXPECT_EQ(Columns(Row.substr(0, Code + 1)), 14u);
        const std::string Rest = Row.substr(Code + 1);
        ASSERT_GE(Rest.size(), 6u);
        // "0x0041" alone is six characters; in "0x0008  VK_BACK" the name begins at offset 8.
        if (Rest.size() > 6) {
            EXPECT_EQ(Rest.substr(6, 2), "  ");
            EXPECT_NE(Rest[8], ' ');
        }
        // Base 16 accepts the "0x" in front, so "0x0070" reads as 112.
        const unsigned Value = std::strtoul(Rest.substr(0, 6).c_str(), nullptr, 16);
        EXPECT_GT(Value, Previous);
        Previous = Value;
    }
}

TEST_F(LayoutReport, KeysOfTheUsLayout) {
    Use("us");
    const std::string Table = FormatKeys(false);
    EXPECT_TRUE(Table.starts_with("keys on the layout us\n"
                                  "\n"
                                  "name          code    virtual key\n"
                                  "BkSp          0x0008  VK_BACK\n"
                                  "Tab           0x0009  VK_TAB\n"))
        << Table;
    for (const char* Line : {
             "Esc           0x001B  VK_ESCAPE",
             "Space         0x0020  VK_SPACE",
             "1             0x0031",
             "A             0x0041",
             "Z             0x005A",
             "F1            0x0070  VK_F1",
             "F24           0x0087  VK_F24",
             "Num 5         0x000C  VK_CLEAR",
             "Right Shift   0x00A1  VK_RSHIFT",
             ";             0x00BA",
             "\\\\            0x00DC", // a backslash shows doubled, in one column more
             "'             0x00DE",
         }) {
        EXPECT_TRUE(HasLine(Table, Line)) << Line;
    }
    // A name that reads back as another code is listed once, at that code.
    for (const char* Line :
         {"Num 1         0x0061  VK_NUMPAD1", "Shift         0x00A0  VK_LSHIFT"}) {
        // Only the name at this code is ruled out; the same name may stand in another row.
        EXPECT_FALSE(HasLine(Table, Line)) << Line;
    }
    // Pinning the end as one piece shows that no key comes between 0x00E2 and the modifiers, and
    // that the last row ends in a newline.
    EXPECT_TRUE(Table.ends_with("\n<             0x00E2\n"
                                "Shift+        0x2000  modifier, before the key\n"
                                "Ctrl+ or ^    0x4000  modifier, before the key\n"
                                "Alt+          0x8000  modifier, before the key\n"))
        << Table;
    // The samples above prove single rows; this holds all the others to the same form and order.
    ExpectTable(Table);
}

// Keys that type something else are named by it, and "Ü" takes one column of the padding.
TEST_F(LayoutReport, KeysOfTheGermanLayout) {
    Use("de");
    const std::string Table = FormatKeys(false);
    EXPECT_TRUE(Table.starts_with("keys on the layout de\n\nname          code    virtual key\n"))
        << Table;
    for (const char* Line : {
             "Y             0x0059",
             "Z             0x005A",
             "\xc3\x9c             0x00BA",
             "#             0x00BF",
             "\xc3\x9f             0x00DB",
             "<             0x00E2",
             "F12           0x007B  VK_F12",
         }) {
        EXPECT_TRUE(HasLine(Table, Line)) << Line;
    }
    // The code 0x00BA is "Ü" here, so a US name left over from another layout would show up as
    // this row.
    EXPECT_FALSE(HasLine(Table, ";             0x00BA"));
    EXPECT_TRUE(Table.ends_with("Alt+          0x8000  modifier, before the key\n"));
    ExpectTable(Table);

    // The comma of the argument becomes parentheses in the title. Changing the layout inside one
    // test also shows that FormatKeys goes by the layout in use when it is called.
    Use("us,dvorak");
    EXPECT_TRUE(FormatKeys(false).starts_with("keys on the layout us(dvorak)\n\n"));
}

TEST_F(LayoutReport, KeysAsJson) {
    Use("us");
    const std::string Json = FormatKeys(true);
    EXPECT_TRUE(Json.starts_with(
        "{\n"
        "  \"layout\": \"us\",\n"
        "  \"keys\": [\n"
        "    {\"name\": \"BkSp\", \"code\": \"0x0008\", \"virtualKey\": \"VK_BACK\"},\n"))
        << Json;
    // These are raw strings, so the backslash row holds the two characters of a JSON escape: the
    // name decodes to a single backslash, where the table shows two.
    for (
        const char* Line : {
            R"(    {"name": "Esc", "code": "0x001B", "virtualKey": "VK_ESCAPE"},)",
            R"(    {"name": "1", "code": "0x0031", "virtualKey": ""},)",
            R"(    {"name": "F1", "code": "0x0070", "virtualKey": "VK_F1"},)",
            R"(    {"name": "\\", "code": "0x00DC", "virtualKey": ""},)",
            R"(    {"name": "Shift+", "code": "0x2000", "virtualKey": "modifier, before the key"},)",
        }) {
        EXPECT_TRUE(HasLine(Json, Line)) << Line;
    }
    // The last object has no comma after it, and the end of the text pins that.
    EXPECT_TRUE(Json.ends_with(
        "\n    {\"name\": \"Ctrl+ or ^\", \"code\": \"0x4000\", \"virtualKey\": \"modifier, "
        "before the key\"},\n"
        "    {\"name\": \"Alt+\", \"code\": \"0x8000\", \"virtualKey\": \"modifier, before the "
        "key\"}\n"
        "  ]\n"
        "}\n"))
        << Json;
    // The same keys as the table, one object each.
    const std::vector<std::string> Rows = Lines(Json);
    // Five lines of the JSON are not keys: the two braces, "layout", the opening of "keys" and its
    // closing bracket. The table has three: title, blank line and heading.
    EXPECT_EQ(Rows.size() - 5, Lines(FormatKeys(false)).size() - 3);

    Use("de");
    const std::string German = FormatKeys(true);
    EXPECT_TRUE(German.starts_with("{\n  \"layout\": \"de\",\n  \"keys\": [\n"));
    EXPECT_TRUE(HasLine(German, "    {\"name\": \"\xc3\x9c\", \"code\": \"0x00BA\", "
                                "\"virtualKey\": \"\"},"));
    EXPECT_TRUE(HasLine(German, R"(    {"name": "#", "code": "0x00BF", "virtualKey": ""},)"));
}

TEST_F(LayoutReport, AnUnknownLayoutIsAUsageError) {
    Use("de");
    // A known layout with an unknown variant is refused like an unknown layout, and the message
    // repeats the whole argument.
    for (const char* Argument : {"xx", "de,nosuch"}) {
        std::string Warning;
        EXPECT_EQ(UseLayoutArgument(Argument, Warning),
                  "unknown keyboard layout " + std::string(Argument) +
                      " (LAYOUT[,VARIANT] as XKB names them, such as de or us,dvorak)");
        EXPECT_EQ(Warning, "");
    }
    std::string Warning;
    // The escape byte comes out as the four characters \x1b, since a raw one could start a control
    // sequence on the terminal that shows the message.
    EXPECT_EQ(UseLayoutArgument("x\x1b", Warning),
              "unknown keyboard layout x\\x1b (LAYOUT[,VARIANT] as XKB names them, such as de "
              "or us,dvorak)");
}

// A layout that is there but does not compile: the report goes on with the US names, and says
// so.
TEST_F(LayoutReport, ALayoutThatDoesNotCompileFallsBackToUs) {
    // With the German layout in use first, the "us" that LayoutDescription gives below has to come
    // from the fallback.
    Use("de");
    testing::TTempDir Home;
    std::filesystem::create_directories(Home.Path() / ".xkb" / "symbols");
    Home.Write(".xkb/symbols/kmbroken", "xkb_symbols \"basic\" { this is not a keymap };\n");
    const char* Saved = std::getenv("HOME");
    // A copy, because setenv may invalidate what getenv returned; after that Saved only tells
    // whether HOME was set at all.
    const std::string OldHome = Saved ? Saved : "";
    ::setenv("HOME", Home.Path().c_str(), 1);
    std::string Warning;
    const std::optional<std::string> Error = UseLayoutArgument("kmbroken", Warning);
    // Restored before the expectations, and unset if it was unset, since an empty HOME is not the
    // same as none. No ASSERT may come between the two changes: it would leave the test with HOME
    // on a folder that is about to go.
    Saved ? ::setenv("HOME", OldHome.c_str(), 1) : ::unsetenv("HOME");
    EXPECT_EQ(Error, std::nullopt);
    EXPECT_EQ(Warning,
              "the keymap of the layout kmbroken does not compile: the keys are named by the US "
              "layout");
    EXPECT_EQ(LayoutDescription(), "us");
    EXPECT_TRUE(HasLine(FormatKeys(false), "Z             0x005A"));
}

// The warning's quotes, backslashes and control characters escaped in JSON, other UTF-8 as it
// is; the text form takes it as it is given (already made visible).
TEST_F(LayoutReport, TheLayoutLineAndField) {
    Use("de");
    const std::string Warning = "\"q\" \\ \x01\x1f \xc3\x9c~";
    EXPECT_EQ(LayoutHead(false, ""), "keyboard layout: de\n");
    EXPECT_EQ(LayoutHead(false, "it said so"), "keyboard layout: de (it said so)\n");
    // The JSON head is a fragment that ends in a comma, so a member has to follow it. Without a
    // warning the "layoutWarning" field is left out, not written empty.
    EXPECT_EQ(LayoutHead(true, ""), "  \"layout\": \"de\",\n");
    EXPECT_EQ(LayoutHead(true, Warning),
              "  \"layout\": \"de\", \"layoutWarning\": \"\\\"q\\\" \\\\ \\u0001\\u001f "
              "\xc3\x9c~\",\n");

    EXPECT_EQ(WithLayout("body\n", false, ""), "keyboard layout: de\nbody\n");
    EXPECT_EQ(WithLayout("body\n", false, "w"), "keyboard layout: de (w)\nbody\n");
    // In JSON the head goes in after the opening brace and its newline, so the layout is the first
    // member; in text it simply comes before the body.
    EXPECT_EQ(WithLayout("{\n  \"file\": \"f\"\n}\n", true, ""),
              "{\n  \"layout\": \"de\",\n  \"file\": \"f\"\n}\n");
    EXPECT_EQ(WithLayout("{\n  \"file\": \"f\"\n}\n", true, "w"),
              "{\n  \"layout\": \"de\", \"layoutWarning\": \"w\",\n  \"file\": \"f\"\n}\n");
}

// --text: a first line of text, or the field at the front of every row of the JSON array.
TEST_F(LayoutReport, TheTextReport) {
    Use("de");
    // "#" is a key name of the German layout, 0x00BF or 191, so the rows are made after Use. "Foo"
    // names no key and has the code 0, with "-" as its canonical text here and an empty string in
    // the JSON.
    const std::vector<TTextRow> Rows = {CheckText("#"), CheckText("Foo")};
    EXPECT_EQ(WithLayout(FormatText(Rows), false, ""),
              "keyboard layout: de\n"
              "text  shortcut  canonical\n"
              "#     0x00BF    #\n"
              "Foo   0x0000    -          names no key; keymap-check --keys lists the names "
              "there are\n");
    const std::string Json = FormatJson(Rows);
    EXPECT_EQ(WithLayout(Json, true, ""),
              "[\n"
              "  {\"layout\": \"de\", \"input\": \"#\", \"shortcut\": 191, \"hex\": \"0x00BF\", "
              "\"text\": \"#\", \"reason\": \"\"},\n"
              "  {\"layout\": \"de\", \"input\": \"Foo\", \"shortcut\": 0, \"hex\": \"0x0000\", "
              "\"text\": \"\", \"reason\": \"names no key; keymap-check --keys lists the names "
              "there are\"}\n"
              "]\n");
    const std::string Warned = WithLayout(Json, true, "a \"w\"");
    EXPECT_TRUE(Warned.starts_with("[\n  {\"layout\": \"de\", \"layoutWarning\": \"a \\\"w\\\"\", "
                                   "\"input\": \"#\", "))
        << Warned;
    // The newline in front ties the match to the second row's own beginning, which shows that the
    // field is on more than the first row.
    EXPECT_NE(Warned.find("\n  {\"layout\": \"de\", \"layoutWarning\": \"a \\\"w\\\"\", "
                          "\"input\": \"Foo\", "),
              std::string::npos)
        << Warned;
}

class TCollected final : public TOutput {
public:
    // Appends, so a report that arrives in several pieces is joined in the order it was written.
    void Write(std::string_view Text) override { FText += Text; }
    std::string FText;
};

// A file's report begins with the layout, before the file's own lines or members.
TEST_F(LayoutReport, TheFileReport) {
    Use("us,dvorak");
    testing::TTempDir Dir;
    const auto File = Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=Esc\n");
    TCollected Text;
    // The report object is a temporary that ends with this statement, so the text is complete when
    // it is read below. The name given is the one shown, in place of the path in the temporary
    // folder.
    CheckFile(File, *TextReport(Text, "keyboard.ini", LayoutHead(false, "")));
    EXPECT_TRUE(Text.FText.starts_with("keyboard layout: us(dvorak)\n"
                                       "keyboard.ini, section [KeyboardMap]\n"))
        << Text.FText;
    TCollected Json;
    // The head is passed in ready made, so its form has to be the JSON one to match the report.
    CheckFile(File, *JsonReport(Json, "keyboard.ini", LayoutHead(true, "w")));
    EXPECT_TRUE(Json.FText.starts_with("{\n"
                                       "  \"layout\": \"us(dvorak)\", \"layoutWarning\": \"w\",\n"
                                       "  \"file\": \"keyboard.ini\",\n"))
        << Json.FText;
}

} // namespace
} // namespace keymap::check
