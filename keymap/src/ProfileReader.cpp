#include "ProfileReader.h"

#include "Platform.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace keymap {
namespace {

// The system reader's blanks: tab to CR, space, and the end-of-file mark 0x1A.
constexpr bool IsBlank(char C) {
    return C == ' ' || (C >= '\t' && C <= '\r') || C == '\x1A';
}

inline std::string_view TrimFront(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) {
        Text.remove_prefix(1);
    }
    return Text;
}

inline std::string_view TrimBack(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.back())) {
        Text.remove_suffix(1);
    }
    return Text;
}

inline std::string_view Trim(std::string_view Text) {
    return TrimBack(TrimFront(Text));
}

// Where a group of up to 64 bytes holds line ends (LF, CR): bit I for byte I. A NUL ends no
// line: the system reader's lines run on past it.
struct TLineBytes {
    std::uint64_t Ends = 0;
};

// 0x80 in each byte of X that is 0, exactly.
constexpr std::uint64_t ZeroBytes(std::uint64_t X) {
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((X & Low7) + Low7) | X | Low7);
}

// The flags of ZeroBytes gathered into the low byte, byte I to bit I; only the word-at-a-time
// scan needs it.
[[maybe_unused]] constexpr std::uint64_t Gather(std::uint64_t Flags) {
    return ((Flags >> 7) * 0x0102040810204080ULL) >> 56;
}

// Every LF and CR of the Size bytes at Data, found at once: the lines are then taken from
// the bits, and no step waits for the end of the line before it. Sixteen bytes at a time where
// the processor has SSE2 (every x86-64), a word at a time elsewhere.
inline TLineBytes FindLineBytes(const char* Data, std::size_t Size) {
    TLineBytes Found;
    if (Size == 64) {
#if defined(__SSE2__)
        const __m128i Lf = _mm_set1_epi8('\n');
        const __m128i Cr = _mm_set1_epi8('\r');
        for (unsigned I = 0; I < 4; ++I) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I * 16));
            const auto Mask = [](__m128i Equal) {
                return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(Equal))};
            };
            Found.Ends |= Mask(_mm_or_si128(_mm_cmpeq_epi8(Bytes, Lf), _mm_cmpeq_epi8(Bytes, Cr)))
                          << (I * 16);
        }
#else
        constexpr std::uint64_t Ones = 0x0101010101010101ULL;
        for (unsigned I = 0; I < 8; ++I) {
            std::uint64_t Word;
            std::memcpy(&Word, Data + I * 8, sizeof Word);
            if constexpr (std::endian::native == std::endian::big) {
                Word = __builtin_bswap64(Word);
            }
            Found.Ends |= Gather(ZeroBytes(Word ^ (Ones * '\n')) | ZeroBytes(Word ^ (Ones * '\r')))
                          << (I * 8);
        }
#endif
        return Found;
    }
    for (std::size_t I = 0; I < Size; ++I) {
        const char C = Data[I];
        Found.Ends |= std::uint64_t{C == '\n' || C == '\r'} << I;
    }
    return Found;
}

// The text of a file, decoded to UTF-8 from the encoding its byte-order mark names, block by
// block, and split into lines.
class TProfileLines {
public:
    TProfileLines(TByteSource& Source, std::size_t BlockSize)
        : FSource(Source), FBlockSize(std::max<std::size_t>(BlockSize, 4)),
          FRaw(std::make_unique_for_overwrite<char[]>(FBlockSize)) {}

    // Calls Visit(Text) for every line, Text trimmed, until Visit returns false.
    template <class TVisit> void ForEach(TVisit&& Visit);

    [[nodiscard]] std::size_t LineNumber() const { return FLine; }

    // While set, only the lines that may be headers (their first character "[") reach Visit;
    // the others are counted, and collected only as far as needed to tell.
    bool HeadersOnly = false;

private:
    enum class TEncoding { Unknown, Utf8, Utf16Le, Utf16Be };

    std::string_view NextChunk();
    std::string_view DecodeUtf16(std::string_view Raw);
    void Put(char32_t Unit);
    void PutCode(char32_t Code);
    void Collect(const char* Text, std::size_t Size);
    void EndLine() {
        FCarry.clear();
        FInLine = false;
        FDiscarding = false;
    }

    TByteSource& FSource;
    const std::size_t FBlockSize;
    std::unique_ptr<char[]> FRaw;
    std::unique_ptr<char[]> FText; // UTF-16 decoded
    std::size_t FTextSize = 0;
    TEncoding FEncoding = TEncoding::Unknown;
    bool FEnd = false;
    bool FFlushed = false;
    bool FHasOdd = false;
    unsigned char FOdd = 0;
    char32_t FHigh = 0; // a high surrogate waiting for its low one

