/*
 * Drives the keymap checker from outside. Small keyboard.ini files, or single texts without a
 * file, go in, and the tests compare the warnings, entries, action values and exit status that
 * come back, then the text and JSON made from them. Many tests are tables whose loop traces the
 * case name and sends its file through Check, with Warnings flattening the list for whole
 * comparisons. Tests share no state, since each file lives in a temporary folder of its own. Lines
 * count from 1, with 0 for a warning about the file as a whole.
 */
#include "check/KeymapCheck.h"
#include "check/tests/OutputChecks.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace keymap::check {
namespace {

// Checks a file holding Text and answers its report.
TReport Check(std::string_view Text) {
    // Dir must outlive the CheckFile call, because the file is read from that folder. The report
    // goes back by value and is used after Dir is gone.
    testing::TTempDir Dir;
    TReport Report = CheckFile(Dir.Write("keyboard.ini", Text));
    // The real path differs from run to run, and both report formats print File. A fixed name lets
    // the tests compare whole documents.
    Report.File = "keyboard.ini";
    return Report;
}

// Joins the warnings in report order, one "line: message" a row, so a test can compare the whole
// list or search it as one string. A report without warnings gives an empty string, and a warning
// about no line starts with "0: ". Columns are left out, so tests that care about them read the
// warning itself.
std::string Warnings(const TReport& Report) {
    std::string Out;
    for (const TWarning& Warning : Report.Warnings) {
        Out += std::to_string(Warning.Line) + ": " + Warning.Message + "\n";
    }
    return Out;
}

// Pins the number format the other tests use: the low byte is the virtual-key code and the
// modifiers are bits above it. Ctrl+U is 0x4000 for Ctrl plus 0x55 for U, so 0x4055, while
// VK_ESCAPE alone is 0x1B. No warnings means exit status 0.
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
        {"spaces inside", "MoveUp=Ctrl + U\nClose=Esc\n", 2,
         "spaces are part of the text; did you mean Ctrl+U?"},
        {"modifiers after the key", "MoveUp=U+Ctrl\nClose=Esc\n", 2,
         "before the key; did you mean Ctrl+U?"},
        {"modifier on a VK name", "MoveUp=Ctrl+VK_UP\nClose=Esc\n", 2, "takes no modifier"},
        {"lower-case marker", "MoveUp=vk_up\nClose=Esc\n", 2, "VK_ must be written in capitals"},
        {"only modifiers", "MoveUp=Ctrl+Shift+\nClose=Esc\n", 2, "only modifiers"},
        {"unknown VK name", "MoveUp=VK_NOSUCH\nClose=Esc\n", 2, "not one of the virtual-key"},
        {"names nothing", "MoveUp=Escape\nClose=Esc\n", 2, "names no key"},
        {"empty value", "MoveUp=\nClose=Esc\n", 2, "empty"},
        {"semicolon comment", "MoveUp=Up ; arrow\nClose=Esc\n", 2, "part of the value"},
        {"Tab alone", "MoveUp=Up\nClose=Tab\n", 3, "focus navigation"},
        {"Shift+Tab", "MoveUp=Up\nClose=Shift+Tab\n", 3, "focus navigation"},
        {"modifier key's own code", "MoveUp=VK_CONTROL\nClose=Esc\n", 2, "(0x4011)"},
        {"Shift's own code", "MoveUp=VK_SHIFT\nClose=Esc\n", 2, "(0x2010)"},
        {"Alt's own code", "MoveUp=Up\nClose=VK_MENU\n", 3, "(0x8012)"},
        {"Break without Ctrl", "MoveUp=VK_CANCEL\nClose=Esc\n", 2, "Ctrl held (0x4003)"},
        {"left mouse button", "MoveUp=VK_LBUTTON\nClose=Esc\n", 2, "mouse buttons never arrive"},
        {"right mouse button", "MoveUp=Up\nClose=VK_RBUTTON\n", 3, "mouse buttons never arrive"},
        {"middle mouse button", "MoveUp=VK_MBUTTON\nClose=Esc\n", 2, "mouse buttons never arrive"},
        {"left Shift", "MoveUp=VK_LSHIFT\nClose=Esc\n", 2, "left and right modifier codes"},
        {"right Shift", "MoveUp=VK_RSHIFT\nClose=Esc\n", 2, "left and right modifier codes"},
        {"left Ctrl", "MoveUp=VK_LCONTROL\nClose=Esc\n", 2, "left and right modifier codes"},
        {"right Ctrl", "MoveUp=VK_RCONTROL\nClose=Esc\n", 2, "left and right modifier codes"},
        {"left Alt", "MoveUp=VK_LMENU\nClose=Esc\n", 2, "left and right modifier codes"},
        {"right Alt", "MoveUp=Up\nClose=VK_RMENU\n", 3, "left and right modifier codes"},
        {"shared shortcut", "MoveUp=Esc\nClose=VK_ESCAPE\n", 3, "share Esc"},
        {"action missing", "MoveUp=Up\n", 0, "no entry for Close"},
        {"duplicate name", "MoveUp=Up\nClose=Esc\nmoveup=Down\n", 4, "only line 2 counts"},
        {"later section", "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n[keyboardmap]\nMoveUp=Down\n", 4,
         "ignores this section"},
        {"line without equals", "MoveUp=Up\nClose=Esc\nDown\n", 4, "no \"=\""},
        {"missing section", "[Other]\nMoveUp=Up\nClose=Esc\n", 0, "no [KeyboardMap] section"},
        // the line numbers whatever ends the lines
        {"CR LF line ends", "[KeyboardMap]\r\n\r\nMoveUp=Up\r\n; x\r\nClose=Tab\r\n", 5,
         "focus navigation"},
        {"lone CR line ends", "[KeyboardMap]\r\rMoveUp=Up\r; x\rClose=Tab\r", 5,
         "focus navigation"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Entries = Case.Entries;
        const TReport Report =
            Check(Entries.starts_with("[") ? Entries : "[KeyboardMap]\n" + Entries);
        // Must stop the test rather than go on, since the lines below read Warnings[0], which an
        // empty list does not have.
        ASSERT_EQ(Report.Warnings.size(), 1u) << Warnings(Report);
        EXPECT_EQ(Report.Warnings[0].Line, Case.Line);
        EXPECT_NE(Report.Warnings[0].Message.find(Case.Says), std::string::npos)
            << Report.Warnings[0].Message;
        // One warning is enough for status 1, even if the program can still use the file.
        EXPECT_EQ(Report.ExitStatus(), 1);
    }
}

