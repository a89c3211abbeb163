#include "ProfileReader.h"

#include "Bits.h"
#include "Platform.h"
#include "ProfileDecoder.h"
#include "ProfileSectionImpl.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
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
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
};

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
            Found.Lf |= Mask(_mm_cmpeq_epi8(Bytes, Lf)) << (I * 16);
            Found.Cr |= Mask(_mm_cmpeq_epi8(Bytes, Cr)) << (I * 16);
        }
#else
        constexpr std::uint64_t Ones = 0x0101010101010101ULL;
        for (unsigned I = 0; I < 8; ++I) {
            const std::uint64_t Word = LoadLowFirst(Data + I * 8);
            Found.Lf |= Gather(ZeroBytes(Word ^ (Ones * '\n'))) << (I * 8);
            Found.Cr |= Gather(ZeroBytes(Word ^ (Ones * '\r'))) << (I * 8);
        }
#endif
        return Found;
    }
    for (std::size_t I = 0; I < Size; ++I) {
        const char C = Data[I];
        Found.Lf |= std::uint64_t{C == '\n'} << I;
        Found.Cr |= std::uint64_t{C == '\r'} << I;
    }
    return Found;
}

// A part of a long line (a name, a value, a header's name) as the reader takes it, fed byte by
// byte: its leading blanks skipped where Skip says, its trailing ones dropped, cut at its first
// NUL, and kept to Size bytes; past them, only its last byte, for a quote. What Text() answers
// reads as the part would, as far as Size bytes of it.
class TLongPart {
public:
    TLongPart(std::size_t Size, bool Skip) : FSize(Size), FStarted(!Skip) {}

    void Add(char C) {
        if (FNul) {
            return;
        }
        if (IsBlank(C)) {
            if (FStarted) {
                // Blanks count only if something follows them: held until then.
                if (FKept.size() + FBlanks.size() < FSize) {
                    FBlanks.push_back(C);
                }
                ++FBlankCount;
                FLastBlank = C;
            }
            return;
        }
        FStarted = true;
        if (FBlankCount != 0) {
            if (!FOver) {
                FKept += FBlanks;
                FOver = FBlankCount > FBlanks.size();
            }
            FLast = FLastBlank;
            FBlanks.clear();
            FBlankCount = 0;
        }
        if (C == '\0') {
            FNul = true; // the rest is no part of it; the blanks before the NUL are
            return;
        }
        if (!FOver && FKept.size() < FSize) {
            FKept.push_back(C);
        } else {
            FOver = true;
            FLast = C;
        }
    }

    // Add for each of the Size bytes at Text.
    void Add(const char* Text, std::size_t Size) {
        std::size_t I = 0;
        for (; I < Size && !Full(); ++I) {
            Add(Text[I]);
        }
        if (I < Size) {
            AddPast(Text + I, Size - I);
        }
    }

    // The state at a byte, for a header's name, which ends at its last "]".
    struct TMark {
        std::size_t Kept = 0;
        bool Over = false;
        bool Nul = false;
        char Last = 0;
    };
    [[nodiscard]] TMark Mark() const { return {FKept.size(), FOver, FNul, FLast}; }

    // The part as it stood at Mark (its blanks then dropped), a NUL after it where one cut it.
    void AppendTo(std::string& Out, const TMark& At) const {
        Out.append(FKept, 0, At.Kept);
        if (At.Over) {
            Out.push_back(At.Last);
        }
        if (At.Nul) {
            Out.push_back('\0');
        }
    }
    void AppendTo(std::string& Out) const { AppendTo(Out, Mark()); }

    // Nothing but the last byte and a NUL can change what Text answers.
    [[nodiscard]] bool Full() const { return FNul || FOver; }

private:
    // Add, once Full: only the last byte before a NUL, or the NUL, still counts.
    void AddPast(const char* Text, std::size_t Size) {
        if (FNul) {
            return;
        }
        const auto* const Nul = static_cast<const char*>(std::memchr(Text, '\0', Size));
        const std::size_t Count = Nul != nullptr ? static_cast<std::size_t>(Nul - Text) : Size;
        std::size_t End = Count;
        while (End != 0 && IsBlank(Text[End - 1])) {
            --End;
        }
        if (End != 0) {
            FLast = Text[End - 1];
            FBlankCount = 0;
        }
        if (End != Count) {
            FBlankCount += Count - End;
            FLastBlank = Text[Count - 1];
        }
        if (Nul != nullptr) {
            FLast = FBlankCount != 0 ? FLastBlank : FLast;
            FNul = true;
        }
    }

