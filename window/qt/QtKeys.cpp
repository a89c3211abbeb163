#include "QtKeys.h"

#include "KeyLevels.h"
#include "keymap/KeyboardLayout.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace keymap {
namespace {

using TKeyCode = std::pair<int, std::uint16_t>;

constexpr auto NamedKeys = std::to_array<TKeyCode>({
    {Qt::Key_Cancel, 0x03},        {Qt::Key_Backspace, 0x08},
    {Qt::Key_Tab, 0x09},           {Qt::Key_Backtab, 0x09},
    {Qt::Key_Clear, 0x0C},         {Qt::Key_Return, 0x0D},
    {Qt::Key_Enter, 0x0D},         {Qt::Key_Shift, 0x10},
    {Qt::Key_Control, 0x11},       {Qt::Key_Alt, 0x12},
    {Qt::Key_AltGr, 0x12},         {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},      {Qt::Key_Hangul, 0x15},
    {Qt::Key_Kanji, 0x19},         {Qt::Key_Hangul_Hanja, 0x19},
    {Qt::Key_Escape, 0x1B},        {Qt::Key_Henkan, 0x1C},
    {Qt::Key_Muhenkan, 0x1D},      {Qt::Key_Space, 0x20},
    {Qt::Key_PageUp, 0x21},        {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},           {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25},          {Qt::Key_Up, 0x26},
    {Qt::Key_Right, 0x27},         {Qt::Key_Down, 0x28},
    {Qt::Key_Select, 0x29},        {Qt::Key_Printer, 0x2A},
    {Qt::Key_Execute, 0x2B},       {Qt::Key_Print, 0x2C},
    {Qt::Key_SysReq, 0x2C},        {Qt::Key_Insert, 0x2D},
    {Qt::Key_Delete, 0x2E},        {Qt::Key_Help, 0x2F},
    {Qt::Key_Meta, 0x5B},          {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},       {Qt::Key_Menu, 0x5D},
    {Qt::Key_Sleep, 0x5F},         {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},    {Qt::Key_Back, 0xA6},
    {Qt::Key_Forward, 0xA7},       {Qt::Key_Refresh, 0xA8},
    {Qt::Key_Stop, 0xA9},          {Qt::Key_Search, 0xAA},
    {Qt::Key_Favorites, 0xAB},     {Qt::Key_HomePage, 0xAC},
    {Qt::Key_VolumeMute, 0xAD},    {Qt::Key_VolumeDown, 0xAE},
    {Qt::Key_VolumeUp, 0xAF},      {Qt::Key_MediaNext, 0xB0},
    {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaStop, 0xB2},
    {Qt::Key_MediaPlay, 0xB3},     {Qt::Key_MediaTogglePlayPause, 0xB3},
    {Qt::Key_LaunchMail, 0xB4},    {Qt::Key_Play, 0xFA},
    {Qt::Key_Zoom, 0xFB},
});

constexpr auto KeypadKeys = std::to_array<TKeyCode>({
    {Qt::Key_Asterisk, 0x6A},
    {Qt::Key_Plus, 0x6B},
    {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},
    {Qt::Key_Comma, 0x6E},
    {Qt::Key_Slash, 0x6F},
});

// The keypad's own X11 key symbols, which both the xcb and the wayland platform give: on
// Wayland Qt marks no key as a keypad key, and keypad 5 arrives as the digit 5. The keypad's
// other keys (Enter, the arrows and Home without Num Lock) arrive as those keys already.
constexpr std::uint32_t KeypadSymbol0 = 0xFFB0;
constexpr std::uint32_t KeypadSymbol9 = 0xFFB9;
constexpr auto KeypadSymbols = std::to_array<std::pair<std::uint32_t, std::uint16_t>>({
    {0xFFAA, 0x6A}, // KP_Multiply
    {0xFFAB, 0x6B}, // KP_Add
    {0xFFAC, 0x6E}, // KP_Separator: the decimal key of layouts with a decimal comma
    {0xFFAD, 0x6D}, // KP_Subtract
    {0xFFAE, 0x6E}, // KP_Decimal
    {0xFFAF, 0x6F}, // KP_Divide
});

// X11 key codes of the digit row and the punctuation keys, which go by position.
constexpr auto PhysicalKeys = std::to_array<TKeyCode>({
    {10, '1'},  {11, '2'},  {12, '3'},  {13, '4'},  {14, '5'},  {15, '6'},  {16, '7'},  {17, '8'},
    {18, '9'},  {19, '0'},  {20, 0xBD}, {21, 0xBB}, {34, 0xDB}, {35, 0xDD}, {47, 0xBA}, {48, 0xDE},
    {49, 0xC0}, {51, 0xDC}, {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2},
});

// X11 key codes of the letter keys, for layouts whose letters are not Latin.
constexpr auto LetterPositions = std::to_array<TKeyCode>({
    {24, 'Q'}, {25, 'W'}, {26, 'E'}, {27, 'R'}, {28, 'T'}, {29, 'Y'}, {30, 'U'},
    {31, 'I'}, {32, 'O'}, {33, 'P'}, {38, 'A'}, {39, 'S'}, {40, 'D'}, {41, 'F'},
    {42, 'G'}, {43, 'H'}, {44, 'J'}, {45, 'K'}, {46, 'L'}, {52, 'Z'}, {53, 'X'},
    {54, 'C'}, {55, 'V'}, {56, 'B'}, {57, 'N'}, {58, 'M'},
});

// The characters of the US layout's digit and punctuation keys, shifted and not.
constexpr auto UsCharacters = std::to_array<TKeyCode>({
    {'1', '1'},  {'!', '1'},  {'2', '2'},   {'@', '2'},  {'3', '3'},  {'#', '3'},  {'4', '4'},
    {'$', '4'},  {'5', '5'},  {'%', '5'},   {'6', '6'},  {'^', '6'},  {'7', '7'},  {'&', '7'},
    {'8', '8'},  {'*', '8'},  {'9', '9'},   {'(', '9'},  {'0', '0'},  {')', '0'},  {'-', 0xBD},
    {'_', 0xBD}, {'=', 0xBB}, {'+', 0xBB},  {'[', 0xDB}, {'{', 0xDB}, {']', 0xDD}, {'}', 0xDD},
    {';', 0xBA}, {':', 0xBA}, {'\'', 0xDE}, {'"', 0xDE}, {'`', 0xC0}, {'~', 0xC0}, {'\\', 0xDC},
    {'|', 0xDC}, {',', 0xBC}, {'<', 0xBC},  {'.', 0xBE}, {'>', 0xBE}, {'/', 0xBF}, {'?', 0xBF},
});

template <typename TFrom, std::size_t N>
std::optional<std::uint16_t> Find(const std::array<std::pair<TFrom, std::uint16_t>, N>& Table,
                                  long long Key) {
    for (const auto& [From, To] : Table) {
        if (From == Key) {
            return To;
        }
    }
    return std::nullopt;
}

std::uint16_t VirtualKey(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode,
                         quint32 KeySymbol) {
    if (KeySymbol >= KeypadSymbol0 && KeySymbol <= KeypadSymbol9) {
        return static_cast<std::uint16_t>(0x60 + (KeySymbol - KeypadSymbol0));
    }
    if (const auto Code = Find(KeypadSymbols, KeySymbol)) {
        return *Code;
    }
    if (Modifiers.testFlag(Qt::KeypadModifier)) {
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9) {
            return static_cast<std::uint16_t>(0x60 + (Key - Qt::Key_0));
        }
        if (const auto Code = Find(KeypadKeys, Key)) {
            return *Code;
        }
    }
    // Ctrl+Pause is the Break key, which arrives as VK_CANCEL.
    if (Key == Qt::Key_Pause && Modifiers.testFlag(Qt::ControlModifier)) {
        return 0x03;
    }
    if (const auto Code = Find(NamedKeys, Key)) {
        return *Code;
    }
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) {
        return static_cast<std::uint16_t>(0x70 + (Key - Qt::Key_F1));
    }
    // A key whose symbol is a letter or a digit is that letter's or that digit's key, whatever
    // its code: a virtual keyboard makes its codes up.
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9)) {
        return static_cast<std::uint16_t>(Key);
    }
    if (ScanCode != 0) {
        // The layout read at start-up names the key that types "#" on a German layout as Windows
        // does on that layout; without one, the key's place decides.
        if (const std::uint8_t Code = LayoutVirtualKey(ScanCode); Code != 0) {
            return Code;
        }
        if (const auto Code = Find(PhysicalKeys, ScanCode)) {
            return *Code;
        }
        if (Key > 0x7F && Key < Qt::Key_Escape) {
            if (const auto Code = Find(LetterPositions, ScanCode)) {
                return *Code;
            }
        }
    }
    if (const auto Code = Find(UsCharacters, Key)) {
        return *Code;
    }
    return VkNoKey;
}

