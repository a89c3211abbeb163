#include "ProfileDecoder.h"

#include "Bits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keymap {
namespace {

constexpr std::size_t FirstBlockSize = 4096;

// The UTF-8 of Code at Out, moving Out past it.
KEYMAP_ALWAYS_INLINE void PutCode(char32_t Code, char*& Out) {
    if (Code < 0x80) {
        *Out++ = static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out[0] = static_cast<char>(0xC0 | (Code >> 6));
        Out[1] = static_cast<char>(0x80 | (Code & 0x3F));
        Out += 2;
    } else if (Code < 0x10000) {
        Out[0] = static_cast<char>(0xE0 | (Code >> 12));
        Out[1] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out[2] = static_cast<char>(0x80 | (Code & 0x3F));
        Out += 3;
    } else {
        Out[0] = static_cast<char>(0xF0 | (Code >> 18));
        Out[1] = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out[2] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out[3] = static_cast<char>(0x80 | (Code & 0x3F));
        Out += 4;
    }
}

template <bool Big> KEYMAP_ALWAYS_INLINE char32_t UnitAt(const char* Data) {
    const auto First = static_cast<unsigned char>(Data[0]);
    const auto Second = static_cast<unsigned char>(Data[1]);
    return static_cast<char32_t>(Big ? (First << 8) | Second : (Second << 8) | First);
}

// Eight units at Data, when all of them are ASCII, as their eight bytes at Out; false, and
// nothing written, otherwise.
template <bool Big> KEYMAP_ALWAYS_INLINE bool PutAscii8(const char* Data, char* Out) {
#if defined(__SSE2__)
    __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data));
    if constexpr (Big) {
        Units = _mm_or_si128(_mm_slli_epi16(Units, 8), _mm_srli_epi16(Units, 8));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(Units, _mm_set1_epi16(-0x80)),
                                          _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(Units, Units));
    return true;
#else
    // Two words of four units each; in each unit the byte that must be 0 and the high bit of
    // the other.
    constexpr std::uint64_t NotAscii = Big ? 0x80FF80FF80FF80FFULL : 0xFF80FF80FF80FF80ULL;
    const std::uint64_t Low = LoadLowFirst(Data);
    const std::uint64_t High = LoadLowFirst(Data + 8);
    if (((Low | High) & NotAscii) != 0) {
        return false;
    }
    constexpr unsigned Shift = Big ? 8 : 0;
    for (unsigned I = 0; I < 4; ++I) {
        Out[I] = static_cast<char>(Low >> (I * 16 + Shift));
        Out[I + 4] = static_cast<char>(High >> (I * 16 + Shift));
    }
    return true;
#endif
}

} // namespace

TProfileDecoder::TProfileDecoder(TByteSource& Source, std::size_t BlockSize)
    : FSource(Source), FBlockSize(std::max<std::size_t>(BlockSize, 4)) {
    // A byte more than the source holds, so that a small file reads whole without coming back
    // full, which would make room for whole blocks.
    const std::size_t Small = std::min(Source.SizeBound(), FirstBlockSize - 1) + 1;
    Allocate(std::min({FBlockSize, FirstBlockSize, std::max<std::size_t>(Small, 4)}));
}

void TProfileDecoder::Allocate(std::size_t RawSize) {
    FRawSize = RawSize;
    if (RawSize <= SmallRawSize) {
        FRaw = FSmallRaw;
    } else {
        FRawBuffer = std::make_unique_for_overwrite<char[]>(RawSize);
        FRaw = FRawBuffer.get();
    }
    if (FText) {
        FText = std::make_unique_for_overwrite<char[]>(TextSize());
    }
}

std::string_view TProfileDecoder::Next() {
    while (!FEnd) {
        const std::string_view Raw = ReadBlock();
        const std::string_view Text = FEncoding == TEncoding::Utf8 ? Raw : DecodeUtf16(Raw);
        if (!Text.empty()) {
            return Text;
        }
    }
    // A high surrogate left at the end stands alone.
    if (FHigh != 0) {
        FHigh = 0;
        char* Out = FText.get();
        PutCode(0xFFFD, Out);
        return {FText.get(), static_cast<std::size_t>(Out - FText.get())};
    }
    return {};
}

