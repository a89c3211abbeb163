// Case-insensitive comparison under the user's default locale, as the system compares.

#include "Platform.h"

#include <windows.h>

#include <climits>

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

std::uint64_t CaseHash(std::string_view Text, const THashKey& Key) {
    // Equal texts have equal sort keys, whatever the locale folds.
    const std::string Folded = CaseKey(Text);
    TKeyedHash Hash(Key);
    std::size_t I = 0;
    const auto Byte = [&Folded](std::size_t At) {
        return std::uint64_t{static_cast<unsigned char>(Folded[At])};
    };
    for (; I + 8 <= Folded.size(); I += 8) {
        std::uint64_t Word = 0;
        for (std::size_t J = 0; J < 8; ++J) {
            Word |= Byte(I + J) << (J * 8);
        }
        Hash.Word(Word);
    }
    std::uint64_t Tail = 0;
    for (std::size_t J = 0; I + J < Folded.size(); ++J) {
        Tail |= Byte(I + J) << (J * 8);
    }
    return Hash.Finish(Tail, Folded.size());
}

} // namespace keymap::platform
