// Key names from the system's keyboard layout: virtual key to scan code, then its name.

#include "Platform.h"

#include <windows.h>

namespace keymap::platform {

std::string SystemKeyName(std::uint8_t Code) {
    const UINT ScanCode = MapVirtualKeyA(Code, 0 /* virtual key to scan code */);
    const LONG KeyData = static_cast<LONG>(ScanCode << 16);
    if (KeyData == 0) {
        return {};
    }
    char Name[256];
    const int Length = GetKeyNameTextA(KeyData, Name, static_cast<int>(sizeof Name));
    if (Length <= 0) {
        return {};
    }
    return std::string(Name, static_cast<std::size_t>(Length));
}

} // namespace keymap::platform
