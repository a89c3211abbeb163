// The decoder on its own: what UTF-8 each UTF-16 unit becomes, wherever it falls in a block
// and in a run of eight, and how it asks its source for bytes.

#include "ProfileDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace keymap {
namespace {

constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

// Bytes handed out at most MaxRead at a time, telling Bound as their most; every read's size
// asked is kept.
class TRecordingSource final : public TByteSource {
public:
    explicit TRecordingSource(std::string_view Bytes, std::size_t MaxRead = Unlimited,
                              std::size_t Bound = Unlimited)
        : FBytes(Bytes), FMaxRead(MaxRead), FBound(Bound) {}
    std::size_t Read(char* Buffer, std::size_t Size) override {
        Asked.push_back(Size);
        const std::size_t Count = std::min({Size, FMaxRead, FBytes.size()});
        std::copy_n(FBytes.data(), Count, Buffer);
        FBytes.remove_prefix(Count);
        return Count;
    }
    [[nodiscard]] std::size_t SizeBound() const override { return FBound; }
    std::vector<std::size_t> Asked;

private:
    std::string_view FBytes;
    std::size_t FMaxRead;
    std::size_t FBound;
};

// Every piece of the text joined.
std::string Decoded(std::string_view Bytes, std::size_t BlockSize,
                    std::size_t MaxRead = Unlimited) {
    TRecordingSource Source(Bytes, MaxRead);
    TProfileDecoder Decoder(Source, BlockSize);
    std::string Text;
    for (std::string_view Piece; !(Piece = Decoder.Next()).empty();) {
        Text += Piece;
    }
    return Text;
}

// Units as a file's bytes, after the byte-order mark.
std::string Utf16(const std::u16string& Units, bool Big) {
    std::string File = Big ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t Unit : Units) {
        const char Low = static_cast<char>(Unit & 0xFF);
        const char High = static_cast<char>(Unit >> 8);
        File += Big ? std::string{High, Low} : std::string{Low, High};
    }
    return File;
}

const std::size_t BlockSizes[] = {4, 5, 6, 7, 9, 16, 17, 34, 1 << 16};

