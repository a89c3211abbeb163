// Case-insensitive comparison without a locale service: ASCII letters fold, every other byte
// compares exactly, so a file means the same whatever the user's locale.

#include "Platform.h"

#include <algorithm>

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

} // namespace keymap::platform
