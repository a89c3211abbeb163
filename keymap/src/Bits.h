#pragma once

// Byte tricks that the reader and the string lists share, and the one place the library uses
// the compiler's builtins (GCC and Clang, which every build of it uses).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// For the few steps of a hot loop that are functions of their own for reading's sake, but must
// cost no call.
#define KEYMAP_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace keymap {

// 0x80 in each byte of X that is 0, exactly.
constexpr std::uint64_t ZeroBytes(std::uint64_t X) {
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((X & Low7) + Low7) | X | Low7);
}

// The eight bytes at Data as one word, the first in the low byte whatever the processor's
// byte order.
inline std::uint64_t LoadLowFirst(const char* Data) {
    std::uint64_t Word;
    std::memcpy(&Word, Data, sizeof Word);
    if constexpr (std::endian::native == std::endian::big) {
        Word = __builtin_bswap64(Word);
    }
    return Word;
}

// The Size bytes at Data, fewer than eight, as one word, the first in the low byte and zeros
// above the last; no byte outside them is read. Two loads that may overlap, which put the same
// bytes in the same places.
inline std::uint64_t LoadShortLowFirst(const char* Data, std::size_t Size) {
    if (Size >= 4) {
        std::uint32_t Low;
        std::uint32_t High;
        std::memcpy(&Low, Data, sizeof Low);
        std::memcpy(&High, Data + Size - 4, sizeof High);
        if constexpr (std::endian::native == std::endian::big) {
            Low = __builtin_bswap32(Low);
            High = __builtin_bswap32(High);
        }
        return std::uint64_t{Low} | std::uint64_t{High} << ((Size - 4) * 8);
    }
    if (Size == 0) {
        return 0;
    }
    const auto Byte = [Data](std::size_t I) {
        return std::uint64_t{static_cast<unsigned char>(Data[I])} << (I * 8);
    };
    return Byte(0) | Byte(Size / 2) | Byte(Size - 1);
}

// Starts fetching the memory at Address, so that a read soon after does not wait for it.
inline void Prefetch(const void* Address) {
    __builtin_prefetch(Address);
}

// The first "=" of Text, or npos. Names are short: eight bytes at a time, and no call, find
// it soonest.
inline std::size_t FindEquals(std::string_view Text) {
    constexpr std::uint64_t Equals = 0x0101010101010101ULL * '=';
    std::size_t I = 0;
    for (; I + 8 <= Text.size(); I += 8) {
        if (const std::uint64_t Found = ZeroBytes(LoadLowFirst(Text.data() + I) ^ Equals);
            Found != 0) {
            return I + static_cast<std::size_t>(std::countr_zero(Found)) / 8;
        }
    }
    for (; I < Text.size(); ++I) {
        if (Text[I] == '=') {
            return I;
        }
    }
    return std::string_view::npos;
}

} // namespace keymap