// A key pressed with AltGr whose first level is not known: its place names it, as a key whose
// character says nothing.
std::optional<std::uint16_t> AltGrKeyByPlace(int Key, quint32 ScanCode) {
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9) ||
        ScanCode == 0) {
        return std::nullopt;
    }
    if (const auto Code = Find(LetterPositions, ScanCode)) {
        return *Code;
    }
    return Find(PhysicalKeys, ScanCode);
}

// The modifier bit of the third level in the X core state and in the Wayland keymaps' state.
constexpr quint32 LevelThreeBit = 0x80;

} // namespace

TKeyPress KeyPressFromQt(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode,
                         quint32 KeySymbol) {
    return KeyPressFromQt(Key, Modifiers, ScanCode, KeySymbol, TAltGr{});
}

TKeyPress KeyPressFromQt(int Key, Qt::KeyboardModifiers Modifiers, quint32 ScanCode,
                         quint32 KeySymbol, const TAltGr& AltGr) {
    std::uint16_t Code = VkNoKey;
    if (!AltGr.Held || Key == Qt::Key_AltGr) {
        Code = VirtualKey(Key, Modifiers, ScanCode, KeySymbol);
    } else if (AltGr.LevelOneKey != 0) {
        Code = VirtualKey(AltGr.LevelOneKey, Modifiers, ScanCode, AltGr.LevelOneSymbol);
    } else if (const auto ByPlace = AltGrKeyByPlace(Key, ScanCode)) {
        Code = *ByPlace;
    } else {
        Code = VirtualKey(Key, Modifiers, ScanCode, KeySymbol);
    }
    TKeyPress Press{Code, {}};
    if (Modifiers.testFlag(Qt::ShiftModifier) || Key == Qt::Key_Shift) {
        Press.Shift |= TShiftFlag::Shift;
    }
    if (Modifiers.testFlag(Qt::ControlModifier) || Key == Qt::Key_Control) {
        Press.Shift |= TShiftFlag::Ctrl;
    }
    if (Modifiers.testFlag(Qt::AltModifier) || Key == Qt::Key_Alt || Key == Qt::Key_AltGr) {
        Press.Shift |= TShiftFlag::Alt;
    }
    // Windows makes AltGr of Ctrl and Alt: the key AltGr itself arrives as Alt with Ctrl held.
    if (AltGr.Held || Key == Qt::Key_AltGr) {
        Press.Shift |= TShiftFlag::Ctrl;
        Press.Shift |= TShiftFlag::Alt;
    }
    return Press;
}