    std::size_t FSize;
    std::string FKept;
    std::string FBlanks;         // held, as far as they fit
    std::size_t FBlankCount = 0; // held in all
    char FLastBlank = 0;
    char FLast = 0; // past FSize, the last byte kept
    bool FStarted;
    bool FOver = false;
    bool FNul = false;
};

// A line longer than the reader keeps, fed on from its first byte that is no blank, and told as
// a line of at most a few parts' sizes that reads the same: the same kind, the same header name
// as far as it compares, the same name and value as far as they are kept.
class TLongLine {
public:
    explicit TLongLine(char First)
        : FFirst(First), FHeader(NameKeepSize, true), FName(NameKeepSize, false),
          FValue(ValueKeepSize, true) {}

    void Add(const char* Text, std::size_t Size) {
        if (!FAfterFirst && Size != 0) {
            // The "[" of a header is no part of its name, but is of an entry's.
            FAfterFirst = true;
            FName.Add(*Text);
            ++Text;
            --Size;
        }
        if (FFirst == ';') {
            return; // a comment, whatever follows
        }
        if (FFirst == '[') {
            // A header's name ends at its last "]".
            std::size_t Before = Size;
            while (Before != 0 && Text[Before - 1] != ']') {
                --Before;
            }
            if (Before != 0) {
                --Before;
                FHeader.Add(Text, Before);
                FClose = FHeader.Mark();
                FClosed = true;
                FHeader.Add(Text + Before, Size - Before);
            } else {
                FHeader.Add(Text, Size);
            }
        }
        if (!FEquals) {
            const auto* const Equals = static_cast<const char*>(std::memchr(Text, '=', Size));
            if (Equals == nullptr) {
                FName.Add(Text, Size);
                return;
            }
            const auto Before = static_cast<std::size_t>(Equals - Text);
            FName.Add(Text, Before);
            FEquals = true;
            Text += Before + 1;
            Size -= Before + 1;
        }
        FValue.Add(Text, Size);
    }

    // The line as the reader reads it.
    void Finish(std::string& Out) const {
        Out.clear();
        if (FFirst == '[' && FClosed) {
            Out.push_back('[');
            FHeader.AppendTo(Out, FClose);
            Out.push_back(']');
        } else if (FFirst == ';') {
            Out.push_back(';');
        } else {
            FName.AppendTo(Out);
            if (FEquals) {
                Out.push_back('=');
                FValue.AppendTo(Out);
            }
        }
    }

private:
    char FFirst;
    bool FAfterFirst = false;
    TLongPart FHeader; // after the "["
    TLongPart::TMark FClose;
    bool FClosed = false;
    TLongPart FName;
    TLongPart FValue;
    bool FEquals = false;
};

// The lines of a file's text, as its decoder hands the text out.
class TProfileLines {
public:
    TProfileLines(TByteSource& Source, std::size_t BlockSize) : FDecoder(Source, BlockSize) {}

    // Calls Visit(Text) for every line, Text trimmed, until Visit returns false.
    template <class TVisit> void ForEach(TVisit&& Visit) {
        for (std::string_view Chunk = FDecoder.Next(); !Chunk.empty(); Chunk = FDecoder.Next()) {
            if (!Split(Chunk, Visit)) {
                return;
            }
        }
        if (FInLine) {
            EndLine({}, Visit);
        }
    }

    [[nodiscard]] std::size_t LineNumber() const { return FLine; }
    // The blanks trimmed from the front of the line being visited.
    [[nodiscard]] std::size_t LeadingBlanks() const { return FLeadingBlanks; }
    [[nodiscard]] TProfileEncoding Encoding() const { return FDecoder.Encoding(); }