    std::string FCarry;       // the text so far of a line that began in an earlier block
    bool FInLine = false;     // a line began in an earlier block
    bool FDiscarding = false; // the rest of the current line is skipped
    bool FPendingCr = false;  // the last block ended in a CR: an LF first in the next is its end
    std::size_t FLine = 0;
};

std::string_view TProfileLines::NextChunk() {
    while (!FEnd) {
        std::size_t Got = FSource.Read(FRaw.get(), FBlockSize);
        std::string_view Raw(FRaw.get(), Got);
        if (FEncoding == TEncoding::Unknown) {
            // The mark needs the first three bytes, however the source hands them out.
            while (Got != 0 && Raw.size() < 3) {
                Got = FSource.Read(FRaw.get() + Raw.size(), FBlockSize - Raw.size());
                Raw = std::string_view(FRaw.get(), Raw.size() + Got);
            }
            FEncoding = TEncoding::Utf8;
            if (Raw.starts_with("\xEF\xBB\xBF")) {
                Raw.remove_prefix(3);
            } else if (Raw.starts_with("\xFF\xFE") || Raw.starts_with("\xFE\xFF")) {
                FEncoding = Raw[0] == '\xFF' ? TEncoding::Utf16Le : TEncoding::Utf16Be;
                Raw.remove_prefix(2);
                FText = std::make_unique_for_overwrite<char[]>(FBlockSize / 2 * 3 + 8);
            }
            if (Raw.empty() && Got == 0) {
                FEnd = true;
                break;
            }
        } else if (Got == 0) {
            FEnd = true;
            break;
        }
        const std::string_view Text = FEncoding == TEncoding::Utf8 ? Raw : DecodeUtf16(Raw);
        if (!Text.empty()) {
            return Text;
        }
    }
    // A high surrogate left at the end stands alone.
    if (!FFlushed && FHigh != 0) {
        FFlushed = true;
        FTextSize = 0;
        PutCode(0xFFFD);
        FHigh = 0;
        return {FText.get(), FTextSize};
    }
    return {};
}

