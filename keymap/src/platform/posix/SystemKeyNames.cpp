// Key names from the keyboard layout in use, where one was set (see KeyboardLayout.cpp); the
// English names that Windows gives on the US layout for every other key, and for all of them
// while no layout is set.

#include "LayoutModel.h"
#include "Platform.h"

#include <array>

namespace keymap::platform {
namespace {

struct TSystemKeyName {
    std::uint8_t Code;
    std::string_view Name;
};

// What the Windows build gives on a US layout (virtual key to scan code, then the scan code's
// name without the extended-key bit): hence "Pause" for Num Lock, "Num 5" for VK_CLEAR, "/"
// for the keypad's divide key, and the browser and media keys named after the letter keys
// that share their scan codes.
constexpr auto UsKeyNames = std::to_array<TSystemKeyName>({
    {0x0C, "Num 5"},       {0x10, "Shift"},   {0x11, "Ctrl"},        {0x12, "Alt"},
    {0x14, "Caps Lock"},   {0x2C, "Sys Req"}, {0x6A, "Num *"},       {0x6B, "Num +"},
    {0x6D, "Num -"},       {0x6E, "Num Del"}, {0x6F, "/"},           {0x90, "Pause"},
    {0x91, "Scroll Lock"}, {0xA0, "Shift"},   {0xA1, "Right Shift"}, {0xA2, "Ctrl"},
    {0xA3, "Ctrl"},        {0xA4, "Alt"},     {0xA5, "Alt"},         {0xAC, "M"},
    {0xAD, "D"},           {0xAE, "C"},       {0xAF, "B"},           {0xB0, "P"},
    {0xB1, "Q"},           {0xB2, "J"},       {0xB3, "G"},           {0xB7, "F"},
    {0xBA, ";"},           {0xBB, "="},       {0xBC, ","},           {0xBD, "-"},
    {0xBE, "."},           {0xBF, "/"},       {0xC0, "`"},           {0xC2, "F15"},
    {0xDB, "["},           {0xDC, "\\"},      {0xDD, "]"},           {0xDE, "'"},
    {0xE2, "\\"},
});

// UsKeyNames by code, made at compile time, since a shortcut's text is tried against every code.
constexpr std::array<std::string_view, 256> UsKeyNameOfCode = [] {
    std::array<std::string_view, 256> Names{};
    // From the last to the first, so that the first of a code stands, as in a scan.
    for (std::size_t I = UsKeyNames.size(); I-- > 0;) {
        Names[UsKeyNames[I].Code] = UsKeyNames[I].Name;
    }
    return Names;
}();

static_assert(UsKeyNameOfCode[0x0C] == "Num 5" && UsKeyNameOfCode[0xE2] == "\\");
static_assert(UsKeyNameOfCode[0x13].empty());

constexpr unsigned char AsciiLowerByte(unsigned char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<unsigned char>(C - 'A' + 'a') : C;
}

// The codes that may have a name: those of the US names and those the layout decides. No
// other code has one, whatever the layout, so a look-up passes it at once.
constexpr std::array<bool, 256> MayBeNamed = [] {
    std::array<bool, 256> May{};
    for (unsigned Code = 0; Code < 256; ++Code) {
        May[Code] =
            !UsKeyNameOfCode[Code].empty() || LayoutDecides(static_cast<std::uint8_t>(Code));
    }
    return May;
}();

static_assert(MayBeNamed[0x0C] && MayBeNamed[0xBA] && MayBeNamed[0xE4] && MayBeNamed[0xE2]);
static_assert(!MayBeNamed[0x13] && !MayBeNamed[0xE5]);

std::string_view NameOf(std::uint8_t Code) {
    // The layout is asked only for the codes it decides: a shortcut's text tries each code in
    // turn, and most are none of them.
    if (LayoutDecides(Code)) {
        if (const TLayoutModel* Layout = CurrentLayout()) {
            return Layout->Names[Code];
        }
    }
    return UsKeyNameOfCode[Code];
}

} // namespace

std::string SystemKeyName(std::uint8_t Code) {
    return std::string(NameOf(Code));
}

bool SystemKeyNameIs(std::uint8_t Code, std::string_view Text) {
    const std::string_view Name = NameOf(Code);
    return !Name.empty() && SameKeyName(Name, Text);
}

std::uint8_t FirstSystemKeyNamed(std::span<const std::uint8_t> Codes, std::string_view Text) {
    const unsigned char Lead = static_cast<unsigned char>(Text.front());
    for (const std::uint8_t Code : Codes) {
        if (!MayBeNamed[Code]) {
            continue;
        }
        const std::string_view Name = NameOf(Code);
        if (Name.empty()) {
            continue;
        }
        // Two ASCII first letters that differ beyond case rule a name out without decoding it;
        // most names are ruled out so.
        const unsigned char NameLead = static_cast<unsigned char>(Name.front());
        if (Lead < 0x80 && NameLead < 0x80 && AsciiLowerByte(Lead) != AsciiLowerByte(NameLead)) {
            continue;
        }
        if (SameKeyName(Name, Text)) {
            return Code;
        }
    }
    return 0;
}

} // namespace keymap::platform
