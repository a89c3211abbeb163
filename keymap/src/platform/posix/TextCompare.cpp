// Case-insensitive comparison without a locale service: ASCII letters fold, every other byte
// compares exactly, so a file means the same whatever the user's locale.

#include "Platform.h"

#include <algorithm>
#include <bit>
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

std::string CaseKey(std::string_view Text) {
    std::string Key(Text);
    std::ranges::transform(Key, Key.begin(), FoldAscii);
    return Key;
}

std::size_t CaseHash(std::string_view Text) {
    // Eight bytes at a time, folded together; a shorter rest is read by two loads that may
    // overlap, which depend on the bytes and the length alone, as the hash must.
    const char* Data = Text.data();
    std::size_t Size = Text.size();
    std::uint64_t Hash = 0xCBF29CE484222325ULL ^ (Size * 0x9E3779B97F4A7C15ULL);
    const auto Mix = [&Hash](std::uint64_t Word) {
        Hash = std::rotl((Hash ^ FoldWord(Word)) * 0x87C37B91114253D5ULL, 31);
    };
    for (; Size >= 8; Data += 8, Size -= 8) {
        Mix(Load<std::uint64_t>(Data));
    }
    if (Size >= 4) {
        Mix(Load<std::uint32_t>(Data) | std::uint64_t{Load<std::uint32_t>(Data + Size - 4)} << 32);
    } else if (Size != 0) {
        const auto Byte = [Data](std::size_t At) {
            return std::uint64_t{static_cast<unsigned char>(Data[At])};
        };
        Mix(Byte(0) | Byte(Size / 2) << 8 | Byte(Size - 1) << 16);
    }
    // The tables take the low bits: every bit of the text must reach them.
    Hash ^= Hash >> 33;
    Hash *= 0xFF51AFD7ED558CCDULL;
    Hash ^= Hash >> 33;
    return static_cast<std::size_t>(Hash);
}

} // namespace keymap::platform