std::string_view TProfileDecoder::ReadBlock() {
    if (FFull && FRawSize < FBlockSize) {
        // The file goes on past the small first block: whole blocks from now on, or one that
        // holds what is left of a smaller file. The text of the last block was taken already.
        const std::size_t Bound = FSource.SizeBound();
        const std::size_t Left = Bound - std::min(Bound, FTaken);
        Allocate(std::min(FBlockSize, std::max(FirstBlockSize, Left + 1)));
    }
    std::size_t Got = FSource.Read(FRaw, FRawSize);
    std::size_t Size = Got;
    FTaken += Got;
    if (FEncoding == TEncoding::Unknown) {
        // The mark needs the first three bytes, however the source hands them out.
        while (Got != 0 && Size < 3) {
            Got = FSource.Read(FRaw + Size, FRawSize - Size);
            Size += Got;
            FTaken += Got;
        }
        FFull = Size == FRawSize;
        const std::string_view Raw = TakeMark({FRaw, Size});
        FEnd = Raw.empty() && Got == 0;
        return Raw;
    }
    FFull = Size == FRawSize;
    FEnd = Size == 0;
    return {FRaw, Size};
}

std::string_view TProfileDecoder::TakeMark(std::string_view Raw) {
    FEncoding = TEncoding::Utf8;
    if (Raw.starts_with("\xEF\xBB\xBF")) {
        Raw.remove_prefix(3);
    } else if (Raw.starts_with("\xFF\xFE") || Raw.starts_with("\xFE\xFF")) {
        FEncoding = Raw[0] == '\xFF' ? TEncoding::Utf16Le : TEncoding::Utf16Be;
        Raw.remove_prefix(2);
        FText = std::make_unique_for_overwrite<char[]>(TextSize());
    }
    return Raw;
}

void TProfileDecoder::Put(char32_t Unit, char*& Out) {
    if (FHigh != 0) {
        const char32_t High = FHigh;
        FHigh = 0;
        if (Unit >= 0xDC00 && Unit <= 0xDFFF) {
            PutCode(0x10000 + ((High - 0xD800) << 10) + (Unit - 0xDC00), Out);
            return;
        }
        PutCode(0xFFFD, Out);
    }
    if (Unit >= 0xD800 && Unit <= 0xDBFF) {
        FHigh = Unit; // its low half may come in the next block
        return;
    }
    PutCode(Unit >= 0xDC00 && Unit <= 0xDFFF ? 0xFFFD : Unit, Out);
}

// Runs of ASCII, nearly all of a map, go eight units at a time; any other unit, and a
// surrogate waiting for its other half, one at a time.
template <bool Big> std::size_t TProfileDecoder::DecodeUnits(std::string_view Raw, char*& Out) {
    const char* const Data = Raw.data();
    const std::size_t Size = Raw.size() & ~std::size_t{1};
    std::size_t I = 0;
    while (I < Size) {
        if (FHigh == 0) {
            while (I + 16 <= Size && PutAscii8<Big>(Data + I, Out)) {
                I += 16;
                Out += 8;
            }
        }
        const std::size_t Stop = std::min(Size, I + 16);
        for (; I < Stop; I += 2) {
            const char32_t Unit = UnitAt<Big>(Data + I);
            if (Unit < 0x80 && FHigh == 0) {
                *Out++ = static_cast<char>(Unit);
            } else {
                Put(Unit, Out);
            }
        }
    }
    return Size;
}

std::string_view TProfileDecoder::DecodeUtf16(std::string_view Raw) {
    const bool Big = FEncoding == TEncoding::Utf16Be;
    char* Out = FText.get();
    if (FHasOdd && !Raw.empty()) {
        FHasOdd = false;
        const char Unit[2] = {static_cast<char>(FOdd), Raw[0]};
        Put(Big ? UnitAt<true>(Unit) : UnitAt<false>(Unit), Out);
        Raw.remove_prefix(1);
    }
    const std::size_t Taken = Big ? DecodeUnits<true>(Raw, Out) : DecodeUnits<false>(Raw, Out);
    if (Taken < Raw.size()) {
        FOdd = static_cast<unsigned char>(Raw[Taken]); // a unit split between blocks
        FHasOdd = true;
    }
    return {FText.get(), static_cast<std::size_t>(Out - FText.get())};
}

} // namespace keymap