    // While set, only the lines that may be headers (their first character "[") reach Visit;
    // the others are counted, and collected only as far as needed to tell.
    bool HeadersOnly = false;
    // Lines past LongLineSize are kept only as far as they are read (TLongLine).
    bool CutLongLines = false;

private:
    // Calls Visit for each line that ends in Chunk; false when Visit stopped.
    template <class TVisit> bool Split(std::string_view Chunk, TVisit& Visit);
    // Where the line after the line end at End begins: past the LF of a CR LF.
    // The line ends with Text, its part in the current chunk; Visit's answer.
    template <class TVisit> bool EndLine(std::string_view Text, TVisit& Visit);
    // The line goes on in the next chunk: its start here is kept.
    void Carry(std::string_view Chunk, std::size_t LineStart);
    void Collect(const char* Text, std::size_t Size);

    TProfileDecoder FDecoder;
    std::string FCarry;             // the text so far of a line that began in an earlier chunk
    std::size_t FCarryBlanks = 0;   // the blanks dropped before it
    std::size_t FLeadingBlanks = 0; // of the line being visited
    std::optional<TLongLine> FLong; // instead, once that line grew too long
    bool FInLine = false;           // a line began in an earlier chunk
    bool FDiscarding = false;       // the rest of the current line is skipped
    bool FPendingCr = false; // the last chunk ended in a CR: an LF first in the next is its end
    std::size_t FLine = 0;
};

template <class TVisit> bool TProfileLines::Split(std::string_view Chunk, TVisit& Visit) {
    std::size_t LineStart = 0;
    // Whether the byte before the group is a CR, from the group before or the chunk before.
    std::uint64_t CrBefore = FPendingCr ? 1 : 0;
    FPendingCr = false;
    for (std::size_t Base = 0; Base < Chunk.size(); Base += 64) {
        const TLineBytes Found =
            FindLineBytes(Chunk.data() + Base, std::min<std::size_t>(64, Chunk.size() - Base));
        // The LF of a CR LF ends no line: the pair is one end, found by the CR.
        const std::uint64_t PairedLf = Found.Lf & (Found.Cr << 1 | CrBefore);
        CrBefore = Found.Cr >> 63;
        std::uint64_t Ends = (Found.Lf | Found.Cr) & ~PairedLf;
        LineStart += PairedLf & 1; // a pair cut by the group's start
        while (Ends != 0) {
            const int Bit = std::countr_zero(Ends);
            Ends &= Ends - 1;
            const std::size_t End = Base + static_cast<std::size_t>(Bit);
            if (!EndLine(Chunk.substr(LineStart, End - LineStart), Visit)) {
                return false;
            }
            // Past the LF of a pair, unless the group ends between the two.
            LineStart = End + 1 + ((PairedLf >> 1 >> Bit) & 1);
        }
    }
    FPendingCr = !Chunk.empty() && Chunk.back() == '\r';
    if (LineStart < Chunk.size()) {
        Carry(Chunk, LineStart);
    }
    return true;
}

template <class TVisit>
KEYMAP_ALWAYS_INLINE bool TProfileLines::EndLine(std::string_view Text, TVisit& Visit) {
    if (FInLine) {
        if (!FDiscarding) {
            Collect(Text.data(), Text.size());
        }
        if (FLong) {
            FLong->Finish(FCarry);
            FLong.reset();
        }
        Text = FCarry;
    }
    ++FLine;
    const std::size_t Untrimmed = Text.size();
    Text = TrimFront(Text);
    FLeadingBlanks = (FInLine ? FCarryBlanks : 0) + Untrimmed - Text.size();
    Text = TrimBack(Text);
    const bool Pass = !HeadersOnly || (!Text.empty() && Text.front() == '[');
    const bool More = !Pass || Visit(Text);
    if (FInLine) {
        FCarry.clear();
        FCarryBlanks = 0;
        FInLine = false;
        FDiscarding = false;
    }
    return More;
}

