#include "keymap/ShortCut.h"

#include "Platform.h"

#include <array>
#include <optional>

namespace keymap {
namespace {

constexpr std::string_view ShiftPrefix = "Shift+";
constexpr std::string_view CtrlPrefix = "Ctrl+";
constexpr std::string_view AltPrefix = "Alt+";
constexpr std::string_view CaretPrefix = "^";

struct TFixedKeyText {
    std::uint8_t Code;
    std::string_view Text;
};

constexpr std::array<TFixedKeyText, 15> FixedKeyTexts{{
    {0x08, "BkSp"},
    {0x09, "Tab"},
    {0x0D, "Enter"},
    {0x1B, "Esc"},
    {0x20, "Space"},
    {0x21, "PgUp"},
    {0x22, "PgDn"},
    {0x23, "End"},
    {0x24, "Home"},
    {0x25, "Left"},
    {0x26, "Up"},
    {0x27, "Right"},
    {0x28, "Down"},
    {0x2D, "Ins"},
    {0x2E, "Del"},
}};

constexpr std::string_view Digits = "0123456789";
constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view FunctionKeys =
    "F1F2F3F4F5F6F7F8F9F10F11F12F13F14F15F16F17F18F19F20F21F22F23F24";

// By code, the text that the fixed rules give the key, made at compile time, since a
// shortcut's text is tried against every code; empty where only the keyboard layout names the
// key.
constexpr std::array<std::string_view, 256> RuleKeyNames = [] {
    std::array<std::string_view, 256> Names{};
    for (unsigned Code = 0; Code < 256; ++Code) {
        if (Code >= 0x30 && Code <= 0x39) {
            Names[Code] = Digits.substr(Code - 0x30, 1);
        } else if (Code >= 0x41 && Code <= 0x5A) {
            Names[Code] = Letters.substr(Code - 0x41, 1);
        } else if (Code >= 0x60 && Code <= 0x69) {
            // The numeric pad digits deliberately share the main row's texts, so text never
            // reads back as a pad code.
            Names[Code] = Digits.substr(Code - 0x60, 1);
        } else if (Code >= 0x70 && Code <= 0x87) {
            const unsigned Number = Code - 0x6F;
            Names[Code] = FunctionKeys.substr(
                Number < 10 ? (Number - 1) * 2 : 18 + (Number - 10) * 3, Number < 10 ? 2 : 3);
        }
    }
    for (const auto& Fixed : FixedKeyTexts) {
        Names[Fixed.Code] = Fixed.Text;
    }
    return Names;
}();

static_assert(RuleKeyNames[0x26] == "Up" && RuleKeyNames[0x55] == "U" && RuleKeyNames[0x69] == "9");
static_assert(RuleKeyNames[0x70] == "F1" && RuleKeyNames[0x78] == "F9" &&
              RuleKeyNames[0x79] == "F10" && RuleKeyNames[0x87] == "F24");
static_assert(RuleKeyNames[0x0C].empty() && RuleKeyNames[0x88].empty());

std::string KeyNameOf(std::uint8_t Code) {
    if (const std::string_view Name = RuleKeyNames[Code]; !Name.empty()) {
        return std::string(Name);
    }
    return platform::SystemKeyName(Code);
}

// Strips Prefix from the front of Text when Text starts with it, ignoring case.
bool TakePrefix(std::string_view& Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size() || !platform::SameText(Text.substr(0, Prefix.size()), Prefix)) {
        return false;
    }
    Text.remove_prefix(Prefix.size());
    return true;
}

// Whether the key with this code is named Text, ignoring case: KeyNameOf's answer, compared
// without building it, since a look-up tries every code.
bool KeyNameIs(std::uint8_t Code, std::string_view Text) {
    if (const std::string_view Name = RuleKeyNames[Code]; !Name.empty()) {
        return platform::SameText(Name, Text);
    }
    return platform::SystemKeyNameIs(Code, Text);
}

} // namespace

TShortCut ShortCutFromKey(std::uint16_t Key, TShiftState Shift) {
    if ((Key & 0xFF00) != 0) {
        return 0;
    }
    TShortCut Result = Key;
    if (Shift.Contains(TShiftFlag::Shift)) {
        Result += ShortCutShift;
    }
    if (Shift.Contains(TShiftFlag::Ctrl)) {
        Result += ShortCutCtrl;
    }
    if (Shift.Contains(TShiftFlag::Alt)) {
        Result += ShortCutAlt;
    }
    return Result;
}

std::string KeyText(TShortCut ShortCut) {
    std::string Name = KeyNameOf(static_cast<std::uint8_t>(ShortCut & 0xFF));
    if (Name.empty()) {
        return Name;
    }
    std::string Result;
    if ((ShortCut & ShortCutShift) != 0) {
        Result += ShiftPrefix;
    }
    if ((ShortCut & ShortCutCtrl) != 0) {
        Result += CtrlPrefix;
    }
    if ((ShortCut & ShortCutAlt) != 0) {
        Result += AltPrefix;
    }
    return Result + Name;
}

TShortCut ShortCutFromText(std::string_view Text) {
    TShortCut Modifiers = 0;
    for (;;) {
        if (TakePrefix(Text, ShiftPrefix)) {
            Modifiers |= ShortCutShift;
        } else if (TakePrefix(Text, CaretPrefix) || TakePrefix(Text, CtrlPrefix)) {
            Modifiers |= ShortCutCtrl;
        } else if (TakePrefix(Text, AltPrefix)) {
            Modifiers |= ShortCutAlt;
        } else {
            break;
        }
    }
    if (Text.empty()) {
        return 0;
    }
    // Ascending search, so where a system name repeats (left and right Shift, say) the lowest
    // code answers.
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        if (KeyNameIs(static_cast<std::uint8_t>(Code), Text)) {
            return static_cast<TShortCut>(Modifiers | Code);
        }
    }
    return 0;
}

} // namespace keymap