// The first and last unit of each UTF-8 length, the edges of both surrogate ranges, and the
// halves that stand alone: after every count of ASCII units before them, so that they fall at
// each place of a run of eight and of a block, split between blocks or not.
TEST(ProfileDecoder, UnitsAtTheEdgesOfEachRange) {
    const std::pair<std::u16string, std::string> Cases[] = {
        {{0x007F}, "\x7F"},
        {{0x0080}, "\xC2\x80"},
        {{0x07FF}, "\xDF\xBF"},
        {{0x0800}, "\xE0\xA0\x80"},
        {{0xD7FF}, "\xED\x9F\xBF"},
        {{0xE000}, "\xEE\x80\x80"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0xD800, 0xDC00}, "\xF0\x90\x80\x80"},
        {{0xD800, 0xDFFF}, "\xF0\x90\x8F\xBF"},
        {{0xDBFF, 0xDC00}, "\xF4\x8F\xB0\x80"},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        // Halves alone, and what follows a high half that is not a low one.
        {{0xDC00}, "\xEF\xBF\xBD"},
        {{0xDFFF}, "\xEF\xBF\xBD"},
        {{0xDC00, 0xDFFF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {{0xD800}, "\xEF\xBF\xBD"},
        {{0xDBFF}, "\xEF\xBF\xBD"},
        {{0xD800, 0x0000}, "\xEF\xBF\xBD\0"s},
        {{0xD800, 0x007F}, "\xEF\xBF\xBD\x7F"},
        {{0xDBFF, 0x0080}, "\xEF\xBF\xBD\xC2\x80"},
        {{0xD800, 0xD7FF}, "\xEF\xBF\xBD\xED\x9F\xBF"},
        {{0xDBFF, 0xE000}, "\xEF\xBF\xBD\xEE\x80\x80"},
        {{0xD800, 0xDBFF, 0xDC00}, "\xEF\xBF\xBD\xF4\x8F\xB0\x80"},
        {{0xDBFF, u'x', 0xDFFF}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
    };
    for (const auto& [Units, Utf8] : Cases) {
        SCOPED_TRACE(::testing::Message() << "units from " << std::hex << int(Units[0]));
        for (std::size_t Before = 0; Before <= 9; ++Before) {
            const std::u16string Ascii = u"abcdefghi"s.substr(0, Before);
            const std::string Expected = "abcdefghi"s.substr(0, Before) + Utf8;
            for (const bool Big : {false, true}) {
                const std::string File = Utf16(Ascii + Units, Big);
                for (const std::size_t BlockSize : BlockSizes) {
                    SCOPED_TRACE(::testing::Message() << Before << " before, blocks of "
                                                      << BlockSize << (Big ? " BE" : " LE"));
                    EXPECT_EQ(Decoded(File, BlockSize), Expected);
                }
                EXPECT_EQ(Decoded(File, 1 << 16, 1), Expected) << "read a byte at a time";
            }
        }
    }
}

// Runs of eight units that are all ASCII but one, which stands at each of the eight places,
// among NULs, digits or letters, each run after one that is all ASCII and before another.
TEST(ProfileDecoder, EveryPlaceOfARunOfEight) {
    const std::pair<char16_t, std::string_view> Odd[] = {
        {0x0080, "\xC2\x80"},     {0x00FF, "\xC3\xBF"},     {0x0100, "\xC4\x80"},
        {0x0141, "\xC5\x81"},     {0x4100, "\xE4\x84\x80"}, {0x8041, "\xE8\x81\x81"},
        {0xFF00, "\xEF\xBC\x80"},
    };
    const std::string Fillers[] = {std::string(8, '\0'), "01234567", "abcdefgh"};
    for (const std::string& Filler : Fillers) {
        const std::u16string Run(Filler.begin(), Filler.end());
        for (const auto& [Unit, Utf8] : Odd) {
            for (std::size_t Place = 0; Place < 8; ++Place) {
                std::u16string Units = u"ABCDEFGH" + Run;
                Units[8 + Place] = Unit;
                Units += Run;
                std::string Expected = Filler;
                Expected.replace(Place, 1, Utf8);
                Expected = "ABCDEFGH" + Expected + Filler;
                for (const bool Big : {false, true}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "filler " << int(Filler[0]) << ", unit " << std::hex
                                 << int(Unit) << " at " << Place << (Big ? " BE" : " LE"));
                    EXPECT_EQ(Decoded(Utf16(Units, Big), 1 << 16), Expected);
                }
            }
        }
    }
}

// ASCII texts of every length up to forty units, in blocks of a few sizes: a block that ends
// short of a run of eight, with the bytes of the block before still behind it, reads no more
// than it holds.
TEST(ProfileDecoder, AsciiTextsEndWhereTheirLastBlockEnds) {
    const std::string Text = "The quick brown fox jumps over a lazy dog";
    for (std::size_t Length = 0; Length <= 40; ++Length) {
        const std::string Part = Text.substr(0, Length);
        for (const bool Big : {false, true}) {
            const std::string File = Utf16(std::u16string(Part.begin(), Part.end()), Big);
            for (const std::size_t BlockSize : {16, 20, 32, 34, 40, 64}) {
                SCOPED_TRACE(::testing::Message() << Length << " units, blocks of " << BlockSize
                                                  << (Big ? " BE" : " LE"));
                EXPECT_EQ(Decoded(File, BlockSize), Part);
            }
        }
    }
}

// Blocks whose every unit takes three bytes, or a high half cut off by the block's end
// followed by one that is not its low half (six bytes from the next block's first unit):
// the text of each block is whole, however large the block.
TEST(ProfileDecoder, BlocksOfTheWidestTextDecodeWhole) {
    struct TCase {
        std::u16string Units;
        std::string Utf8;
    };
    const TCase Cases[] = {
        {u"\u20AC", "\xE2\x82\xAC"},
        {{0xD800, 0x20AC}, "\xEF\xBF\xBD\xE2\x82\xAC"},
        {{0x20AC, 0xDBFF}, "\xE2\x82\xAC\xEF\xBF\xBD"},
    };
    for (const TCase& Case : Cases) {
        for (const std::size_t BlockSize : {4, 5, 6, 7, 64, 4097, 1 << 20}) {
            std::u16string Units;
            std::string Expected;
            while (Units.size() < 2 * BlockSize) {
                Units += Case.Units;
                Expected += Case.Utf8;
            }
            for (const bool Big : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << "blocks of " << BlockSize << ", unit " << std::hex
                             << int(Case.Units[0]) << (Big ? " BE" : " LE"));
                EXPECT_EQ(Decoded(Utf16(Units, Big), BlockSize), Expected);
            }
        }
    }
}