void TProfileLines::Carry(std::string_view Chunk, std::size_t LineStart) {
    if (!FDiscarding) {
        Collect(Chunk.data() + LineStart, Chunk.size() - LineStart);
    }
    FInLine = true;
}

void TProfileLines::Collect(const char* Text, std::size_t Size) {
    if (FLong) {
        FLong->Add(Text, Size);
        return;
    }
    if (FCarry.empty()) {
        // Leading blanks are trimmed anyway; what follows them says whether a header may come.
        while (Size != 0 && IsBlank(*Text)) {
            ++FCarryBlanks;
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
    if (CutLongLines && FCarry.size() > LongLineSize) {
        FLong.emplace(FCarry.front());
        FLong->Add(FCarry.data(), FCarry.size());
        FCarry.clear();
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

// Whether Text holds a NUL: a word at a time where it is short, as most lines are, without a
// call.
inline bool HasNul(std::string_view Text) {
    if (Text.size() > 32) {
        return std::memchr(Text.data(), '\0', Text.size()) != nullptr;
    }
    std::size_t I = 0;
    for (; I + 8 <= Text.size(); I += 8) {
        if (ZeroBytes(LoadLowFirst(Text.data() + I)) != 0) {
            return true;
        }
    }
    const std::size_t Rest = Text.size() - I;
    // The bytes above the rest are no NULs of the text.
    return Rest != 0 && ZeroBytes(LoadShortLowFirst(Text.data() + I, Rest) |
                                  ~std::uint64_t{0} << (Rest * 8)) != 0;
}

// Line, trimmed and not a header, as the reader sees it; Nul tells whether it holds a NUL.
void Classify(std::string_view Line, bool Nul, TProfileLine& Out) {
    Out.Name = {};
    Out.Value = {};
    if (Line.empty()) {
        Out.Kind = TProfileLine::TKind::Blank;
    } else if (Line.front() == ';') {
        Out.Kind = TProfileLine::TKind::Comment;
    } else if (const std::size_t Equals = FindEquals(Line); Equals != std::string_view::npos) {
        Out.Kind = TProfileLine::TKind::Entry;
        // The line is trimmed: the name begins, and the value ends, with no blank.
        Out.Name = TrimBack(Line.substr(0, Equals));
        Out.Value = TrimFront(Line.substr(Equals + 1));
        if (Nul) {
            Out.Name = CutAtNul(Out.Name);
            Out.Value = CutAtNul(Out.Value);
        }
    } else {
        Out.Kind = TProfileLine::TKind::Text;
        Out.Value = Nul ? CutAtNul(Line) : Line;
    }
}

} // namespace

std::size_t TMemorySource::Read(char* Buffer, std::size_t Size) {
    const std::size_t Count = std::min({Size, FMaxRead, FBytes.size()});
    std::copy_n(FBytes.data(), Count, Buffer);
    FBytes.remove_prefix(Count);
    return Count;
}

namespace {

// One read as TProfileRead asks it: where it stands against the section to keep, and what it
// hands on.
class TProfileReading {
public:
    TProfileReading(TByteSource& Source, const TProfileRead& Read)
        : FRead(Read), FSource(Source), FLines(Source, Read.BlockSize),
          FState(Read.SectionName ? TState::Before : TState::After) {
        FLines.HeadersOnly = !Read.VisitAll;
        FLines.CutLongLines = Read.CutLongLines && platform::SameTextByteForByte();
        if (Read.Section != nullptr) {
            *Read.Section = TProfileSection();
        }
    }

    TProfileEncoding Run() {
        FLines.ForEach([this](std::string_view Line) { return Take(Line); });
        if (FKept != nullptr) {
            if (FKept->SecondLook && FSource.Rewind()) {
                LookAgain();
            }
            FKept->End();
        }
        return FLines.Encoding();
    }

private:
    enum class TState { Before, In, After };

    // Whether the lines after Line still count.
    bool Take(std::string_view Line) {
        // Before the section, and with no one to tell, a line too short to hold its header
        // changes nothing: a name that compares byte for byte is as long as the one asked for.
        if (FState == TState::Before && !FRead.Visit && FShortestHeader > Line.size()) {
            return true;
        }
        if (const auto Name = HeaderName(Line)) {
            return TakeHeader(*Name);
        }
        if (FState == TState::In || FRead.VisitAll) {
            TakeLine(Line);
        }
        return true;
    }

    bool TakeHeader(std::string_view Name) {
        if (FState == TState::In) {
            FState = TState::After;
            FLines.HeadersOnly = !FRead.VisitAll;
            if (!FRead.Visit) {
                return false; // nothing later counts
            }
        } else if (FState == TState::Before && platform::SameText(Name, *FRead.SectionName)) {
            // Only the first section of a name counts.
            FState = TState::In;
            FLines.HeadersOnly = false;
            Keep();
        }
        FScanned.Kind = TProfileLine::TKind::Header;
        FScanned.Name = Name;
        FScanned.Value = {};
        FScanned.NulColumn = 0;
        Visit();
        return true;
    }

    void TakeLine(std::string_view Line) {
        const bool Nul = HasNul(Line);
        Classify(Line, Nul, FScanned);
        // Only a visitor is told where a NUL stands.
        FScanned.NulColumn = 0;
        if (FRead.Visit && Nul) {
            const std::string_view Before = Line.substr(0, Line.find('\0'));
            FScanned.NulColumn =
                FLines.LeadingBlanks() + 1 +
                static_cast<std::size_t>(std::count_if(Before.begin(), Before.end(), [](char C) {
                    return (static_cast<unsigned char>(C) & 0xC0) != 0x80;
                }));
        }
        if (FKept != nullptr && FState == TState::In) {
            if (FScanned.Kind == TProfileLine::TKind::Entry) {
                FKept->Add(FLines.LineNumber(), FScanned.Name, FScanned.Value);
            } else if (FScanned.Kind == TProfileLine::TKind::Text) {
                FKept->AddWithoutValue(FLines.LineNumber(), FScanned.Value);
            }
        }
        Visit();
    }

    // The section found is kept, found and empty so far.
    void Keep() {
        if (FRead.Section != nullptr) {
            auto& Impl = TProfileSectionAccess::ImplOf(*FRead.Section);
            // UTF-16 takes at most three bytes of text for each unit of two.
            const std::size_t Bytes = FSource.SizeBound();
            const std::size_t Text = Bytes > SIZE_MAX / 2 ? SIZE_MAX : Bytes + Bytes / 2 + 3;
            Impl = std::make_unique<TProfileSectionAccess::TImpl>(Text);
            FKept = Impl.get();
        }
    }

    void Visit() {
        if (FRead.Visit) {
            FScanned.Number = FLines.LineNumber();
            FRead.Visit(FScanned);
        }
    }

    // The section kept more lines without "=" than it keeps in memory: a second reading finds
    // those that come before the first entry of a kept name.
    void LookAgain() {
        TProfileSectionAccess::TImpl& Kept = *FKept;
        bool In = false;
        bool Seen = false;
        const auto See = [&](const TProfileLine& Line) {
            if (Line.Kind == TProfileLine::TKind::Header) {
                In = !In && !Seen && platform::SameText(Line.Name, *FRead.SectionName);
                Seen = Seen || In;
            } else if (In && Line.Kind == TProfileLine::TKind::Text) {
                Kept.SeeWithoutValue(Line.Number, Line.Value);
            }
        };
        TProfileReading(FSource, {FRead.SectionName, nullptr, See, false, FRead.BlockSize, true})
            .Run();
    }

    const TProfileRead& FRead;
    TByteSource& FSource;
    TProfileLines FLines;
    TState FState;
    // The shortest line that may be the section's header: its name in brackets, where names
    // compare byte for byte; any line where they may not.
    std::size_t FShortestHeader =
        FRead.SectionName && platform::SameTextByteForByte() ? FRead.SectionName->size() + 2 : 0;
    TProfileLine FScanned;
    TProfileSectionAccess::TImpl* FKept = nullptr;
};

} // namespace

TProfileEncoding ReadProfile(TByteSource& Source, const TProfileRead& Read) {
    return TProfileReading(Source, Read).Run();
}

} // namespace keymap
