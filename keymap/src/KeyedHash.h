#pragma once

// A keyed hash of short texts whose collisions cannot be chosen without the key: each word is
// mixed into the state by a full 64-by-64-bit multiply with a key word, folded to 64 bits
// (high half into low), so every bit of the key reaches every bit of the answer. The indexes
// draw their key once a process from the system's random source, so no file can be made to
// fill one slot.

#include <cstddef>
#include <cstdint>

namespace keymap {

struct THashKey {
    std::uint64_t K0 = 0;
    std::uint64_t K1 = 0;
    friend bool operator==(const THashKey&, const THashKey&) = default;
};

// A times B, the high 64 bits of the product folded into the low, from four 32-bit products:
// for a processor without a 128-bit one, and compiled everywhere so that every build's tests
// hold it to the same answers as the wide multiply.
inline std::uint64_t MultiplyFoldNarrow(std::uint64_t A, std::uint64_t B) {
    const std::uint64_t ALow = A & 0xFFFFFFFFU, AHigh = A >> 32;
    const std::uint64_t BLow = B & 0xFFFFFFFFU, BHigh = B >> 32;
    const std::uint64_t LowLow = ALow * BLow, LowHigh = ALow * BHigh;
    const std::uint64_t HighLow = AHigh * BLow, HighHigh = AHigh * BHigh;
    const std::uint64_t Middle = (LowLow >> 32) + (LowHigh & 0xFFFFFFFFU) + (HighLow & 0xFFFFFFFFU);
    const std::uint64_t Low = (Middle << 32) | (LowLow & 0xFFFFFFFFU);
    const std::uint64_t High = HighHigh + (LowHigh >> 32) + (HighLow >> 32) + (Middle >> 32);
    return Low ^ High;
}

// A times B, the high 64 bits of the product folded into the low.
inline std::uint64_t MultiplyFold(std::uint64_t A, std::uint64_t B) {
#if defined(__SIZEOF_INT128__)
    const unsigned __int128 Product = static_cast<unsigned __int128>(A) * B;
    return static_cast<std::uint64_t>(Product) ^ static_cast<std::uint64_t>(Product >> 64);
#else
    return MultiplyFoldNarrow(A, B);
#endif
}

// Fed eight bytes at a time, the first in the low byte, then the last few and the length.
class TKeyedHash {
public:
    explicit TKeyedHash(const THashKey& Key)
        : FState(Key.K0 ^ 0x243F6A8885A308D3ULL), FKey(Key.K1 ^ 0x13198A2E03707344ULL) {}

    void Word(std::uint64_t M) { FState = MultiplyFold(FState ^ M, FKey); }

    // Tail holds the last Size % 8 bytes, the first in the low byte; Size is the whole length.
    [[nodiscard]] std::uint64_t Finish(std::uint64_t Tail, std::size_t Size) const {
        return MultiplyFold(FState ^ Tail, FKey ^ (static_cast<std::uint64_t>(Size) << 56 | Size));
    }

private:
    std::uint64_t FState;
    std::uint64_t FKey;
};

} // namespace keymap
