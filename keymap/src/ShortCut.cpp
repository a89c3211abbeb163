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

// The text that the fixed rules give the key with this code, written into Buffer where it is
// made; none where only the keyboard layout names the key.
std::optional<std::string_view> RuleKeyName(std::uint8_t Code, std::array<char, 3>& Buffer) {
    for (const auto& Fixed : FixedKeyTexts) {
        if (Fixed.Code == Code) {
            return Fixed.Text;
        }
    }
    if ((Code >= 0x30 && Code <= 0x39) || (Code >= 0x41 && Code <= 0x5A)) {
        Buffer[0] = static_cast<char>(Code);
        return std::string_view(Buffer.data(), 1);
    }
    // The numeric pad digits deliberately share the main row's texts, so text never reads
    // back as a pad code.
    if (Code >= 0x60 && Code <= 0x69) {
        Buffer[0] = static_cast<char>('0' + (Code - 0x60));
        return std::string_view(Buffer.data(), 1);
    }
    if (Code >= 0x70 && Code <= 0x87) {
        const unsigned Number = Code - 0x6Fu;
        Buffer = {'F', static_cast<char>(Number < 10 ? '0' + Number : '0' + Number / 10),
                  static_cast<char>('0' + Number % 10)};
        return std::string_view(Buffer.data(), Number < 10 ? 2 : 3);
    }
    return std::nullopt;
}

std::string KeyNameOf(std::uint8_t Code) {
    std::array<char, 3> Buffer;
    if (const auto Name = RuleKeyName(Code, Buffer)) {
        return std::string(*Name);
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
    std::array<char, 3> Buffer;
    if (const auto Name = RuleKeyName(Code, Buffer)) {
        return platform::SameText(*Name, Text);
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
