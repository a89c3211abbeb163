#include "keymap/KeyNames.h"

#include "KeyNameStrings.h"
#include "Platform.h"

#include <utility>

namespace keymap {
namespace {

// std::to_array deduces the length from the initialisers, so a missing or extra entry fails
// the static_asserts below instead of being zero-filled.
constexpr auto NameTable = std::to_array<std::string_view>({
    "VK_LBUTTON",  "VK_RBUTTON",    "VK_CANCEL",     "VK_MBUTTON",  "VK_BACK",       "VK_TAB",
    "VK_CLEAR",    "VK_RETURN",     "VK_SHIFT",      "VK_CONTROL",  "VK_MENU",       "VK_PAUSE",
    "VK_CAPITAL",  "VK_KANA",       "VK_HANGUL",     "VK_JUNJA",    "VK_FINAL",      "VK_HANJA",
    "VK_KANJI",    "VK_CONVERT",    "VK_NONCONVERT", "VK_ACCEPT",   "VK_MODECHANGE", "VK_ESCAPE",
    "VK_SPACE",    "VK_PRIOR",      "VK_NEXT",       "VK_END",      "VK_HOME",       "VK_LEFT",
    "VK_UP",       "VK_RIGHT",      "VK_DOWN",       "VK_SELECT",   "VK_PRINT",      "VK_EXECUTE",
    "VK_SNAPSHOT", "VK_INSERT",     "VK_DELETE",     "VK_HELP",     "VK_LWIN",       "VK_RWIN",
    "VK_APPS",     "VK_NUMPAD0",    "VK_NUMPAD1",    "VK_NUMPAD2",  "VK_NUMPAD3",    "VK_NUMPAD4",
    "VK_NUMPAD5",  "VK_NUMPAD6",    "VK_NUMPAD7",    "VK_NUMPAD8",  "VK_NUMPAD9",    "VK_MULTIPLY",
    "VK_ADD",      "VK_SEPARATOR",  "VK_SUBTRACT",   "VK_DECIMAL",  "VK_DIVIDE",     "VK_F1",
    "VK_F2",       "VK_F3",         "VK_F4",         "VK_F5",       "VK_F6",         "VK_F7",
    "VK_F8",       "VK_F9",         "VK_F10",        "VK_F11",      "VK_F12",        "VK_F13",
    "VK_F14",      "VK_F15",        "VK_F16",        "VK_F17",      "VK_F18",        "VK_F19",
    "VK_F20",      "VK_F21",        "VK_F22",        "VK_F23",      "VK_F24",        "VK_NUMLOCK",
    "VK_SCROLL",   "VK_LSHIFT",     "VK_RSHIFT",     "VK_LCONTROL", "VK_RCONTROL",   "VK_LMENU",
    "VK_RMENU",    "VK_PROCESSKEY", "VK_ATTN",       "VK_CRSEL",    "VK_EXSEL",      "VK_EREOF",
    "VK_PLAY",     "VK_ZOOM",       "VK_NONAME",     "VK_PA1",      "VK_OEM_CLEAR",
});

constexpr auto CodeTable = std::to_array<std::uint16_t>({
    0x01, 0x02, 0x03, 0x04, 0x08, 0x09, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13, 0x14, // 0-12
    0x15, 0x15, 0x17, 0x18, 0x19, 0x19, 0x1C, 0x1D, 0x1E, 0x1F,                   // 13-22
    0x1B,                                                                         // 23
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, // 24-36
    0x2D, 0x2E, 0x2F,                                                             // 37-39
    0x5B, 0x5C, 0x5D,                                                             // 40-42
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,                   // 43-52
    0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,                                           // 53-58
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B,       // 59-70
    0x7C, 0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,       // 71-82
    0x90, 0x91,                                                                   // 83-84
    0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5,                                           // 85-90
    0xE5,                                                                         // 91
    0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE,                         // 92-100
});

static_assert(NameTable.size() == KeyNameCount);
static_assert(CodeTable.size() == KeyNameCount);
static_assert(NameTable[23] == "VK_ESCAPE" && CodeTable[23] == 0x1B);
static_assert(NameTable[100] == "VK_OEM_CLEAR" && CodeTable[100] == 0xFE);

// Each name is short enough to lie inside its string, so the strings need no memory of their
// own and are made at compile time; a longer one would not compile.
template <std::size_t... I>
constexpr std::array<std::string, KeyNameCount> StringsOf(std::index_sequence<I...>) {
    return {std::string(NameTable[I])...};
}

} // namespace

// A local static: where the compiler can make the strings at compile time it does, with no
// guard; where it cannot (a standard library whose strings are not constant there), they are
// made at the first call, never before another file's static objects ask for them.
const std::array<std::string, KeyNameCount>& KeyNameStrings() {
    static const std::array<std::string, KeyNameCount> Strings =
        StringsOf(std::make_index_sequence<KeyNameCount>());
    return Strings;
}

const std::array<std::string_view, KeyNameCount> KeyNames = NameTable;
const std::array<std::uint16_t, KeyNameCount> KeyCodes = CodeTable;

std::optional<std::size_t> KeyNameIndex(std::string_view Name) {
    for (std::size_t Index = 0; Index < KeyNames.size(); ++Index) {
        if (platform::SameText(KeyNames[Index], Name)) {
            return Index;
        }
    }
    return std::nullopt;
}

} // namespace keymap
