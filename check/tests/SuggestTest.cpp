// What the checker says of a value that names no key: why, and the text that would work.

#include "check/KeymapCheck.h"
#include "keymap/KeyboardLayout.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <string_view>

namespace keymap::check {
namespace {

struct TSuggestion {
    std::string_view Value;
    std::string_view Says; // the reason --text gives, whole
};

void ExpectReasons(const TSuggestion* Begin, const TSuggestion* End) {
    for (const TSuggestion* Case = Begin; Case != End; ++Case) {
        SCOPED_TRACE(Visible(Case->Value));
        const TTextRow Row = CheckText(Case->Value);
        EXPECT_EQ(Row.ShortCut, 0);
        EXPECT_EQ(Row.Reason, Case->Says);
    }
}

// The names of the fixed table, the F keys and the modifiers: the same on every layout.
TEST(Suggest, NamesTheTextThatWouldWork) {
    UseUsLayout();
    constexpr TSuggestion Cases[] = {
        // other spellings
        {"Escape", "names no key; did you mean Esc?"},
        {"Return", "names no key; did you mean Enter?"},
        {"Control+U", "names no key; did you mean Ctrl+U?"},
        {"PageUp", "names no key; did you mean PgUp?"},
        {"Page Up", "names no key; did you mean PgUp?"},
        {"PageDown", "names no key; did you mean PgDn?"},
        {"Delete", "names no key; did you mean Del?"},
        {"Backspace", "names no key; did you mean BkSp?"},
        {"Insert", "names no key; did you mean Ins?"},
        {"shift+escape", "names no key; did you mean Shift+Esc?"},
        {"Strg+Entf", "names no key; did you mean Ctrl+Del?"},
        // joiners
        {"Ctrl-Shift-Up",
         "names no key: modifiers are joined by \"+\"; did you mean Shift+Ctrl+Up?"},
        {"Alt-F4", "names no key: modifiers are joined by \"+\"; did you mean Alt+F4?"},
        {"Ctrl--", "names no key: modifiers are joined by \"+\"; did you mean Ctrl+-?"},
        {"Ctrl + U", "names no key: spaces are part of the text; did you mean Ctrl+U?"},
        {"ctrl shift up", "names no key: spaces are part of the text; did you mean Shift+Ctrl+Up?"},
        {" Esc", "names no key: spaces are part of the text; did you mean Esc?"},
        // modifiers after the key
        {"U+Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+U?"},
        {"Up+Shift+Alt", "names no key: modifiers come before the key; did you mean Shift+Alt+Up?"},
        {"Up + Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+Up?"},
        {"Up  Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+Up?"},
        {"Up-Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+Up?"},
        {"Up - Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+Up?"},
        {"U +Ctrl", "names no key: modifiers come before the key; did you mean Ctrl+U?"},
        {"Up+Ctrl Shift",
         "names no key: modifiers come before the key; did you mean Shift+Ctrl+Up?"},
        {"Up +  Shift + Ctrl",
         "names no key: modifiers come before the key; did you mean Shift+Ctrl+Up?"},
        // a modifier with nothing before it, or a joiner with nothing after it
        {"+Ctrl", "names no key; keymap-check --keys lists the names there are"},
        {"-Ctrl", "names no key; keymap-check --keys lists the names there are"},
        {"U+Ctrl+", "names no key; keymap-check --keys lists the names there are"},
        {"Up+Ctrl-", "names no key; keymap-check --keys lists the names there are"},
        {"Ctrl-", "names no key; keymap-check --keys lists the names there are"},
        {"- Crtl", "names no key: spaces are part of the text"},
        {"^ +Alt", "names no key; keymap-check --keys lists the names there are"},
        // modifiers and nothing else, whatever the joiners: the joiner is still worth a word
        {"Ctrl-Shift-", "names no key: modifiers are joined by \"+\""},
        {"Ctrl-Shft", "names no key: modifiers are joined by \"+\""},
        {"Ctrl--Alt", "names no key: modifiers are joined by \"+\""},
        // a modifier's name run into the key's, with no joiner, is not taken apart
        {"Ctrl1", "names no key; keymap-check --keys lists the names there are"},
        {"1Shift", "names no key; keymap-check --keys lists the names there are"},
        {"Up Foo", "names no key: spaces are part of the text"},
        {"Ctrl -U", "names no key: modifiers are joined by \"+\"; did you mean Ctrl+U?"},
        {"Ctrl +U", "names no key: spaces are part of the text; did you mean Ctrl+U?"},
        {"^", "names no key: only modifiers, no key"},
        {"^^", "names no key: only modifiers, no key"},
        {"^U ", "names no key: spaces are part of the text; did you mean Ctrl+U?"},
        {"Shift+^", "names no key: only modifiers, no key"},
        // virtual-key names
        {"Ctrl+VK_UP",
         "names no key: a virtual-key name takes no modifier; drop one half: VK_UP or Ctrl+Up"},
        {"Ctrl+Shift+VK_F5", "names no key: a virtual-key name takes no modifier; drop one half: "
                             "VK_F5 or Shift+Ctrl+F5"},
        {"Ctrl+VK_TAB",
         "names no key: a virtual-key name takes no modifier; did you mean Ctrl+Tab?"},
        {"Shift+VK_TAB", "names no key: a virtual-key name takes no modifier"},
        {"VK_ESC", "names no key: not one of the virtual-key names; did you mean VK_ESCAPE?"},
        {"VK_PAGEUP", "names no key: not one of the virtual-key names; did you mean VK_PRIOR?"},
        {"VK_RETRUN", "names no key: not one of the virtual-key names; did you mean VK_RETURN?"},
        {"VK_NOSUCH", "names no key: not one of the virtual-key names"},
        // as near to VK_UP as to VK_F1, and nearer still to a name after them
        {"VK_Q2", "names no key: not one of the virtual-key names; did you mean VK_F2?"},
        {"vk_up", "names no key: the marker VK_ must be written in capitals; did you mean VK_UP?"},
        {"vK_up", "names no key: the marker VK_ must be written in capitals; did you mean VK_UP?"},
        {"Vk_f5", "names no key: the marker VK_ must be written in capitals; did you mean VK_F5?"},
        {"xvk_", "names no key: the marker VK_ must be written in capitals"},
        {"VK_retrun", "names no key: not one of the virtual-key names; did you mean VK_RETURN?"},
        {"VK_zoomm", "names no key: not one of the virtual-key names; did you mean VK_ZOOM?"},
        {"^VK_UP",
         "names no key: a virtual-key name takes no modifier; drop one half: VK_UP or Ctrl+Up"},
        {"xVK_UP", "names no key: text before a virtual-key name"},
        // a "v", a "k" or a "_" alone is no marker
        {"Dvorak", "names no key; keymap-check --keys lists the names there are"},
        {"Ctrl+Vk", "names no key; keymap-check --keys lists the names there are"},
        {"Page_Up", "names no key; did you mean PgUp?"},
        // modifiers as words of any letters
        {"alt-U", "names no key: modifiers are joined by \"+\"; did you mean Alt+U?"},
        {"Ctrz+U", "names no key; did you mean Ctrl+U?"},
        {"CtrZ+U", "names no key; did you mean Ctrl+U?"},
        {"^Escape", "names no key; did you mean Ctrl+Esc?"},
        {"Esc ", "names no key: spaces are part of the text; did you mean Esc?"},
        // a letter or two off
        {"Hom", "names no key; did you mean Home?"},
        {"Crtl+U", "names no key; did you mean Ctrl+U?"},
        {"Shfit+Donw", "names no key; did you mean Shift+Down?"},
        {"Ctrl+Rigth", "names no key; did you mean Ctrl+Right?"},
        {"hom", "names no key; did you mean Home?"},
        {"atl+U", "names no key; did you mean Alt+U?"},
        {"oHme", "names no key; did you mean Home?"},
        {"Esxc", "names no key; did you mean Esc?"},
        {"Delte", "names no key; did you mean Del?"},
        {"BkSpc", "names no key; did you mean BkSp?"},
        // a letter or two by characters, not bytes
        {"R\xc3\xadght", "names no key; did you mean Right?"},
        {"H\xdf\x80me", "names no key; did you mean Home?"},
        {"H\xe0\xa4\x80me", "names no key; did you mean Home?"},
        {"H\xe2\x82\xacme", "names no key; did you mean Home?"},
        {"H\xef\xbd\x8fme", "names no key; did you mean Home?"},
        {"H\xf0\x9f\x98\x80me", "names no key; did you mean Home?"},
        {"H\xc3\x8f\xc3\x8d"
         "e",
         "names no key; keymap-check --keys lists the names there are"},
        {"F1\xc3\xb2", "names no key; keymap-check --keys lists the names there are"},
        {"F1\xe0\xa4\xb2", "names no key; keymap-check --keys lists the names there are"},
        {"Up\xc3\xa9", "names no key; did you mean Up?"},
        // not near enough, or as near to two names
        {"Foo", "names no key; keymap-check --keys lists the names there are"},
        {"F25", "names no key; keymap-check --keys lists the names there are"},
        {"Xy", "names no key; keymap-check --keys lists the names there are"},
        {"Uq", "names no key; keymap-check --keys lists the names there are"},
        {"xHom", "names no key; keymap-check --keys lists the names there are"},
        {"ghtx", "names no key; keymap-check --keys lists the names there are"},
        {"Enterkey", "names no key; keymap-check --keys lists the names there are"},
        // what a ";" was meant to do
        {"Esc ; quit", "names no key: a \";\" after a value is part of the value, not a comment; "
                       "did you mean Esc?"},
        {"Escape ; quit", "names no key: a \";\" after a value is part of the value, not a "
                          "comment; did you mean Esc?"},
        {"Esc;quit", "names no key: a \";\" after a value is part of the value, not a comment; "
                     "did you mean Esc?"},
        {"Ctrl+U ;x", "names no key: a \";\" after a value is part of the value, not a comment; "
                      "did you mean Ctrl+U?"},
        {"  ;x", "names no key: a \";\" after a value is part of the value, not a comment"},
        {"Ctrl+Shift+", "names no key: only modifiers, no key"},
        {"", "the value is empty: the action has no shortcut"},
        // a suggestion never fires on a key that cannot fire
        {"Shift-Tab", "names no key: modifiers are joined by \"+\""},
        // nothing is suggested from text that must be shown escaped
        {"Escape\x1b", "names no key; keymap-check --keys lists the names there are"},
        {"Esc\x1b[2J", "names no key; keymap-check --keys lists the names there are"},
        {"Ctrl+\xff", "names no key; keymap-check --keys lists the names there are"},
        {"Esc\xe2\x80\xae ; x", "names no key: a \";\" after a value is part of the value, not a "
                                "comment"},
        {"Ctrl+VK_UP\x07", "names no key: not one of the virtual-key names"},
        // a Tab is as much a part of the text as a space, though nothing is suggested for it
        {"Up\tFoo", "names no key: spaces are part of the text"},
        {"Ctrl+\tU", "names no key: spaces are part of the text"},
        {"\tEsc", "names no key: spaces are part of the text"},
    };
    ExpectReasons(std::begin(Cases), std::end(Cases));
}

// The names that come from the layout are near misses of their own.
TEST(Suggest, NearMissesAmongTheLayoutsNames) {
    if (!LayoutsSelectable()) {
        GTEST_SKIP() << "the user's own layout names the keys here";
    }
    UseUsLayout();
    constexpr TSuggestion Us[] = {
        {"Num-5", "names no key; did you mean Num 5?"},
        {"CapsLock", "names no key; did you mean Caps Lock?"},
        {"Caps", "names no key; did you mean Caps Lock?"},
        {"aCsp oLck", "names no key: spaces are part of the text"},
        {"Ue", "names no key; keymap-check --keys lists the names there are"},
        {"Ctrl-Ue", "names no key; keymap-check --keys lists the names there are"}, // no such key
        // a name that ends in a modifier's names one key (which never fires: nothing to offer)
        {" Right Shift", "names no key: spaces are part of the text"},
        {"Right Shift+Ctrl", "names no key: modifiers come before the key"},
        {"Alt-Right Shift", "names no key: modifiers are joined by \"+\""},
    };
    ExpectReasons(std::begin(Us), std::end(Us));
    ASSERT_EQ(UseLayoutNames("de", ""), TLayoutStatus::Used);
    constexpr TSuggestion De[] = {
        {"Strg+Ue", "names no key; did you mean Ctrl+\xc3\x9c?"},
        {"ss", "names no key; did you mean \xc3\x9f?"},
        {"Ctrl-#", "names no key: modifiers are joined by \"+\"; did you mean Ctrl+#?"},
        {"Ctrl+Ü+Alt", "names no key: modifiers come before the key; did you mean Ctrl+Alt+Ü?"},
    };
    ExpectReasons(std::begin(De), std::end(De));
    UseUsLayout();
}

// A value may be as long as the reader keeps (2,047 bytes) or, through --text, any length:
// looking for what it was meant to be stays a walk over it, so a megabyte of letters is
// answered within the test's time limit.
TEST(Suggest, LongValuesAreAnsweredLikeShortOnes) {
    UseUsLayout();
    const std::string Letters(1'000'000, 'x');
    const std::string Modified = "Ctrl+" + Letters + "+Alt";
    const TSuggestion Cases[] = {
        {Letters, "names no key; keymap-check --keys lists the names there are"},
        {Modified, "names no key; keymap-check --keys lists the names there are"},
    };
    ExpectReasons(std::begin(Cases), std::end(Cases));
}

// In a file the value is quoted once, and the reason follows it.
TEST(Suggest, AFileReportQuotesTheValueOnce) {
    UseUsLayout();
    testing::TTempDir Dir;
    TReport Report = CheckFile(
        Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=Escape\nClose=\x1b]0;x\x07\nOther=\n"));
    Report.File = "keyboard.ini";
    const std::string Text = FormatText(Report);
    EXPECT_NE(Text.find("warnings:\n"
                        "  line 2: \"Escape\" names no key; did you mean Esc?\n"
                        "  line 3: \"\\x1b]0;x\\x07\" names no key: a \";\" after a value is "
                        "part of the value, not a comment\n"
                        "  line 4: the value is empty: the action has no shortcut\n"),
              std::string::npos)
        << Text;
}

} // namespace
} // namespace keymap::check
