// Warnings of what the system, the desktop or the Windows program does with a shortcut that
// the checker otherwise finds good.

#include "check/KeymapCheck.h"
#include "keymap/KeyboardLayout.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace keymap::check {
namespace {

std::string WarningsOf(std::string_view File) {
    testing::TTempDir Dir;
    const TReport Report = CheckFile(Dir.Write("keyboard.ini", File));
    std::string Out;
    for (const TWarning& Warning : Report.Warnings) {
        Out += std::to_string(Warning.Line) + ": " + Warning.Message + "\n";
    }
    EXPECT_EQ(Report.ExitStatus(), Out.empty() ? 0 : 1) << Out;
    return Out;
}

struct TCase {
    const char* Name;
    std::string_view File;
    const char* Warnings; // whole
};

void ExpectWarnings(const TCase* Begin, const TCase* End) {
    for (const TCase* Case = Begin; Case != End; ++Case) {
        SCOPED_TRACE(Case->Name);
        EXPECT_EQ(WarningsOf(Case->File), Case->Warnings);
    }
}

TEST(ActionWarnings, AltF4OnMoveUpAlsoEndsTheProgram){
    constexpr TCase Cases[] = {
#ifdef _WIN32
        {"MoveUp", "[KeyboardMap]\nMoveUp=Alt+F4\nClose=Esc\n",
         "2: Alt+F4 also ends the program: it shows \"Move Up Key Pressed\" and then the window "
         "closes\n"},
        {"with Shift", "[KeyboardMap]\nMoveUp=Shift+Alt+F4\nClose=Esc\n",
         "2: Shift+Alt+F4 also ends the program: it shows \"Move Up Key Pressed\" and then the "
         "window closes\n"},
#else
        {"MoveUp", "[KeyboardMap]\nMoveUp=Alt+F4\nClose=Esc\n",
         "2: Alt+F4 closes the window: the desktop usually takes it to do so, and where it "
         "reaches the program, the program shows \"Move Up Key Pressed\" and ends\n"},
#endif
        {"Ctrl+Alt+F4 is no system close", "[KeyboardMap]\nMoveUp=Ctrl+Alt+F4\nClose=Esc\n",
#ifdef _WIN32
         ""},
#else
         "2: Ctrl+Alt+F4 is usually taken by the desktop, which switches to a text console with "
         "it: MoveUp may never see it\n"},
#endif
        {"Close on Alt+F4 closes either way", "[KeyboardMap]\nMoveUp=Up\nClose=Alt+F4\n", ""},
        {"shared, told once", "[KeyboardMap]\nMoveUp=Alt+F4\nClose=Alt+F4\n",
         "3: MoveUp and Close share Alt+F4: that key closes the window (showing \"Move Up Key "
         "Pressed\" first)\n"},
        {"an entry that does not count", "[KeyboardMap]\nMoveUp=Up\nClose=Esc\nmoveup=Alt+F4\n",
         "4: \"moveup\" again: only line 2 counts\n"},
    };
ExpectWarnings(std::begin(Cases), std::end(Cases));
} // namespace

#ifndef _WIN32
TEST(ActionWarnings, ShortcutsTheDesktopTakesAreFlagged) {
    constexpr TCase Cases[] = {
        {"Alt+Tab", "[KeyboardMap]\nMoveUp=Up\nClose=Alt+Tab\n",
         "3: Alt+Tab is usually taken by the desktop, which switches windows with it: Close may "
         "never see it\n"},
        {"Ctrl+Alt+Del", "[KeyboardMap]\nMoveUp=Ctrl+Alt+Del\nClose=Esc\n",
         "2: Ctrl+Alt+Del is usually taken by the desktop, which logs out with it: MoveUp may "
         "never see it\n"},
        {"Ctrl+Alt+F2", "[KeyboardMap]\nMoveUp=Up\nClose=^Alt+F2\n",
         "3: Ctrl+Alt+F2 is usually taken by the desktop, which switches to a text console with "
         "it: Close may never see it\n"},
        {"Alt+Tab as a virtual key has no Alt", "[KeyboardMap]\nMoveUp=Up\nClose=VK_TAB\n",
         "3: VK_TAB can never fire: Tab and Shift+Tab never reach the program: focus navigation "
         "takes them\n"},
        {"Ctrl+Tab is the program's", "[KeyboardMap]\nMoveUp=Ctrl+Tab\nClose=Alt+F5\n", ""},
    };
    ExpectWarnings(std::begin(Cases), std::end(Cases));
}

