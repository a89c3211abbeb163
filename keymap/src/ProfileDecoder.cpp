#include "ProfileDecoder.h"

#include <algorithm>

namespace keymap {

TProfileDecoder::TProfileDecoder(TByteSource& Source, std::size_t BlockSize)
    : FSource(Source), FBlockSize(std::max<std::size_t>(BlockSize, 4)),
      FRaw(std::make_unique_for_overwrite<char[]>(FBlockSize)) {}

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
        FTextSize = 0;
        PutCode(0xFFFD);
        FHigh = 0;
        return {FText.get(), FTextSize};
    }
    return {};
}

std::string_view TProfileDecoder::ReadBlock() {
    std::size_t Got = FSource.Read(FRaw.get(), FBlockSize);
    if (FEncoding != TEncoding::Unknown) {
        FEnd = Got == 0;
        return {FRaw.get(), Got};
    }
    // The mark needs the first three bytes, however the source hands them out.
    std::size_t Size = Got;
    while (Got != 0 && Size < 3) {
        Got = FSource.Read(FRaw.get() + Size, FBlockSize - Size);
        Size += Got;
    }
    const std::string_view Raw = TakeMark({FRaw.get(), Size});
    FEnd = Raw.empty() && Got == 0;
    return Raw;
}

std::string_view TProfileDecoder::TakeMark(std::string_view Raw) {
    FEncoding = TEncoding::Utf8;
    if (Raw.starts_with("\xEF\xBB\xBF")) {
        Raw.remove_prefix(3);
    } else if (Raw.starts_with("\xFF\xFE") || Raw.starts_with("\xFE\xFF")) {
        FEncoding = Raw[0] == '\xFF' ? TEncoding::Utf16Le : TEncoding::Utf16Be;
        Raw.remove_prefix(2);
        // A unit of two bytes takes three at most, and a pair of four takes four.
        FText = std::make_unique_for_overwrite<char[]>(FBlockSize / 2 * 3 + 8);
    }
    return Raw;
}

void TProfileDecoder::PutCode(char32_t Code) {
    char* Out = FText.get() + FTextSize;
    if (Code < 0x80) {
        Out[0] = static_cast<char>(Code);
        FTextSize += 1;
    } else if (Code < 0x800) {
        Out[0] = static_cast<char>(0xC0 | (Code >> 6));
        Out[1] = static_cast<char>(0x80 | (Code & 0x3F));
        FTextSize += 2;
    } else if (Code < 0x10000) {
        Out[0] = static_cast<char>(0xE0 | (Code >> 12));
        Out[1] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out[2] = static_cast<char>(0x80 | (Code & 0x3F));
        FTextSize += 3;
    } else {
        Out[0] = static_cast<char>(0xF0 | (Code >> 18));
        Out[1] = static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out[2] = static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out[3] = static_cast<char>(0x80 | (Code & 0x3F));
        FTextSize += 4;
    }
}

void TProfileDecoder::Put(char32_t Unit) {
    if (FHigh != 0) {
        const char32_t High = FHigh;
        FHigh = 0;
        if (Unit >= 0xDC00 && Unit <= 0xDFFF) {
            PutCode(0x10000 + ((High - 0xD800) << 10) + (Unit - 0xDC00));
            return;
        }
        PutCode(0xFFFD);
    }
    if (Unit >= 0xD800 && Unit <= 0xDBFF) {
        FHigh = Unit; // its low half may come in the next block
        return;
    }
    PutCode(Unit >= 0xDC00 && Unit <= 0xDFFF ? 0xFFFD : Unit);
}

std::string_view TProfileDecoder::DecodeUtf16(std::string_view Raw) {
    FTextSize = 0;
    const bool Big = FEncoding == TEncoding::Utf16Be;
    const auto Unit = [Big](unsigned char First, unsigned char Second) {
        return static_cast<char32_t>(Big ? (First << 8) | Second : (Second << 8) | First);
    };
    std::size_t I = 0;
    if (FHasOdd && !Raw.empty()) {
        FHasOdd = false;
        Put(Unit(FOdd, static_cast<unsigned char>(Raw[0])));
        I = 1;
    }
    for (; I + 1 < Raw.size(); I += 2) {
        Put(Unit(static_cast<unsigned char>(Raw[I]), static_cast<unsigned char>(Raw[I + 1])));
    }
    if (I < Raw.size()) {
        FOdd = static_cast<unsigned char>(Raw[I]); // a unit split between blocks
        FHasOdd = true;
    }
    return {FText.get(), FTextSize};
}

} // namespace keymap
