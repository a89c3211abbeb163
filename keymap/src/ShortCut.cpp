#include "keymap/ShortCut.h"

#include "Platform.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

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

constexpr char AsciiUpper(char C) {
    return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
}

constexpr std::size_t LongestRuleName = 5;

// A name of the rules with its ASCII letters in upper case.
struct TRuleName {
    std::array<char, LongestRuleName> Text{};
    std::size_t Size = 0;
    std::uint8_t Code = 0;

    constexpr std::string_view View() const { return {Text.data(), Size}; }
};

constexpr TRuleName UpperRuleName(std::string_view Name, std::uint8_t Code) {
    TRuleName Rule;
    std::transform(Name.begin(), Name.end(), Rule.Text.begin(), AsciiUpper);
    Rule.Size = Name.size();
    Rule.Code = Code;
    return Rule;
}

// Whether a lower code than this one has the same name under the rules.
constexpr bool NamedBelow(unsigned Code) {
    for (unsigned Lower = 0; Lower < Code; ++Lower) {
        if (!RuleKeyNames[Lower].empty() && RuleKeyNames[Lower] == RuleKeyNames[Code]) {
            return true;
        }
    }
    return false;
}

// How many codes the rules name, and how many names they give them.
constexpr std::size_t RuleCodeCount = [] {
    std::size_t N = 0;
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        N += RuleKeyNames[Code].empty() ? 0 : 1;
    }
    return N;
}();

constexpr std::size_t RuleNameCount = [] {
    std::size_t N = 0;
    for (unsigned Code = 0; Code < 256; ++Code) {
        N += !RuleKeyNames[Code].empty() && !NamedBelow(Code) ? 1 : 0;
    }
    return N;
}();

// Every name of RuleKeyNames once, in upper case and sorted, with the lowest code that has it:
// a shortcut's text finds its code here without trying every code.
constexpr auto RuleNamesSorted = [] {
    std::array<TRuleName, RuleNameCount> Names{};
    std::size_t N = 0;
    for (unsigned Code = 0; Code < 256; ++Code) {
        if (!RuleKeyNames[Code].empty() && !NamedBelow(Code)) {
            Names[N++] = UpperRuleName(RuleKeyNames[Code], static_cast<std::uint8_t>(Code));
        }
    }
    std::sort(Names.begin(), Names.end(),
              [](const TRuleName& A, const TRuleName& B) { return A.View() < B.View(); });
    return Names;
}();

static_assert(RuleNamesSorted.size() == 75 && RuleNamesSorted.front().View() == "0" &&
              RuleNamesSorted.back().View() == "Z");

// The codes the look-up leaves to the keyboard layout, ascending: those no rule names.
constexpr auto SystemCodes = [] {
    std::array<std::uint8_t, 0x100 - 0x08 - RuleCodeCount> Codes{};
    std::size_t N = 0;
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        if (RuleKeyNames[Code].empty()) {
            Codes[N++] = static_cast<std::uint8_t>(Code);
        }
    }
    return Codes;
}();

static_assert(SystemCodes.front() == 0x0A && SystemCodes.back() == 0xFF);

// The lowest code whose fixed rule names the key Text, for a comparison that folds ASCII
// letters and nothing else; 0 when no rule names it.
std::uint8_t RuleCodeOfText(std::string_view Text) {
    if (Text.size() > LongestRuleName) {
        return 0;
    }
    const TRuleName Key = UpperRuleName(Text, 0);
    const auto Found = std::lower_bound(
        RuleNamesSorted.begin(), RuleNamesSorted.end(), Key.View(),
        [](const TRuleName& R, std::string_view Upper) { return R.View() < Upper; });
    return Found != RuleNamesSorted.end() && Found->View() == Key.View() ? Found->Code : 0;
}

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
    // code answers. Where the comparison folds only ASCII letters, the rules' code comes from
    // the text at once, and only the layout's names below it are tried.
    if (platform::SameTextByteForByte()) {
        const std::uint8_t RuleCode = RuleCodeOfText(Text);
        const auto Below = RuleCode == 0
                               ? SystemCodes.end()
                               : std::lower_bound(SystemCodes.begin(), SystemCodes.end(), RuleCode);
        const std::uint8_t Code = platform::FirstSystemKeyNamed(
            std::span<const std::uint8_t>(SystemCodes.begin(), Below), Text);
        const std::uint8_t Found = Code != 0 ? Code : RuleCode;
        return Found == 0 ? 0 : static_cast<TShortCut>(Modifiers | Found);
    }
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        if (KeyNameIs(static_cast<std::uint8_t>(Code), Text)) {
            return static_cast<TShortCut>(Modifiers | Code);
        }
    }
    return 0;
}

} // namespace keymap
