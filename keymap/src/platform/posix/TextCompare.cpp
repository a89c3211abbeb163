// Case-insensitive comparison without a locale service: ASCII letters fold, every other byte
// compares exactly, so a file means the same whatever the user's locale.

#include "Bits.h"
#include "Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace keymap::platform {
namespace {

constexpr char FoldAscii(char C) {
    return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
}

// FoldAscii on each byte of Word, whatever their order: a byte's high bit, set, keeps it as
// it is, and no sum carries into the next byte.
constexpr std::uint64_t FoldWord(std::uint64_t Word) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t High = Ones * 0x80;
    const std::uint64_t Low7 = Word & ~High;
    const std::uint64_t AtLeastA = Low7 + Ones * (0x80 - 'A');
    const std::uint64_t AboveZ = Low7 + Ones * (0x80 - 'Z' - 1);
    return Word | ((AtLeastA & ~AboveZ & ~Word & High) >> 2);
}

template <class T> T Load(const char* Data) {
    T Value;
    std::memcpy(&Value, Data, sizeof Value);
    return Value;
}

} // namespace

bool SameText(std::string_view A, std::string_view B) {
    return std::ranges::equal(A, B, [](char X, char Y) { return FoldAscii(X) == FoldAscii(Y); });
}

bool SameTextByteForByte() {
    return true;
}

std::string CaseKey(std::string_view Text) {
    std::string Key(Text);
    std::ranges::transform(Key, Key.begin(), FoldAscii);
    return Key;
}

std::uint64_t CaseHash(std::string_view Text, const THashKey& Key) {
    // The folded text, eight bytes at a time; the rest, fewer than eight, at once: in a longer
    // text, from the last eight bytes.
    TKeyedHash Hash(Key);
    const char* Data = Text.data();
    std::size_t Size = Text.size();
    for (; Size >= 8; Data += 8, Size -= 8) {
        Hash.Word(FoldWord(Load<std::uint64_t>(Data)));
    }
    std::uint64_t Tail = 0;
    if (Size != 0) {
        Tail = FoldWord(Text.size() >= 8 ? LoadLowFirst(Data + Size - 8) >> ((8 - Size) * 8)
                                         : LoadShortLowFirst(Data, Size));
    }
    return Hash.Finish(Tail, Text.size());
}

} // namespace keymap::platform