TKeyPress KeyPressFromQt(const QKeyEvent& Event) {
    // The platform is fixed for the run: ask once.
    static const bool X11Codes = [] {
        const QString Platform = QGuiApplication::platformName();
        return Platform == QLatin1String("xcb") || Platform == QLatin1String("wayland");
    }();
    if (!X11Codes) {
        const bool AltGrHeld =
            Event.modifiers().testFlag(Qt::GroupSwitchModifier) || Event.key() == Qt::Key_AltGr;
        return KeyPressFromQt(Event.key(), Event.modifiers(), 0, 0, TAltGr{AltGrHeld, 0, 0});
    }
    TAltGr AltGr;
    AltGr.Held = Event.modifiers().testFlag(Qt::GroupSwitchModifier) ||
                 (Event.nativeModifiers() & LevelThreeBit) != 0 || Event.key() == Qt::Key_AltGr;
    if (AltGr.Held && Event.key() != Qt::Key_AltGr) {
        const TLevelOneKey LevelOne =
            LevelOneKeyOnX(Event.nativeScanCode(), Event.nativeModifiers());
        AltGr.LevelOneKey = LevelOne.Key;
        AltGr.LevelOneSymbol = LevelOne.Symbol;
    }
    return KeyPressFromQt(Event.key(), Event.modifiers(), Event.nativeScanCode(),
                          Event.nativeVirtualKey(), AltGr);
}

} // namespace keymap
