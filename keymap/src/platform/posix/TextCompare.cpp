// Case-insensitive comparison without a locale service: ASCII letters fold, every other byte
// compares exactly, so a file means the same whatever the user's locale.

#include "Platform.h"

#include <algorithm>
#include <cstdint>

namespace keymap::platform {
namespace {

constexpr char FoldAscii(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

} // namespace

bool SameText(std::string_view A, std::string_view B) {
    return std::ranges::equal(A, B, [](char X, char Y) { return FoldAscii(X) == FoldAscii(Y); });
}

std::string CaseKey(std::string_view Text) {
    std::string Key(Text);
    std::ranges::transform(Key, Key.begin(), FoldAscii);
    return Key;
}

std::size_t CaseHash(std::string_view Text) {
    // FNV-1a over the folded bytes.
    std::uint64_t Hash = 0xCBF29CE484222325ULL;
    for (const char C : Text) {
        Hash = (Hash ^ static_cast<unsigned char>(FoldAscii(C))) * 0x100000001B3ULL;
    }
    return static_cast<std::size_t>(Hash ^ (Hash >> 32));
}

} // namespace keymap::platform