// A file is read through a small first block, whole blocks only once that one came back
// full; a short read before the mark is known is followed by one for the rest of the block.
// A source that tells its size is asked for a byte more than it holds, and past the first
// block for a byte more than is left, as far as whole blocks go.
TEST(ProfileDecoder, AsksItsSourceForASmallBlockFirst) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::size_t BlockSize;
        std::size_t MaxRead;
        std::vector<std::size_t> Asked;
        std::size_t TextSize;
        std::size_t Bound = Unlimited;
    };
    const TCase Cases[] = {
        {"empty", "", 1 << 16, Unlimited, {4096}, 0},
        {"a small file", std::string(100, 'a'), 1 << 16, Unlimited, {4096, 4096}, 100},
        {"the first block full", std::string(4096, 'a'), 1 << 16, Unlimited, {4096, 65536}, 4096},
        {"past the first block",
         std::string(5000, 'a'),
         1 << 16,
         Unlimited,
         {4096, 65536, 65536},
         5000},
        {"blocks smaller than the first",
         std::string(2500, 'a'),
         1000,
         Unlimited,
         {1000, 1000, 1000, 1000},
         2500},
        {"a byte at a time",
         "\xEF\xBB\xBF"
         "ab",
         8,
         1,
         {8, 7, 6, 8, 8, 8},
         2},
        {"two bytes at a time",
         "\xFF\xFE"
         "a\0"s,
         8,
         2,
         {8, 6, 8},
         1},
        {"an empty file of known size", "", 1 << 16, Unlimited, {4}, 0, 0},
        {"a small file of known size",
         std::string(100, 'a'),
         1 << 16,
         Unlimited,
         {101, 101},
         100,
         100},
        {"a known size just past the first block",
         std::string(5000, 'a'),
         1 << 16,
         Unlimited,
         {4096, 4096, 4096},
         5000,
         5000},
        {"a known size well past the first block",
         std::string(10000, 'a'),
         1 << 16,
         Unlimited,
         {4096, 5905, 5905},
         10000,
         10000},
        {"a known size past whole blocks",
         std::string(70000, 'a'),
         1 << 16,
         Unlimited,
         {4096, 65536, 65536, 65536},
         70000,
         70000},
        {"a size understated", std::string(10, 'a'), 1 << 16, Unlimited, {4, 4096, 4096}, 10, 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TRecordingSource Source(Case.Bytes, Case.MaxRead, Case.Bound);
        TProfileDecoder Decoder(Source, Case.BlockSize);
        std::size_t Length = 0;
        for (std::string_view Piece; !(Piece = Decoder.Next()).empty();) {
            Length += Piece.size();
        }
        EXPECT_EQ(Source.Asked, Case.Asked);
        EXPECT_EQ(Length, Case.TextSize);
    }
}

} // namespace
} // namespace keymap
