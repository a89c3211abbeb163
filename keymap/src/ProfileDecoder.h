#pragma once

#include "ProfileReader.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace keymap {

// The text of a byte source as UTF-8, block by block. A byte-order mark names the encoding,
// UTF-8 without one; UTF-16 is decoded, a unit or a surrogate pair split between blocks is
// joined, and a surrogate without its other half reads as U+FFFD. Only the lines of the text
// are the reader's concern.
class TProfileDecoder {
public:
    TProfileDecoder(TByteSource& Source, std::size_t BlockSize);
    TProfileDecoder(const TProfileDecoder&) = delete; // its block may lie inside it
    TProfileDecoder& operator=(const TProfileDecoder&) = delete;

    // The next piece of the text, valid until the next call; empty at the end only.
    [[nodiscard]] std::string_view Next();

    // The encoding its mark named, once the first piece is read.
    [[nodiscard]] TProfileEncoding Encoding() const {
        return FEncoding == TEncoding::Utf16Le   ? TProfileEncoding::Utf16Le
               : FEncoding == TEncoding::Utf16Be ? TProfileEncoding::Utf16Be
                                                 : TProfileEncoding::Utf8;
    }

private:
    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };

    // The next block of bytes, its mark taken off when it is the first.
    std::string_view ReadBlock();
    std::string_view TakeMark(std::string_view Raw);
    // Room for a block of FRawSize bytes, and for its text once decoded.
    void Allocate(std::size_t RawSize);
    // A unit of two bytes takes three at most, and a pair of four takes four; a block may
    // begin with the second byte of a unit.
    [[nodiscard]] std::size_t TextSize() const { return FRawSize / 2 * 3 + 8; }
    std::string_view DecodeUtf16(std::string_view Raw);
    // Decodes the units from Raw, whole ones only, into Out; answers the bytes taken.
    template <bool Big> std::size_t DecodeUnits(std::string_view Raw, char*& Out);
    void Put(char32_t Unit, char*& Out);

    TByteSource& FSource;
    const std::size_t FBlockSize;
    // A file is read first through a small block, which is all most maps need; a first block
    // that comes back full makes room for whole ones.
    std::size_t FRawSize = 0;
    // A block of up to SmallRawSize bytes, such as a small file's whole, lies in the decoder.
    static constexpr std::size_t SmallRawSize = 1024;
    char FSmallRaw[SmallRawSize];
    std::unique_ptr<char[]> FRawBuffer; // a larger block
    char* FRaw = nullptr;               // FSmallRaw or FRawBuffer's
    std::unique_ptr<char[]> FText;      // UTF-16 decoded
    TEncoding FEncoding = TEncoding::Unknown;
    bool FFull = false;     // the last read filled the block
    std::size_t FTaken = 0; // bytes read so far
    bool FEnd = false;
    bool FHasOdd = false;
    unsigned char FOdd = 0; // a unit's first byte, at the end of a block
    char32_t FHigh = 0;     // a high surrogate waiting for its low one
};

} // namespace keymap