// Every shortcut the common desktops bind, each on Close with what the desktop does with it.
TEST(ActionWarnings, EachShortcutOfTheDesktopsIsNamedWithWhatItDoes) {
    struct TTaken {
        const char* Key;
        const char* Does;
    };
    constexpr TTaken Taken[] = {
        {"Alt+Tab", "switches windows"},
        {"Shift+Alt+Tab", "switches windows"},
        {"Alt+Esc", "switches windows"},
        {"Alt+Space", "opens the window menu"},
        {"Alt+F1", "opens its menu"},
        {"Alt+F2", "opens its run dialog"},
        {"Alt+F7", "moves the window"},
        {"Alt+F8", "resizes the window"},
        {"Alt+F10", "maximizes the window"},
        {"Ctrl+Alt+Del", "logs out"},
        {"Ctrl+Alt+L", "locks the screen"},
        {"Ctrl+Alt+T", "opens a terminal"},
        {"Ctrl+Alt+Left", "switches workspaces"},
        {"Ctrl+Alt+Up", "switches workspaces"},
        {"Ctrl+Alt+Right", "switches workspaces"},
        {"Ctrl+Alt+Down", "switches workspaces"},
        {"Ctrl+Alt+F1", "switches to a text console"},
        {"Ctrl+Alt+F2", "switches to a text console"},
        {"Ctrl+Alt+F3", "switches to a text console"},
        {"Ctrl+Alt+F4", "switches to a text console"},
        {"Ctrl+Alt+F5", "switches to a text console"},
        {"Ctrl+Alt+F6", "switches to a text console"},
        {"Ctrl+Alt+F7", "switches to a text console"},
        {"Ctrl+Alt+F8", "switches to a text console"},
        {"Ctrl+Alt+F9", "switches to a text console"},
        {"Ctrl+Alt+F10", "switches to a text console"},
        {"Ctrl+Alt+F11", "switches to a text console"},
        {"Ctrl+Alt+F12", "switches to a text console"},
    };
    for (const TTaken& Case : Taken) {
        SCOPED_TRACE(Case.Key);
        EXPECT_EQ(WarningsOf(std::string("[KeyboardMap]\nMoveUp=Up\nClose=") + Case.Key + "\n"),
                  std::string("3: ") + Case.Key + " is usually taken by the desktop, which " +
                      Case.Does + " with it: Close may never see it\n");
    }
    // Both closing shortcuts close the window on MoveUp as well; beside the bound keys, free ones.
    EXPECT_EQ(WarningsOf("[KeyboardMap]\nMoveUp=Shift+Alt+F4\nClose=Esc\n"),
              "2: Shift+Alt+F4 closes the window: the desktop usually takes it to do so, and where "
              "it reaches the program, the program shows \"Move Up Key Pressed\" and ends\n");
    for (const char* Free : {"Alt+F3", "Alt+F9", "Alt+F11", "Shift+Alt+Esc", "Ctrl+Alt+K",
                             "Ctrl+Alt+Home", "Ctrl+Alt+F13", "Ctrl+Tab", "Ctrl+Esc"}) {
        SCOPED_TRACE(Free);
        EXPECT_EQ(WarningsOf(std::string("[KeyboardMap]\nMoveUp=Up\nClose=") + Free + "\n"), "");
    }
}

