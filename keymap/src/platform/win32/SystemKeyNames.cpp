// Key names from the system's keyboard layout: virtual key to scan code, then its name.

#include "Platform.h"

#include <windows.h>

namespace keymap::platform {
namespace {

// The name into Name; its length, 0 when the key has none.
std::size_t NameOf(std::uint8_t Code, char (&Name)[256]) {
    const UINT ScanCode = MapVirtualKeyA(Code, 0 /* virtual key to scan code */);
    const LONG KeyData = static_cast<LONG>(ScanCode << 16);
    if (KeyData == 0) {
        return 0;
    }
    const int Length = GetKeyNameTextA(KeyData, Name, static_cast<int>(sizeof Name));
    return Length > 0 ? static_cast<std::size_t>(Length) : 0;
}

} // namespace

std::string SystemKeyName(std::uint8_t Code) {
    char Name[256];
    return std::string(Name, NameOf(Code, Name));
}

bool SystemKeyNameIs(std::uint8_t Code, std::string_view Text) {
    char Name[256];
    const std::size_t Length = NameOf(Code, Name);
    return Length != 0 && SameText(std::string_view(Name, Length), Text);
}

std::uint8_t FirstSystemKeyNamed(std::span<const std::uint8_t> Codes, std::string_view Text) {
    for (const std::uint8_t Code : Codes) {
        if (SystemKeyNameIs(Code, Text)) {
            return Code;
        }
    }
    return 0;
}

} // namespace keymap::platform