void TProfileLines::PutCode(char32_t Code) {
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

void TProfileLines::Put(char32_t Unit) {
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

std::string_view TProfileLines::DecodeUtf16(std::string_view Raw) {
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

void TProfileLines::Collect(const char* Text, std::size_t Size) {
    if (FCarry.empty()) {
        // Leading blanks are trimmed anyway; what follows them says whether a header may come.
        while (Size != 0 && IsBlank(*Text)) {
            ++Text;
            --Size;
        }
        if (Size == 0) {
            return;
        }
        if (HeadersOnly && *Text != '[') {
            FDiscarding = true;
            return;
        }
    }
    FCarry.append(Text, Size);
}

template <class TVisit> void TProfileLines::ForEach(TVisit&& Visit) {
    for (std::string_view Chunk = NextChunk(); !Chunk.empty(); Chunk = NextChunk()) {
        const char* const Data = Chunk.data();
        const std::size_t Size = Chunk.size();
        std::size_t LineStart = 0;
        if (FPendingCr) {
            FPendingCr = false;
            LineStart = Data[0] == '\n' ? 1 : 0;
        }
        for (std::size_t Base = 0; Base < Size; Base += 64) {
            TLineBytes Found = FindLineBytes(Data + Base, std::min<std::size_t>(64, Size - Base));
            while (Found.Ends != 0) {
                const int Bit = std::countr_zero(Found.Ends);
                Found.Ends &= Found.Ends - 1;
                const std::size_t End = Base + static_cast<std::size_t>(Bit);
                if (End < LineStart) {
                    continue; // the LF of a CR LF
                }
                std::size_t Next = End + 1;
                if (Data[End] == '\r') {
                    if (Next < Size) {
                        Next += Data[Next] == '\n' ? 1 : 0;
                    } else {
                        FPendingCr = true;
                    }
                }
                std::string_view Text(Data + LineStart, End - LineStart);
                if (FInLine) {
                    if (!FDiscarding) {
                        Collect(Text.data(), Text.size());
                    }
                    Text = FCarry;
                }
                ++FLine;
                LineStart = Next;
                Text = Trim(Text);
                const bool Pass = !HeadersOnly || (!Text.empty() && Text.front() == '[');
                const bool More = !Pass || Visit(Text);
                if (FInLine) {
                    EndLine();
                }
                if (!More) {
                    return;
                }
            }
        }
        if (LineStart < Size) {
            // The line goes on in the next block.
            if (!FDiscarding) {
                Collect(Data + LineStart, Size - LineStart);
            }
            FInLine = true;
        }
    }
    if (FInLine) {
        ++FLine;
        const std::string_view Text = Trim(FCarry);
        if (!HeadersOnly || (!Text.empty() && Text.front() == '[')) {
            Visit(Text);
        }
        EndLine();
    }
}

// A name or value as the system reader compares and answers it: up to its first NUL. The cut
// comes after the trimming, so a blank before the NUL stays.
inline std::string_view CutAtNul(std::string_view Text) {
    return Text.substr(0, Text.find('\0'));
}

// The name of a section header line, or nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view Line) {
    if (Line.empty() || Line.front() != '[') {
        return std::nullopt;
    }
    const std::size_t Close = Line.rfind(']');
    if (Close == std::string_view::npos) {
        return std::nullopt;
    }
    return CutAtNul(Trim(Line.substr(1, Close - 1)));
}

// The first "=" of Line: names are short, so eight bytes at a time, and no call, find it
// soonest.
inline std::size_t FindEquals(std::string_view Line) {
    constexpr std::uint64_t Equals = 0x0101010101010101ULL * '=';
    std::size_t I = 0;
    for (; I + 8 <= Line.size(); I += 8) {
        std::uint64_t Word;
        std::memcpy(&Word, Line.data() + I, sizeof Word);
        if constexpr (std::endian::native == std::endian::big) {
            Word = __builtin_bswap64(Word);
        }
        if (const std::uint64_t Found = ZeroBytes(Word ^ Equals); Found != 0) {
            return I + static_cast<std::size_t>(std::countr_zero(Found)) / 8;
        }
    }
    for (; I < Line.size(); ++I) {
        if (Line[I] == '=') {
            return I;
        }
    }
    return std::string_view::npos;
}

// Line, trimmed and not a header, as the reader sees it.
void Classify(std::string_view Line, TProfileLine& Out) {
    Out.Name = {};
    Out.Value = {};
    if (Line.empty()) {
        Out.Kind = TProfileLine::TKind::Blank;
    } else if (Line.front() == ';') {
        Out.Kind = TProfileLine::TKind::Comment;
    } else if (const std::size_t Equals = FindEquals(Line); Equals != std::string_view::npos) {
        Out.Kind = TProfileLine::TKind::Entry;
        // The line is trimmed: the name begins, and the value ends, with no blank.
        Out.Name = CutAtNul(TrimBack(Line.substr(0, Equals)));
        Out.Value = CutAtNul(TrimFront(Line.substr(Equals + 1)));
    } else {
        Out.Kind = TProfileLine::TKind::Text;
        Out.Value = CutAtNul(Line);
    }
}

} // namespace

std::size_t TMemorySource::Read(char* Buffer, std::size_t Size) {
    const std::size_t Count = std::min({Size, FMaxRead, FBytes.size()});
    std::copy_n(FBytes.data(), Count, Buffer);
    FBytes.remove_prefix(Count);
    return Count;
}

void ReadProfile(TByteSource& Source, const TProfileRead& Read) {
    enum class TState { Before, In, After };
    TState State = Read.SectionName ? TState::Before : TState::After;
    TProfileLines Lines(Source, Read.BlockSize);
    Lines.HeadersOnly = !Read.VisitAll;
    if (Read.Section != nullptr) {
        *Read.Section = TProfileSection();
    }
    TProfileLine Scanned;
    const auto Visit = [&] {
        Scanned.Number = Lines.LineNumber();
        Read.Visit(Read.Context, Scanned);
    };
    Lines.ForEach([&](std::string_view Line) {
        if (const auto Name = HeaderName(Line)) {
            if (State == TState::In) {
                State = TState::After;
                Lines.HeadersOnly = !Read.VisitAll;
                if (Read.Visit == nullptr) {
                    return false; // nothing later counts
                }
            } else if (State == TState::Before && platform::SameText(*Name, *Read.SectionName)) {
                // Only the first section of a name counts.
                State = TState::In;
                Lines.HeadersOnly = false;
                if (Read.Section != nullptr) {
                    TProfileSectionFill::Begin(*Read.Section);
                }
            }
            if (Read.Visit != nullptr) {
                Scanned.Kind = TProfileLine::TKind::Header;
                Scanned.Name = *Name;
                Scanned.Value = {};
                Visit();
            }
            return true;
        }
        if (State == TState::In || Read.VisitAll) {
            Classify(Line, Scanned);
            if (State == TState::In && Read.Section != nullptr) {
                if (Scanned.Kind == TProfileLine::TKind::Entry) {
                    TProfileSectionFill::Add(*Read.Section, Lines.LineNumber(), Scanned.Name,
                                             Scanned.Value);
                } else if (Scanned.Kind == TProfileLine::TKind::Text) {
                    TProfileSectionFill::AddWithoutValue(*Read.Section, Scanned.Value);
                }
            }
            if (Read.Visit != nullptr) {
                Visit();
            }
        }
        return true;
    });
    if (Read.Section != nullptr && Read.Section->Found()) {
        TProfileSectionFill::End(*Read.Section);
    }
}

} // namespace keymap