// The last name the reader lists, cut short to "MoveUp", gives MoveUp the shortcut of a line
// past the list: the warnings tell of that, and of no desktop taking the key from a line.
TEST(ActionWarnings, AShortcutThatNoLineGivesIsToldOfOnce) {
    const std::string File = "[KeyboardMap]\n" + std::string(16375, 'k') +
                             "=Up\nMoveUpZ=Esc\nMoveUp=Alt+Tab\nClose=Esc\n";
    EXPECT_EQ(WarningsOf(File),
              "3: \"MoveUpZ\" is cut to \"MoveUp\" by the 16384 bytes of key names the reader "
              "lists: the program reads that name instead\n"
              "5: Close is past the 16384 bytes of key names the reader lists: the program never "
              "sees it\n"
              "4: this entry and the 1 after it are past the 16384 bytes of key names the reader "
              "lists: the program never sees them\n"
              "0: the program's reader gives MoveUp 0x8009, though no line of the section names "
              "it\n");
}

// Letters beyond ASCII read alike on both systems only from UTF-16 with a byte-order mark.
TEST(ActionWarnings, LettersBeyondAsciiOutsideUtf16AreWarned) {
    ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    const std::string Warning =
        "the value has letters beyond ASCII, and the Windows program reads a file that is not "
        "UTF-16 in its ANSI code page, where they may name another key or none: saved as UTF-16 "
        "(little-endian) with a byte-order mark, the file reads the same on both systems\n";
    constexpr std::string_view BomWarning =
        "a UTF-8 byte-order mark: Windows reads this file's first line as part of its section "
        "name; save it without the mark\n";
    constexpr std::string_view BestFitWarning =
        "characters outside ASCII in a file with a byte-order mark: Windows reads them in its "
        "ANSI code page, where one it lacks becomes the nearest it has (a dotless i an i), so "
        "there the entry may name another key or action\n";
    std::string Utf16Le = "\xff\xfe";
    for (const char16_t Unit : std::u16string_view(u"[KeyboardMap]\nMoveUp=\u00dc\nClose=Esc\n")) {
        Utf16Le += static_cast<char>(Unit & 0xFF);
        Utf16Le += static_cast<char>(Unit >> 8);
    }
    std::string Utf16Be = Utf16Le;
    for (std::size_t I = 0; I + 1 < Utf16Be.size(); I += 2) {
        std::swap(Utf16Be[I], Utf16Be[I + 1]);
    }
    const TCase Cases[] = {
        {"UTF-8", "[KeyboardMap]\nMoveUp=\xc3\x9c\nClose=Esc\n", nullptr},
        {"UTF-8 with its mark", "\xef\xbb\xbf[KeyboardMap]\nMoveUp=Esc\nClose=Ctrl+\xc3\xb6\n",
         nullptr},
        {"UTF-16 big-endian", Utf16Be, nullptr},
        {"UTF-16 little-endian", Utf16Le, ""},
        {"ASCII only", "[KeyboardMap]\nMoveUp=#\nClose=Esc\n", ""},
        {"a value that names no key says so alone", "[KeyboardMap]\nMoveUp=Up\nClose=\xc3\xa9\n",
         "3: \"\xc3\xa9\" names no key; keymap-check --keys lists the names there are\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Line =
            Case.File.find("Close=Ctrl") != std::string_view::npos ? "3: " : "2: ";
        // A file with a byte-order mark is also told where the Windows reader takes its
        // characters otherwise.
        const std::string_view Name = Case.Name;
        const std::string Reader =
            Name == "UTF-8 with its mark"
                ? "1: " + std::string(BomWarning) + Line + std::string(BestFitWarning)
            : Name.starts_with("UTF-16") ? Line + std::string(BestFitWarning)
                                         : std::string();
        EXPECT_EQ(WarningsOf(Case.File),
                  Reader + (Case.Warnings != nullptr ? Case.Warnings : Line + Warning));
    }
    UseUsLayout();
}
#endif

} // namespace keymap::check
} // namespace keymap::check