// A NUL ends the name or the value it stands in: the program never sees what follows it there,
// and the report says where it is, counted in characters from the line's first.
TEST(KeymapCheck, ANulInALineIsWarnedWithItsLineAndColumn) {
    using namespace std::string_literals;
    // Makes a little-endian UTF-16 file: the mark FF FE, then each character followed by a zero
    // high byte. It suits ASCII only, since it widens byte by byte and would split a longer UTF-8
    // character into several. The NUL under test becomes two zero bytes.
    const auto Utf16 = [](std::string_view Ascii) {
        std::string Out = "\xff\xfe";
        for (const char C : Ascii) {
            Out += C;
            Out += '\0';
        }
        return Out;
    };
    struct TCase {
        const char* Name;
        // A std::string built from literals with the s suffix, because a plain C string would end
        // at the very NUL the case is about.
        std::string File;
        std::size_t Line;
        // Counts characters from 1, not bytes. In "  Close=\xc3\xa9" the two blanks and "Close="
        // take columns 1 to 8 and the two-byte letter takes column 9, so the NUL is at 10;
        // counting bytes would give 11.
        std::size_t Column;
        const char* Says;
    };
    // The sizes put the bytes on chosen edges. The header with CR LF is 15 bytes and "MoveUp=Up"
    // 9, so 39 blanks place the CR at offset 63, the last of a group of 64, and 4071 blanks place
    // it at offset 4095, the last of a 4 KiB block. In the long line, 8 characters before 70,000
    // x's put the NUL at column 70009.
    const TCase Cases[] = {
        {"after a value", "[KeyboardMap]\nMoveUp=Ctrl+U\0Esc\nClose=Esc\n"s, 2, 14,
         "ends the value here: the reader passes over what follows it up to the end of the line"},
        {"after blanks and a letter of two bytes", "[KeyboardMap]\n  Close=\xc3\xa9\0\n"s, 2, 10,
         "ends the value here"},
        {"inside a name", "[KeyboardMap]\nMoveUp=Up\nClo\0se=Esc\n"s, 3, 4,
         "ends the name here: the reader passes over what follows it up to the \"=\""},
        {"in a line without \"=\"", "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n\tDown\0x\n"s, 4, 6,
         "ends the text here"},
        {"a UTF-16 file", Utf16("[KeyboardMap]\r\nMoveUp=Up\0x\r\nClose=Esc\r\n"s), 2, 10,
         "ends the value here"},
        {"a line longer than a block",
         "[KeyboardMap]\nMoveUp=Up\n  Other=" + std::string(70000, 'x') + "\0\nClose=Esc\n"s, 3,
         70009, "ends the value here"},
        // The LF of a CR LF whose CR ends a group of 64 bytes, or the first block of 4 KiB,
        // still belongs to the line before: the next one starts after it.
        {"after a CR LF across a group's edge",
         "[KeyboardMap]\r\nMoveUp=Up" + std::string(39, ' ') + "\r\n  Close=Esc\0x\r\n"s, 3, 12,
         "ends the value here"},
        {"after a CR LF across a block's edge",
         "[KeyboardMap]\r\nMoveUp=Up" + std::string(4071, ' ') + "\r\n  Close=Esc\0x\r\n"s, 3, 12,
         "ends the value here"},
        {"a line going on past a block after it",
         "[KeyboardMap]\nMoveUp=Up\nOther=x\0"s + std::string(70000, 'y') + "\nClose=Esc\n"s, 3, 8,
         "ends the value here"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TReport Report = Check(Case.File);
        // The NUL warning is searched for, since a case may earn others too: the second row has no
        // MoveUp entry at all. A column other than 0 tells it apart here.
        const auto Nul = std::find_if(Report.Warnings.begin(), Report.Warnings.end(),
                                      [](const TWarning& W) { return W.Column != 0; });
        // Nul is read through below, so the test must stop here when no warning has a column.
        ASSERT_NE(Nul, Report.Warnings.end()) << Warnings(Report);
        EXPECT_EQ(Nul->Line, Case.Line);
        EXPECT_EQ(Nul->Column, Case.Column);
        EXPECT_NE(Nul->Message.find("a NUL byte " + std::string(Case.Says)), std::string::npos)
            << Nul->Message;
        EXPECT_EQ(Report.ExitStatus(), 1);
    }
    // Follows one NUL through to the output: the value stops before it, so "Esc" is lost and Close
    // still counts as the second entry. Both formats must then give line and column.
    const TReport Report = Check("[KeyboardMap]\nMoveUp=Ctrl+U\0Esc\nClose=Esc\n"s);
    ASSERT_EQ(Report.Entries.size(), 2u);
    EXPECT_EQ(Report.Entries[0].Value, "Ctrl+U");
    EXPECT_NE(FormatText(Report).find("\n  line 2, column 14: a NUL byte ends the value here"),
              std::string::npos)
        << FormatText(Report);
    EXPECT_NE(FormatJson(Report).find(R"({"line": 2, "column": 14, "message": "a NUL byte)"),
              std::string::npos)
        << FormatJson(Report);
}

// Files whose every warning matters: the whole list, in order.
TEST(KeymapCheck, WarnsOfEachLineOnceAndOfNothingElse) {
    struct TCase {
        const char* Name;
        const char* File;
        // The complete output of Warnings, so an extra, missing or reordered warning fails the
        // case. An empty string demands a file without warnings.
        const char* Warnings;
    };
    // A line without "=" hides a later entry of the same name whatever the case of its letters, so
    // MoveUp reads as 0x0000 though its own text means 0x0026. The first such line is the one
    // blamed. Where the shared key has no short name the warning prints its number, 0x0001. Lines
    // in other sections neither hide an entry nor repeat one.
    const TCase Cases[] = {
        {"an action hidden by a line without \"=\"",
         "[KeyboardMap]\nmoveup\nMoveUp=Up\nClose=Esc\n",
         "2: no \"=\": the line is no entry, but a later entry of the same name reads as empty\n"
         "3: \"MoveUp\" is hidden by line 2, which has no \"=\": the reader answers an empty value "
         "for that name\n"
         "3: the program's reader gives MoveUp 0x0000, not this line's 0x0026\n"},
        {"an action hidden by two lines without \"=\": the first is named",
         "[KeyboardMap]\nmoveup\nMOVEUP\nMoveUp=Up\nClose=Esc\n",
         "2: no \"=\": the line is no entry, but a later entry of the same name reads as empty\n"
         "3: no \"=\": the line is no entry, but a later entry of the same name reads as empty\n"
         "4: \"MoveUp\" is hidden by line 2, which has no \"=\": the reader answers an empty value "
         "for that name\n"
         "4: the program's reader gives MoveUp 0x0000, not this line's 0x0026\n"},
        {"neither action: MoveUp is told of first", "[KeyboardMap]\nOther=Up\nMore=Esc\n",
         "0: no entry for MoveUp: the action has no shortcut\n"
         "0: no entry for Close: the action has no shortcut\n"},
        {"a shared key without a name", "[KeyboardMap]\nMoveUp=VK_LBUTTON\nClose=VK_LBUTTON\n",
         "2: VK_LBUTTON can never fire: mouse buttons never arrive as key presses\n"
         "3: VK_LBUTTON can never fire: mouse buttons never arrive as key presses\n"
         "3: MoveUp and Close share 0x0001: that key closes the window (showing \"Move Up Key "
         "Pressed\" first)\n"},
        {"another section after the map",
         "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n[Other]\nmoveup\nClose=Foo\n", ""},
        {"another section before the map",
         "[Other]\nclose\nX=Foo\n[KeyboardMap]\nMoveUp=Up\nClose=Esc\n", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TReport Report = Check(Case.File);
        EXPECT_EQ(Warnings(Report), Case.Warnings);
        // Lines without "=" and lines of other sections make no rows, so each of these files comes
        // to two entries.
        EXPECT_EQ(Report.Entries.size(), 2u);
    }
}

// The lines without "=" are remembered by name as far as a mebibyte of names, each name once:
// past that an entry they hide is not told by its line.
TEST(KeymapCheck, LinesWithoutEqualsAreRememberedUpToAMebibyteOfNames) {
    struct TCase {
        const char* Name;
        // Each pair is a length and a letter and becomes one line without "=". Two pairs alike
        // make the same name twice.
        std::vector<std::pair<std::size_t, char>> Before; // lines of one letter before "moveup"
        bool Told;
    };
    // The limit is 1,048,576 bytes and "moveup" needs 6 of them. After 1,048,570 bytes it just
    // fits; after 1,048,571 it does not. Two lines of the same 524,288 letters cost that much
    // once, leaving plenty, whereas 600,000 and 448,571 of different letters add up to 1,048,571
    // and leave one byte too few.
    const TCase Cases[] = {
        {"a mebibyte with it", {{1048570, 'x'}}, true},
        {"a byte more", {{1048571, 'x'}}, false},
        {"half a mebibyte", {{524288, 'x'}}, true},
        {"a name twice counted once", {{524288, 'x'}, {524288, 'x'}}, true},
        {"two names past the limit", {{600000, 'x'}, {448571, 'y'}}, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string File = "[KeyboardMap]\n";
        for (const auto& [Length, Letter] : Case.Before) {
            File += std::string(Length, Letter) + "\n";
        }
        File += "moveup\nMoveUp=Up\nClose=Esc\n";
        const std::size_t Line = 2 + Case.Before.size();
        const std::string Said = Warnings(Check(File));
        // Compares whether the words were found with whether they should be, so the same line
        // checks both the cases within the limit and those past it.
        EXPECT_EQ(Said.find(std::to_string(Line + 1) + ": \"MoveUp\" is hidden by line " +
                            std::to_string(Line) + ", which has no \"=\"") != std::string::npos,
                  Case.Told)
            << Said;
        // Required in every case: even when the hiding line was not remembered, the report must
        // still say that the program gets a different value.
        EXPECT_NE(Said.find("the program's reader gives MoveUp 0x0000, not this line's 0x0026"),
                  std::string::npos)
            << Said;
    }
}

// A warning quotes text from the file whole up to 60 bytes; a longer one is cut to its first
// 48 bytes, or fewer so as not to cut a character, with its length.
TEST(KeymapCheck, AWarningQuotesLongTextCutShort) {
    struct TCase {
        const char* Name;
        std::string Value;
        std::string Quoted;
    };
    const std::string Sixty(60, 'v');
    // The cut at 48 bytes moves back to the start of a character it would split. After 45 a's a
    // four-byte character fills offsets 45 to 48, so the quote keeps 45 bytes; after 44 it ends
    // exactly at 48 and stays whole. The length told is that of the full text: 45 + 4 + 60 gives
    // 109. For stray continuation bytes the step back stops at 48 - 3 = 45.
    const TCase Cases[] = {
        {"60 bytes", Sixty, "\"" + Sixty + "\""},
        {"61 bytes", Sixty + "w", "\"" + std::string(48, 'v') + "...\" (61 bytes)"},
        {"a character of four bytes over the cut",
         std::string(45, 'a') + "\xf0\x9f\x98\x80" + Sixty,
         "\"" + std::string(45, 'a') + "...\" (109 bytes)"},
        {"a character of three bytes over the cut", std::string(46, 'a') + "\xe2\x82\xac" + Sixty,
         "\"" + std::string(46, 'a') + "...\" (109 bytes)"},
        {"a character ending at the cut", std::string(44, 'a') + "\xf0\x9f\x98\x80" + Sixty,
         "\"" + std::string(44, 'a') + "\xf0\x9f\x98\x80...\" (108 bytes)"},
        // never more than three bytes back, whatever the bytes
        {"a run of stray bytes", std::string(70, '\x80'),
         "\"" + std::string(45, '\x80') + "...\" (70 bytes)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TReport Report = Check("[KeyboardMap]\nMoveUp=" + Case.Value + "\nClose=Esc\n");
        ASSERT_EQ(Report.Warnings.size(), 1u) << Warnings(Report);
        // Takes one character more than the expected quote and wants a space there, so the message
        // must begin with the quote and the quote must end where expected.
        EXPECT_EQ(Report.Warnings[0].Message.substr(0, Case.Quoted.size() + 1), Case.Quoted + " ");
    }
}

// A name cut by the reader's list is quoted up to 60 bytes, else told by its length; a name
// of the list's whole size is still told hidden by a line without "=".
TEST(KeymapCheck, LongNamesAreToldByTheirLength) {
    struct TCase {
        const char* Name;
        int Fillers;       // names of five characters before the long one
        const char* Short; // a name before the long one, to leave the bytes wanted
        std::string Says;
    };
    // The list holds 16,384 bytes. Each name costs its length plus a NUL, and a cut name leaves
    // two bytes for the closing NULs. 2,720 fillers of 6 bytes and "a" with 2 take 16,322, so 62
    // remain and 60 letters fit. 2,719 fillers and "abcdef" with 7 take 16,321, which leaves room
    // for 61, one too many to be quoted.
    const TCase Cases[] = {
        {"cut to 60 bytes", 2720, "a", "is cut to \"" + std::string(60, 'L') + "\" by"},
        {"cut to 61 bytes", 2719, "abcdef", "is cut to its first 61 bytes by"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string File = "[KeyboardMap]\n";
        for (int I = 0; I < Case.Fillers; ++I) {
            char Name[16];
            std::snprintf(Name, sizeof Name, "K%04d", I);
            File += std::string(Name) + "=x\n";
        }
        // A hundred letters are more than the room left in either case, so the last name is sure
        // to be cut.
        File += std::string(Case.Short) + "=x\n" + std::string(100, 'L') + "=x\n";
        const std::string Said = Warnings(Check(File));
        EXPECT_NE(Said.find(Case.Says), std::string::npos) << Said.substr(0, 300);
    }
    // A name as long as the whole list, first without "=" and then as an entry. The comparison
    // behind "hidden by" must use the full name, while the message quotes only 48 bytes of it.
    const std::string Whole(16384, 'k');
    const std::string Said = Warnings(Check("[KeyboardMap]\n" + Whole + "\n" + Whole + "=Up\n"));
    EXPECT_NE(Said.find("3: \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\" (16384 bytes) "
                        "is hidden by line 2"),
              std::string::npos)
        << Said.substr(0, 600);
}

TEST(KeymapCheck, AFileThatCannotBeReadExitsWithTwoAndSaysWhy) {
    testing::TTempDir Dir;
    // A link that points at itself exists but leads to no file, so opening it fails for another
    // reason than a missing file does. The keyboard.ini named in the cases is never written.
    const std::filesystem::path Loop = Dir.Path() / "loop.ini";
    std::error_code NoSymlinks;
    // The overload with an error code does not throw, so a system or account that may not make
    // links only skips that case.
    std::filesystem::create_symlink(Loop, Loop, NoSymlinks);
    struct TCase {
        const char* Name;
        std::string Path;
        const char* Says;
    };
    const TCase Cases[] = {
        {"missing", (Dir.Path() / "keyboard.ini").string(), "no such file"},
        {"a folder", Dir.Path().string(), "not a regular file"},
        {"a link to itself", Loop.string(), "cannot be read: too many levels of symbolic links"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (NoSymlinks && Case.Path == Loop.string()) {
            continue; // the system makes no symbolic links here
        }
        const TReport Report = CheckFile(Case.Path);
        // The path comes back as it was given, even though nothing could be read.
        EXPECT_EQ(Report.File, Case.Path);
        // Readable is what separates status 2 from the status 1 of a file that was read and has
        // warnings.
        EXPECT_FALSE(Report.Readable);
        EXPECT_EQ(Report.ExitStatus(), 2);
        ASSERT_EQ(Report.Warnings.size(), 1u) << Warnings(Report);
        EXPECT_NE(Report.Warnings[0].Message.find(Case.Says), std::string::npos)
            << Report.Warnings[0].Message;
    }
}

// The rows come from the checker's scan, the summary from the program's own reader (the
// system's on Windows): where the two differ, a warning must say so.
TEST(KeymapCheck, LeavesOutAnEntryWithoutANameAndSaysWhatTheProgramGets) {
    const TReport Report = Check("[KeyboardMap]\nMoveUp=Up\n=Esc\nClose=Esc\n");
    ASSERT_EQ(Report.Entries.size(), 2u);
    EXPECT_EQ(Report.Entries[0].Key, "MoveUp");
    EXPECT_EQ(Report.Entries[1].Key, "Close");
    const std::string Said = Warnings(Report);
    EXPECT_NE(Said.find("3: no name before \"=\""), std::string::npos) << Said;
    // This check and the next hold for either reader. If the program gets the value the row shows,
    // nothing more is asked; if it gets another, the report must name the line and both numbers.
    if (Report.MoveUp != 0x26) {
        EXPECT_NE(Said.find("2: the program's reader gives MoveUp 0x0000, not this line's 0x0026"),
                  std::string::npos)
            << Said;
    }
    if (Report.Close != 0x1B) {
        EXPECT_NE(Said.find("4: the program's reader gives Close 0x0000, not this line's 0x001B"),
                  std::string::npos)
            << Said;
    }
}

// The same file, summed up as each system's program reads it: on Windows through the system's
// reader, whose list of names ends at an entry without a name.
TEST(KeymapCheck, TheSummaryIsWhatThisSystemsProgramReads) {
    const TReport Report = Check("[KeyboardMap]\nMoveUp=Up\n=x\nClose=Esc\n");
    EXPECT_EQ(Report.MoveUp, 0x26);
#ifdef _WIN32
    EXPECT_EQ(Report.Close, 0);
    EXPECT_NE(
        Warnings(Report).find("4: the program's reader gives Close 0x0000, not this line's 0x001B"),
        std::string::npos)
        << Warnings(Report);
#else
    EXPECT_EQ(Report.Close, 0x1B);
#endif
}

// Writes whole UTF-16 units, low byte first, after the mark FF FE, so characters outside ASCII
// come out right: U+0131 becomes the bytes 31 01. A string without characters still gives the
// mark.
std::string Utf16Le(std::u16string_view Text) {
    std::string Bytes = "\xFF\xFE";
    for (const char16_t Unit : Text) {
        Bytes += static_cast<char>(Unit & 0xFF);
        Bytes += static_cast<char>(Unit >> 8);
    }
    return Bytes;
}

// Where Windows reads a file otherwise than the portable reader, on every system, since the
// file may travel: each file, the line warned and the words that say why.
TEST(KeymapCheck, TellsWhereWindowsReadsTheFileOtherwise) {
    struct TCase {
        const char* Name;
        std::string File;
        std::size_t Line;
        const char* Says;
    };
    const TCase Cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF[KeyboardMap]\nMoveUp=Up\nClose=Esc\n", 1,
         "Windows reads this file's first line as part of its section name; save it without "
         "the mark"},
        {"soft hyphen in a name", "[KeyboardMap]\nMove\xADUp=Up\nClose=Esc\n", 2,
         "the name holds a soft hyphen, which Windows' text comparison ignores: there it reads "
         "as \"MoveUp\""},
        {"soft hyphen in UTF-16", Utf16Le(u"[KeyboardMap]\nMoveUp=Up\nClose=E\u00ADsc\n"), 3,
         "there it reads as \"Esc\""},
        {"outside the code page", Utf16Le(u"[KeyboardMap]\nMoveUp=Up\nClose=\u0131\n"), 3,
         "the nearest it has"},
        {"half a UTF-16 unit", Utf16Le(u"[KeyboardMap]\nMoveUp=Up\nClose=Esc\n") + "A", 0,
         "ends in half a UTF-16 character"},
        {"line without \"=\" first", "[KeyboardMap]\nmoveup\nMoveUp=Up\nClose=Esc\n", 3,
         "\"MoveUp\" is hidden by line 2, which has no \"=\""},
        {"no name", "[KeyboardMap]\n=x\nMoveUp=Up\nClose=Esc\n", 2,
         "on Windows the reader's list of names ends here"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TReport Report = Check(Case.File);
        const std::string Said = Warnings(Report);
        EXPECT_NE(Said.find(std::to_string(Case.Line) + ": "), std::string::npos) << Said;
        // Line and words must belong to the same warning. Other warnings are allowed, since such a
        // file may also earn one about the value the program gets.
        const auto Found = std::find_if(
            Report.Warnings.begin(), Report.Warnings.end(), [&](const TWarning& Warning) {
                return Warning.Line == Case.Line &&
                       Warning.Message.find(Case.Says) != std::string::npos;
            });
        EXPECT_NE(Found, Report.Warnings.end()) << Said;
    }
    // The hidden entry gives the program nothing, on either system.
    EXPECT_EQ(Check(Cases[5].File).MoveUp, 0);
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
                                  "line  key               value             shortcut  text\n"
                                  "   3  MoveUp            Ctrl+U            0x4055    Ctrl+U"
                                  "        MoveUp\n"
                                  "   4  Extra             VK_numpad5        0x0065    VK_NUMPAD5\n"
                                  "   5  Close             Esc               0x001B    Esc"
                                  "           Close\n"
                                  "   6  MOVEUP            Up                0x0026    Up"
                                  "            MoveUp, ignored: line 3 counts\n"
                                  "\n"
                                  "MoveUp  0x4055  Ctrl+U\n"
                                  "Close   0x001B  Esc\n"
                                  "\n"
                                  "warnings:\n"
                                  "  line 6: \"MOVEUP\" again: only line 3 counts\n");
    const std::string Json = FormatJson(Report);
    // The same entry as JSON has the number twice, decimal and hex: 16469 is 0x4055.
    EXPECT_NE(
        Json.find(R"({"line": 3, "key": "MoveUp", "value": "Ctrl+U", "shortcut": 16469, )"
                  R"("hex": "0x4055", "text": "Ctrl+U", "action": "MoveUp", "counts": true})"),
        std::string::npos)
        << Json;
    // The repeated name alone makes the status 1.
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
    // A later section ends the map's once: the run past the limit is told once.
    File += "MoveUp=Ctrl+U\n[Other]\nX=Up\n";
    // MoveUp is the file's last entry of the map, so its own text is good but the program gets 0.
    // Close, the first name, is well within the list.
    const TReport Report = Check(File);
    EXPECT_EQ(Report.MoveUp, 0);
    EXPECT_EQ(Report.Close, 0x1B);
    // Close, the 2,000 others and MoveUp. The entry under [Other] makes no row, which is why
    // back() below is MoveUp.
    ASSERT_EQ(Report.Entries.size(), 2002u);
    const TKeptEntryRow& MoveUp = Report.Entries.back();
    EXPECT_EQ(MoveUp.Line, 2003u);
    EXPECT_FALSE(MoveUp.Seen);
    // Close takes 6 bytes of the list and each other name 13. Before entry 1260 stand 1,259 of
    // them, so 6 + 16,367 = 16,373 bytes are used and 11 remain; less two for the closing NULs,
    // nine characters fit. Entry 1261 finds no room.
    EXPECT_TRUE(Report.Entries[1260].Seen) << "the last name listed, cut to nine characters";
    EXPECT_FALSE(Report.Entries[1261].Seen) << "the first name not listed";

    const std::string Text = FormatText(Report);
    // The row still shows what its text means, 0x4055, and adds that the program does not see it.
    // The summary below must show 0x0000 and a dash instead.
    EXPECT_NE(Text.find("2003  MoveUp            Ctrl+U            0x4055    Ctrl+U        MoveUp, "
                        "unseen: past the key name limit\n"),
              std::string::npos);
    EXPECT_NE(Text.find("\nMoveUp  0x0000  -\n"), std::string::npos);
    const std::string Json = FormatJson(Report);
    EXPECT_NE(
        Json.find(R"({"line": 2003, "key": "MoveUp", "value": "Ctrl+U", "shortcut": 16469, )"
                  R"("hex": "0x4055", "text": "Ctrl+U", "action": "MoveUp", "counts": false})"),
        std::string::npos);
    const std::string All = Warnings(Report);
    EXPECT_NE(All.find("1263: this entry and the 740 after it are past the 16384 bytes of key "
                       "names the reader lists: the program never sees them\n"),
              std::string::npos)
        << All.substr(0, 300);
    EXPECT_NE(All.find("2003: MoveUp is past the 16384 bytes of key names the reader lists: the "
                       "program never sees it\n"),
              std::string::npos)
        << All.substr(0, 300);
    // The entry is there but out of reach, so a second warning that it does not exist would
    // mislead.
    EXPECT_EQ(All.find("no entry for MoveUp"), std::string::npos);
    // The second search begins one past the first hit, so finding nothing shows that the run was
    // told once.
    EXPECT_EQ(All.find("this entry and", All.find("this entry and") + 1), std::string::npos);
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

// Names that fill the list exactly: the one entry after them is told of alone, whether the
// section ends the file or another header ends it, and after another section too; told when
// the section ends, before what a later header of its name is warned of.
TEST(KeymapCheck, OneEntryPastTheNameLimitIsToldOfAlone) {
    // MoveUp and Close take 7 and 6 bytes, the long name 16,369 with its NUL, together 16,382. The
    // two bytes left go to the closing NULs, so "Other" is not cut but missing altogether.
    const std::string Section =
        "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n" + std::string(16368, 'k') + "=Up\nOther=Up\n";
    const std::string Past = "this entry is past the 16384 bytes of key names the reader lists: "
                             "the program never sees it\n";
    const std::pair<std::string, std::string> Cases[] = {
        {Section, "5: " + Past},
        {Section + "[After]\nA=1\n", "5: " + Past},
        {"[Before]\nA=1\n" + Section, "7: " + Past},
        {Section + "[keyboardmap]\nA=1\n",
         "5: " + Past +
             "6: [keyboardmap] again: the reader ignores this section, only the first counts\n"},
    };
    for (const auto& [File, Said] : Cases) {
        // The files are over 16,000 bytes long, so only their start goes into the trace.
        SCOPED_TRACE(File.substr(0, 20));
        EXPECT_EQ(Warnings(Check(File)), Said);
    }
}

#ifndef _WIN32
// The file is opened as the program opens it: a FIFO without a writer is refused at once.
TEST(KeymapCheck, AFifoIsRefusedWithoutWaiting) {
    testing::TTempDir Dir;
    const std::string Fifo = (Dir.Path() / "keyboard.ini").string();
    // No process opens the other end. An ordinary blocking open for reading would wait for a
    // writer, and the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const TReport Report = CheckFile(Fifo);
    EXPECT_EQ(Report.ExitStatus(), 2);
    EXPECT_EQ(Warnings(Report), "0: not a regular file: the program reads it as missing\n");
}
#endif

TEST(KeymapCheck, TriesTextWithoutAFile) {
    const std::vector<TTextRow> Rows = {CheckText("ctrl+shift+u"), CheckText("VK_F5"),
                                        CheckText("Ctrl+ U")};
    // 0x6055 is Shift 0x2000, Ctrl 0x4000 and U 0x55. The canonical text puts Shift before Ctrl
    // and restores the capitals, whatever order and case were typed.
    EXPECT_EQ(Rows[0].ShortCut, 0x6055);
    EXPECT_EQ(Rows[0].Canonical, "Shift+Ctrl+U");
    EXPECT_EQ(Rows[1].ShortCut, 0x74);
    EXPECT_EQ(Rows[1].Canonical, "VK_F5");
    EXPECT_EQ(Rows[2].ShortCut, 0);
    EXPECT_NE(Rows[2].Reason.find("spaces"), std::string::npos);
    // A reason can come with a valid code: Tab is understood as 0x09 but would never fire. So a
    // non-empty Reason does not mean the shortcut is 0.
    const TTextRow Tab = CheckText("Tab");
    EXPECT_EQ(Tab.ShortCut, 0x09);
    EXPECT_NE(Tab.Reason.find("never fire"), std::string::npos) << Tab.Reason;
    EXPECT_EQ(CheckText("VK_LBUTTON").Reason,
              "it can never fire: mouse buttons never arrive as key presses");
    // The braces make a list of one row, which selects the overload for tried texts, an array
    // without the file's fields around it.
    EXPECT_EQ(FormatJson({Rows[1]}),
              "[\n  {\"input\": \"VK_F5\", \"shortcut\": 116, \"hex\": \"0x0074\", \"text\": "
              "\"VK_F5\", \"reason\": \"\"}\n]\n");
}

// The whole JSON document, for arrays empty, of one element and of two: each element on a
// line of its own, a comma after every one but the last, the closing bracket under the key.
TEST(KeymapCheckOutput, JsonArraysHoldOneElementALine) {
    // The same code 0x1B has two texts here: the row keeps the form "VK_ESCAPE", while the
    // action's summary says "Esc". With no warnings the array closes on its own line.
    EXPECT_EQ(FormatJson(Check("[KeyboardMap]\nMoveUp=Ctrl+U\nClose=VK_ESCAPE\n")),
              "{\n"
              "  \"file\": \"keyboard.ini\",\n"
              "  \"section\": \"KeyboardMap\",\n"
              "  \"entries\": [\n"
              "    {\"line\": 2, \"key\": \"MoveUp\", \"value\": \"Ctrl+U\", \"shortcut\": 16469, "
              "\"hex\": \"0x4055\", \"text\": \"Ctrl+U\", \"action\": \"MoveUp\", \"counts\": "
              "true},\n"
              "    {\"line\": 3, \"key\": \"Close\", \"value\": \"VK_ESCAPE\", \"shortcut\": 27, "
              "\"hex\": \"0x001B\", \"text\": \"VK_ESCAPE\", \"action\": \"Close\", \"counts\": "
              "true}\n"
              "  ],\n"
              "  \"readable\": true,\n"
              "  \"sectionFound\": true,\n"
              "  \"actions\": {\"MoveUp\": {\"shortcut\": 16469, \"hex\": \"0x4055\", \"text\": "
              "\"Ctrl+U\"}, \"Close\": {\"shortcut\": 27, \"hex\": \"0x001B\", \"text\": "
              "\"Esc\"}},\n"
              "  \"warnings\": [],\n"
              "  \"status\": 0\n"
              "}\n");

    testing::TTempDir Dir;
    TReport Missing = CheckFile((Dir.Path() / "keyboard.ini").string());
    // Replaces the temporary path, which changes with each run, before the document is compared.
    Missing.File = "keyboard.ini";
    // A file that was not read still gives every field, so a reader of the JSON need not test for
    // missing ones: the actions stand at 0 with empty text, and the warning's line and column are
    // null rather than 0.
    EXPECT_EQ(FormatJson(Missing),
              "{\n"
              "  \"file\": \"keyboard.ini\",\n"
              "  \"section\": \"KeyboardMap\",\n"
              "  \"entries\": [],\n"
              "  \"readable\": false,\n"
              "  \"sectionFound\": false,\n"
              "  \"actions\": {\"MoveUp\": {\"shortcut\": 0, \"hex\": \"0x0000\", \"text\": \"\"}, "
              "\"Close\": {\"shortcut\": 0, \"hex\": \"0x0000\", \"text\": \"\"}},\n"
              "  \"warnings\": [\n"
              "    {\"line\": null, \"column\": null, \"message\": \"no such file: the program "
              "runs without "
              "shortcuts\"}\n"
              "  ],\n"
              "  \"status\": 2\n"
              "}\n");

    EXPECT_EQ(FormatJson(std::vector<TTextRow>{CheckText("Up"), CheckText("")}),
              "[\n"
              "  {\"input\": \"Up\", \"shortcut\": 38, \"hex\": \"0x0026\", \"text\": \"Up\", "
              "\"reason\": \"\"},\n"
              "  {\"input\": \"\", \"shortcut\": 0, \"hex\": \"0x0000\", \"text\": \"\", "
              "\"reason\": \"the value is empty: the action has no shortcut\"}\n"
              "]\n");
    // No rows still give valid JSON: an empty array with its newline.
    EXPECT_EQ(FormatJson(std::vector<TTextRow>{}), "[]\n");
}

// What may reach a terminal: one row per kind of byte that must not, and what it shows as.
TEST(KeymapCheckOutput, ShowsControlsAndBytesThatAreNotUtf8Escaped) {
    struct TCase {
        const char* Name;
        // A view can carry a NUL, but only if its length is given: built from the literal alone it
        // would stop there, hence the explicit 4 in the row with control characters.
        std::string_view Bytes;
        const char* Shows;
    };
    const TCase Cases[] = {
        {"printable UTF-8 as it is", "Ctrl+\xc3\x9c \xe6\x97\xa5 \xf0\x9f\x98\x80",
         "Ctrl+\xc3\x9c \xe6\x97\xa5 \xf0\x9f\x98\x80"},
        {"a backslash doubled", "a\\b", "a\\\\b"},
        {"escape, bell, backspace", "\x1b]0;t\x07x\x08", "\\x1b]0;t\\x07x\\x08"},
        {"tab, newline, carriage return, NUL", std::string_view("\t\n\r\0", 4),
         "\\x09\\x0a\\x0d\\x00"},
        {"DEL", "\x7f", "\\x7f"},
        {"C1 control as a character",
         "\xc2\x9b"
         "1m",
         "\\u009b1m"},
        {"C1 control as a stray byte",
         "\x9b"
         "1m",
         "\\x9b1m"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"overlong NUL", "\xc0\x80", "\\xc0\\x80"},
        {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"leads F5 to FF", "\xf5\xfe\xff", "\\xf5\\xfe\\xff"},
        {"cut short at the end", "x\xe2\x82", "x\\xe2\\x82"},
        {"one bad byte spoils nothing else", "\xc3\xa9\xff\xc3\xa9", "\xc3\xa9\\xff\xc3\xa9"},
        {"bidirectional override",
         "a\xe2\x80\xae"
         "b",
         "a\\u202eb"},
        {"line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\u2028b"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Visible(Case.Bytes), Case.Shows);
    }
}

// One fixture per hostile file: what the text report shows of it, and what the JSON report
// writes; both must be safe whole.
TEST(KeymapCheckOutput, HostileFilesGiveSafeTextAndStrictJson) {
    struct TCase {
        const char* Name;
        std::string_view Entries; // after "[KeyboardMap]\n"
        const char* Text;
        const char* Json;
    };
    const TCase Cases[] = {
        {"terminal commands",
         "MoveUp=\x1b]0;pwned\x07\n\x1b[2Jx=\x9b"
         "1m\n",
         "   3  \\x1b[2Jx          \\x9b1m",
         R"("key": "\u001b[2Jx", "value": "\ufffd1m", "valueHex": "9b316d")"},
        {"surrogate and overlong", "MoveUp=\xed\xa0\x80\nClose=\xc0\x80\n", "\\xed\\xa0\\x80",
         R"("value": "\ufffd\ufffd\ufffd", "valueHex": "eda080")"},
        {"above U+10FFFF and F5", "MoveUp=\xf4\x90\x80\x80\xf5\n", "\\xf4\\x90\\x80\\x80\\xf5",
         R"("valueHex": "f4908080f5")"},
        {"one bad byte", "Close=\xc3\xa9\xff\n", "\xc3\xa9\\xff",
         "\"value\": \"\xc3\xa9\\ufffd\", \"valueHex\": \"c3a9ff\""},
        {"backspaces that hide text",
         "MoveUp=Up\x08\x08\x08\x08"
         "Esc\n",
         "Up\\x08\\x08\\x08\\x08Esc", R"("value": "Up\u0008\u0008\u0008\u0008Esc")"},
        {"C1 and DEL as characters", "MoveUp=\xc2\x9b\x7f\n", "\\u009b\\x7f",
         R"("value": "\u009b\u007f", "shortcut")"},
        {"quotes and backslashes", "MoveUp=\"a\\\"b\"\n", "a\\\\\"b", R"("value": "a\\\"b")"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TReport Report = Check("[KeyboardMap]\n" + std::string(Case.Entries));
        // The file's name is printed too and may hold control characters just as its contents may,
        // so one is put there for both formats.
        Report.File = "keyboard\x1b[2J.ini";
        const std::string Text = FormatText(Report);
        EXPECT_EQ(testing::TerminalTextError(Text), "") << Text;
        EXPECT_NE(Text.find(Case.Text), std::string::npos) << Text;
        EXPECT_NE(Text.find("keyboard\\x1b[2J.ini, section"), std::string::npos) << Text;
        const std::string Json = FormatJson(Report);
        EXPECT_EQ(testing::StrictJsonError(Json), "") << Json;
        // Strict JSON is not enough for a terminal: it allows DEL and the C1 controls unescaped
        // inside a string, so the JSON gets the terminal check as well.
        EXPECT_EQ(testing::TerminalTextError(Json), "") << Json;
        EXPECT_NE(Json.find(Case.Json), std::string::npos) << Json;
    }
}

TEST(KeymapCheckOutput, TextArgumentsAreShownAsSafelyAsFiles) {
    // One text is valid UTF-8 with a control character, the other is not UTF-8. The second must
    // come out as three replacement characters with its bytes in inputHex, as a file's value
    // would.
    const std::vector<TTextRow> Rows = {CheckText("\x1b[2J"), CheckText("\xed\xa0\x80")};
    const std::string Text = FormatText(Rows);
    EXPECT_EQ(testing::TerminalTextError(Text), "") << Text;
    EXPECT_NE(Text.find("\\x1b[2J"), std::string::npos) << Text;
    const std::string Json = FormatJson(Rows);
    EXPECT_EQ(testing::StrictJsonError(Json), "") << Json;
    EXPECT_NE(Json.find(R"("input": "\ufffd\ufffd\ufffd", "inputHex": "eda080")"),
              std::string::npos)
        << Json;
}

// A 100,000-byte key among 10,000 small entries once padded every row to its width.
TEST(KeymapCheckOutput, LongKeysAndValuesAreShortenedAndColumnsCapped) {
    std::string File = "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n" + std::string(100000, 'K') + "=" +
                       std::string(3000, 'V') + "\n";
    for (int I = 0; I < 10000; ++I) {
        File.append("k").append(std::to_string(I)).append("=Up\n");
    }
    const TReport Report = Check(File);
    const std::string Text = FormatText(Report);
    // The file is about 192,000 bytes, so the limit is under 2 MB. Padding 10,000 rows to a
    // 100,000-byte key would take about a gigabyte.
    EXPECT_LT(Text.size(), 10 * File.size());
    std::size_t Widest = 0;
    // Measures each line between newlines. The text must end with one: otherwise find would answer
    // npos, End + 1 would wrap to 0 and the loop would start again.
    for (std::size_t Begin = 0; Begin < Text.size();) {
        const std::size_t End = Text.find('\n', Begin);
        Widest = std::max(Widest, End - Begin);
        Begin = End + 1;
    }
    EXPECT_LE(Widest, 200u);
    // The key's length is that in the file, while the value's is 2047, not 3000, because values
    // are cut to that length when read. The next row, k0, is unseen because the long name before
    // it alone overfills the 16,384 bytes of names.
    EXPECT_NE(Text.find("   4  KKKKKKKKKKKKKKKKKKKKKKK...(100000 bytes)  "
                        "VVVVVVVVVVVVVVVVVVVVVVVVV...(2047 bytes)  0x0000"),
              std::string::npos);
    EXPECT_NE(
        Text.find("\n   5  k0                Up                0x0026    Up            unseen"),
        std::string::npos);
    EXPECT_NE(Text.find("line 4: \"VVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVV...\" "
                        "(2047 bytes) names no key"),
              std::string::npos);

    const std::string Json = FormatJson(Report);
    EXPECT_LT(Json.size(), 10 * File.size());
    // Only the text report shortens. The JSON has the key in full and the value with all 2,047
    // bytes that were read.
    EXPECT_NE(Json.find("\"key\": \"" + std::string(100000, 'K') + "\""), std::string::npos);
    EXPECT_NE(Json.find("\"value\": \"" + std::string(2047, 'V') + "\""), std::string::npos);
}

TEST(KeymapCheckOutput, ShortenedCellsNeverCutACharacter) {
    // A two-byte letter and 60 escape characters, each of which shows as the four characters \x1b.
    // The cell must end between two of these, never inside one, and the length told is the 62
    // bytes of the input, not of what is shown.
    const std::string Long = "\xc3\xa9" + std::string(60, '\x1b');
    const TTextRow Row = CheckText(Long);
    const std::string Text = FormatText({Row});
    EXPECT_EQ(testing::TerminalTextError(Text), "") << Text;
    EXPECT_NE(Text.find("\n\xc3\xa9\\x1b\\x1b\\x1b\\x1b\\x1b\\x1b...(62 bytes)  0x0000"),
              std::string::npos)
        << Text;
    // 47 a's put the two-byte letter across the cut at 48, so the quote ends at 47. The full
    // length is 47 + 2 + 20 = 69.
    const TReport Report = Check("[KeyboardMap]\nMoveUp=" + std::string(47, 'a') + "\xc3\xa9" +
                                 std::string(20, 'b') + "\n");
    EXPECT_NE(Warnings(Report).find("\"" + std::string(47, 'a') + "...\" (69 bytes)"),
              std::string::npos)
        << Warnings(Report);
}

// The checks the tests and the fuzzer rely on must themselves tell good JSON from bad.
TEST(KeymapCheckOutput, TheStrictJsonCheckRejectsWhatStrictParsersReject) {
    struct TCase {
        std::string_view Json;
        bool Valid;
    };
    const TCase Cases[] = {
        {R"({"a": [1, -2.5e3, true, false, null, "\u00e9\ud83d\ude00\n"]})", true},
        {"\"\xc3\xa9\xf0\x9f\x98\x80\"", true},
        {"\"\xed\xa0\x80\"", false},
        {"\"\xc0\x80\"", false},
        {"\"\xf4\x90\x80\x80\"", false},
        {"\"\xff\"", false},
        {R"("\ud800")", false},
        {"\"a\tb\"", false},
        {R"({"a": 1,})", false},
        {R"([1] 2)", false},
        {R"("\x41")", false},
        {"01", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Json);
        // StrictJsonError answers an empty text for good JSON, so emptiness is compared with
        // Valid.
        EXPECT_EQ(testing::StrictJsonError(Case.Json).empty(), Case.Valid);
    }
}

} // namespace
} // namespace keymap::check
