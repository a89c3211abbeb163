// Case-insensitive comparison under the user's default locale, as the system compares.

#include "Platform.h"

#include <windows.h>

#include <climits>
#include <functional>

namespace keymap::platform {
namespace {

constexpr LCID UserDefaultLocale = 0x400;

int Length(std::string_view Text) {
    return Text.size() > INT_MAX ? INT_MAX : static_cast<int>(Text.size());
}

// The text's first character: the system refuses a null pointer even for no text, which an
// empty view may hold.
const char* Chars(std::string_view Text) {
    return Text.data() != nullptr ? Text.data() : "";
}

} // namespace

bool SameText(std::string_view A, std::string_view B) {
    return CompareStringA(UserDefaultLocale, NORM_IGNORECASE, Chars(A), Length(A), Chars(B),
                          Length(B)) == CSTR_EQUAL;
}

std::string CaseKey(std::string_view Text) {
    if (Text.empty()) {
        return {};
    }
    // The sort key is what CompareStringA compares, so equal keys mean equal texts.
    const DWORD Flags = LCMAP_SORTKEY | NORM_IGNORECASE;
    const int Size = LCMapStringA(UserDefaultLocale, Flags, Text.data(), Length(Text), nullptr, 0);
    if (Size <= 0) {
        return std::string(Text);
    }
    std::string Key(static_cast<std::size_t>(Size), '\0');
    LCMapStringA(UserDefaultLocale, Flags, Text.data(), Length(Text), Key.data(), Size);
    return Key;
}

std::size_t CaseHash(std::string_view Text) {
    // Equal texts have equal sort keys, whatever the locale folds.
    return std::hash<std::string>{}(CaseKey(Text));
}

} // namespace keymap::platform
