// The names the US-English layout gives the keys of a standard US keyboard that have no fixed
// text, standing in for the keyboard layout service of a system that has one.

#include "Platform.h"

#include <array>

namespace keymap::platform {
namespace {

struct TSystemKeyName {
    std::uint8_t Code;
    std::string_view Name;
};

constexpr std::array<TSystemKeyName, 28> SystemKeyNames{{
    {0x10, "Shift"},       {0x11, "Ctrl"},  {0x12, "Alt"},   {0x13, "Pause"},   {0x14, "Caps Lock"},
    {0x6A, "Num *"},       {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num Del"}, {0x90, "Num Lock"},
    {0x91, "Scroll Lock"}, {0xA0, "Shift"}, {0xA1, "Shift"}, {0xA2, "Ctrl"},    {0xA3, "Ctrl"},
    {0xA4, "Alt"},         {0xA5, "Alt"},   {0xBA, ";"},     {0xBB, "="},       {0xBC, ","},
    {0xBD, "-"},           {0xBE, "."},     {0xBF, "/"},     {0xC0, "`"},       {0xDB, "["},
    {0xDC, "\\"},          {0xDD, "]"},     {0xDE, "'"},
}};

} // namespace

std::string SystemKeyName(std::uint8_t Code) {
    for (const auto& Entry : SystemKeyNames) {
        if (Entry.Code == Code) {
            return std::string(Entry.Name);
        }
    }
    return {};
}

bool SystemKeyNameIs(std::uint8_t Code, std::string_view Text) {
    for (const auto& Entry : SystemKeyNames) {
        if (Entry.Code == Code) {
            return SameText(Entry.Name, Text);
        }
    }
    return false;
}

} // namespace keymap::platform
