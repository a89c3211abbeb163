#include "ProfileReader.h"

#include "Platform.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace keymap {
namespace {

constexpr bool IsBlank(char C) {
    return C == ' ' || (C >= '\t' && C <= '\r');
}

std::string_view Trim(std::string_view Text) {
    while (!Text.empty() && IsBlank(Text.front())) {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && IsBlank(Text.back())) {
        Text.remove_suffix(1);
    }
    return Text;
}

// A word at a time, then byte by byte in the word that holds a hit: the first LF or CR, and
// also NUL when WithNul, at or after Pos; Size when there is none.
template <bool WithNul>
std::size_t FindLineByte(const char* Data, std::size_t Pos, std::size_t Size) {
    constexpr std::uint64_t Ones = 0x0101010101010101ULL;
    constexpr std::uint64_t Highs = 0x8080808080808080ULL;
    const auto AnyZero = [](std::uint64_t X) { return (X - Ones) & ~X & Highs; };
    for (; Pos + 8 <= Size; Pos += 8) {
        std::uint64_t Word;
        std::memcpy(&Word, Data + Pos, sizeof Word);
        std::uint64_t Hit = AnyZero(Word ^ (Ones * '\n')) | AnyZero(Word ^ (Ones * '\r'));
        if constexpr (WithNul) {
            Hit |= AnyZero(Word);
        }
        if (Hit != 0) {
            break;
        }
    }
    for (; Pos < Size; ++Pos) {
        const char C = Data[Pos];
        if (C == '\n' || C == '\r' || (WithNul && C == '\0')) {
            return Pos;
        }
    }
    return Size;
}

// The text of a file, decoded to UTF-8 from the encoding its byte-order mark names, block by
// block, and split into lines.
class TProfileLines {
public:
    TProfileLines(TByteSource& Source, std::size_t BlockSize)
        : FSource(Source), FBlockSize(std::max<std::size_t>(BlockSize, 4)),
          FRaw(std::make_unique_for_overwrite<char[]>(FBlockSize)) {}

    // Calls Visit(Text) for every line, Text trimmed and cut at its first NUL, until Visit
    // returns false.
    template <class TVisit> void ForEach(TVisit&& Visit);

    [[nodiscard]] std::size_t LineNumber() const { return FLine; }

    // While set, a line that runs past the end of a block is collected only when it could be a
    // header; any other such line arrives as blank.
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
    bool FDiscarding = false; // the rest of the current line is no text (past a NUL, or skipped)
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
        std::size_t Pos = 0;
        if (FPendingCr) {
            FPendingCr = false;
            if (Data[0] == '\n') {
                Pos = 1;
            }
        }
        while (Pos < Size) {
            // Each LF, CR and NUL is found once: the text ends at the first of them, the line
            // at the first LF or CR.
            std::size_t TextEnd = Pos;
            std::size_t End;
            if (FDiscarding) {
                End = FindLineByte<false>(Data, Pos, Size);
            } else {
                TextEnd = End = FindLineByte<true>(Data, Pos, Size);
                if (End < Size && Data[End] == '\0') {
                    End = FindLineByte<false>(Data, End + 1, Size);
                }
            }
            if (End == Size) {
                // The line goes on in the next block.
                if (!FDiscarding) {
                    Collect(Data + Pos, TextEnd - Pos);
                    FDiscarding = FDiscarding || TextEnd < Size;
                }
                FInLine = true;
                break;
            }
            std::string_view Text(Data + Pos, TextEnd - Pos);
            if (FInLine) {
                if (!FDiscarding) {
                    Collect(Text.data(), Text.size());
                }
                Text = FCarry;
            }
            Pos = End + 1;
            if (Data[End] == '\r') {
                if (Pos < Size) {
                    Pos += Data[Pos] == '\n' ? 1 : 0;
                } else {
                    FPendingCr = true;
                }
            }
            ++FLine;
            const bool More = Visit(Trim(Text));
            EndLine();
            if (!More) {
                return;
            }
        }
    }
    if (FInLine) {
        ++FLine;
        Visit(Trim(FCarry));
        EndLine();
    }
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
    return Trim(Line.substr(1, Close - 1));
}

// Line, not a header, as the reader sees it.
void Classify(std::string_view Line, TProfileLine& Out) {
    Out.Name = {};
    Out.Value = {};
    if (Line.empty()) {
        Out.Kind = TProfileLine::TKind::Blank;
    } else if (Line.front() == ';') {
        Out.Kind = TProfileLine::TKind::Comment;
    } else if (const std::size_t Equals = Line.find('='); Equals != std::string_view::npos) {
        Out.Kind = TProfileLine::TKind::Entry;
        Out.Name = Trim(Line.substr(0, Equals));
        Out.Value = Trim(Line.substr(Equals + 1));
    } else {
        Out.Kind = TProfileLine::TKind::Text;
        Out.Value = Line;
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
            if (State == TState::In && Read.Section != nullptr &&
                Scanned.Kind == TProfileLine::TKind::Entry) {
                TProfileSectionFill::Add(*Read.Section, Lines.LineNumber(), Scanned.Name,
                                         Scanned.Value);
            }
            if (Read.Visit != nullptr) {
                Visit();
            }
        }
        return true;
    });
    if (Read.Section != nullptr) {
        TProfileSectionFill::Finish(*Read.Section);
    }
}

} // namespace keymap
