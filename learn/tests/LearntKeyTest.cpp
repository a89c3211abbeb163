// What a key press is to the keyboard map, as keymap-learn shows and writes it. Keys are named
// here by the US layout, which stands in when no display gives one.

#include "learn/LearntKey.h"

#include "keymap/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <string>

namespace keymap::learn {
namespace {

constexpr TShiftState None;
constexpr TShiftState Shift = TShiftFlag::Shift;
constexpr TShiftState Ctrl = TShiftFlag::Ctrl;
constexpr TShiftState Alt = TShiftFlag::Alt;

const std::string FocusNote =
    "it can never fire: Tab and Shift+Tab never reach the program: focus navigation takes them";

struct TCase {
    const char* Name;
    TKeyPress Press;
    std::string Line; // what is written for the press
};

// One line a press, the note after a tab: keys that write as they are, keys the window never
// sees, keys without a name, and keys that came without a code.
TEST(LearnKey, WritesOneLineForEachPress) {
    const TCase Cases[] = {
        {"a letter with Ctrl", {0x55, Ctrl}, "0x4055 Ctrl+U"},
        {"a function key", {0x74, None}, "0x0074 F5"},
        {"every modifier", {0x2E, Shift | Ctrl | Alt}, "0xE02E Shift+Ctrl+Alt+Del"},
        {"Ctrl+Tab reaches the form", {0x09, Ctrl}, "0x4009 Ctrl+Tab"},
        {"Tab is focus navigation", {0x09, None}, "0x0009 Tab\t" + FocusNote},
        {"so is Shift+Tab", {0x09, Shift}, "0x2009 Shift+Tab\t" + FocusNote},
        {"no key name, but a virtual-key name", {0x5B, None}, "0x005B VK_LWIN"},
        {"a virtual-key name takes no modifier",
         {0x5B, Ctrl},
         "0x405B\tthis key has no name: alone it is VK_LWIN, but a virtual-key name takes no "
         "modifier"},
        {"no name at all",
         {0xE7, None},
         "0x00E7\tthis key has no name: it cannot be written in keyboard.ini"},
        {"the / key's name is the keypad's first",
         {0xBF, None},
         "0x00BF /\t\"/\" reads back as 0x006F, another key"},
        {"the lowest code, a mouse button's",
         {0x01, None},
         "0x0001 VK_LBUTTON\tit can never fire: mouse buttons never arrive as key presses"},
        {"no code", {VkNoKey, None}, "0x0000\tthis key has no code"},
        {"a code of 0", {0x00, Alt}, "0x0000\tthis key has no code"},
        {"no code, modifiers held", {VkNoKey, Ctrl | Alt}, "0x0000\tthis key has no code"},
        {"a code past a byte", {0x1FF, None}, "0x0000\tthis key has no code"},
        {"the first code past a byte", {0x100, None}, "0x0000\tthis key has no code"},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(LearnKey(Case.Press).Line(), Case.Line) << Case.Name;
    }
}

TEST(LearnKey, GivesTheEntriesToPaste) {
    const TLearntKey CtrlU = LearnKey({0x55, Ctrl});
    EXPECT_EQ(CtrlU.Entry("MoveUp"), "MoveUp=Ctrl+U");
    EXPECT_EQ(CtrlU.Entry("Close"), "Close=Ctrl+U");
    EXPECT_EQ(CtrlU.Shown(), "0x4055  Ctrl+U");
    // A text that names another key is still what the key's name is: shown, with its note.
    const TLearntKey Slash = LearnKey({0xBF, None});
    EXPECT_EQ(Slash.Entry("MoveUp"), "MoveUp=/");
    EXPECT_EQ(Slash.Shown(), "0x00BF  /\n\"/\" reads back as 0x006F, another key");
    const TLearntKey NoCode = LearnKey({VkNoKey, Ctrl});
    EXPECT_EQ(NoCode.Entry("MoveUp"), "");
    EXPECT_EQ(NoCode.Shown(), "0x0000\nthis key has no code");
}

// On a German keyboard the key left of 1 types "^", which keyboard.ini reads as Ctrl: the text
// is shown with the reader's reason.
TEST(LearnKey, NotesATextThatNamesNoKey) {
    const TLayoutStatus Status = UseLayoutNames("de", "");
    if (Status == TLayoutStatus::Unsupported) {
        GTEST_SKIP() << "Windows names keys by the user's own layout, not by a layout's name";
    }
    ASSERT_EQ(Status, TLayoutStatus::Used);
    const std::string Line = LearnKey({0xDC, None}).Line();
    UseLayoutNames("us", "");
    EXPECT_EQ(Line, "0x00DC ^\t\"^\" names no key: only modifiers, no key");
}

} // namespace
} // namespace keymap::learn
