#include "ProfileText.h"

#include "Platform.h"

#include <algorithm>
#include <cstring>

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

// Calls Visit(Line, LineBegin, NextLineBegin) for every line of Text, Line trimmed and cut at
// its first NUL. LF, CR LF and a lone CR each end a line.
template <class TVisit>
void ForEachLine(std::string_view Text, std::size_t Offset, TVisit&& Visit) {
    const char* const Data = Text.data();
    const std::size_t Size = Text.size();
    // memchr for the ends: lines are short and files long. Each LF is found once, not once a
    // line, so a file of lone-CR line ends reads in linear time too.
    const auto FindLf = [&](std::size_t From) {
        const void* Found = std::memchr(Data + From, '\n', Size - From);
        return Found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(Found) - Data)
                                : Size;
    };
    std::size_t Pos = 0;
    std::size_t Lf = FindLf(0);
    while (Pos < Size) {
        if (Lf < Pos) {
            Lf = FindLf(Pos);
        }
        std::size_t End = Lf;
        std::size_t Next = End < Size ? End + 1 : Size;
        if (const void* Cr = std::memchr(Data + Pos, '\r', End - Pos)) {
            // A lone CR ends the line too; CR LF is one end.
            End = static_cast<std::size_t>(static_cast<const char*>(Cr) - Data);
            Next = (End + 1 < Size && Data[End + 1] == '\n') ? End + 2 : End + 1;
        }
        std::string_view Line(Data + Pos, End - Pos);
        if (const void* Nul = std::memchr(Line.data(), '\0', Line.size())) {
            Line = Line.substr(
                0, static_cast<std::size_t>(static_cast<const char*>(Nul) - Line.data()));
        }
        Visit(Trim(Line), Offset + Pos, Offset + Next);
        Pos = Next;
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

struct TSplitEntry {
    std::string_view Name;
    std::string_view Value;
};

// An entry line split at its first "=", or nothing for a line without one.
std::optional<TSplitEntry> SplitEntry(std::string_view Line) {
    const std::size_t Equals = Line.find('=');
    if (Equals == std::string_view::npos) {
        return std::nullopt;
    }
    return TSplitEntry{Trim(Line.substr(0, Equals)), Trim(Line.substr(Equals + 1))};
}

void AppendUtf8(std::string& Out, char32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

std::string Utf16ToUtf8(std::string_view Bytes, bool BigEndian) {
    std::string Out;
    Out.reserve(Bytes.size() / 2);
    const auto Unit = [&](std::size_t I) -> char32_t {
        const auto Hi = static_cast<unsigned char>(Bytes[BigEndian ? I : I + 1]);
        const auto Lo = static_cast<unsigned char>(Bytes[BigEndian ? I + 1 : I]);
        return static_cast<char32_t>((Hi << 8) | Lo);
    };
    const std::size_t Units = Bytes.size() / 2;
    for (std::size_t I = 0; I < Units; ++I) {
        char32_t Code = Unit(I * 2);
        if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Units) {
            const char32_t Low = Unit((I + 1) * 2);
            if (Low >= 0xDC00 && Low <= 0xDFFF) {
                Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
                ++I;
            }
        }
        if (Code >= 0xD800 && Code <= 0xDFFF) {
            Code = 0xFFFD;
        }
        AppendUtf8(Out, Code);
    }
    return Out;
}

// Turns Text into UTF-8 without a byte-order mark, from the encoding its mark names.
void Decode(std::string& Text) {
    const auto StartsWith = [&Text](std::string_view Mark) {
        return Text.size() >= Mark.size() && Text.compare(0, Mark.size(), Mark) == 0;
    };
    if (StartsWith("\xEF\xBB\xBF")) {
        Text.erase(0, 3);
    } else if (StartsWith("\xFF\xFE")) {
        Text = Utf16ToUtf8(std::string_view(Text).substr(2), false);
    } else if (StartsWith("\xFE\xFF")) {
        Text = Utf16ToUtf8(std::string_view(Text).substr(2), true);
    }
}

std::uint32_t CopyValue(std::string_view Value, std::span<char> Buffer) {
    if (Buffer.empty()) {
        return 0;
    }
    const std::size_t Count = std::min(Value.size(), Buffer.size() - 1);
    std::copy_n(Value.data(), Count, Buffer.data());
    Buffer[Count] = '\0';
    return static_cast<std::uint32_t>(Count);
}

} // namespace

TProfileText::TProfileText(std::string Bytes) : FText(std::move(Bytes)) {
    Decode(FText);
    TSection* Current = nullptr;
    ForEachLine(FText, 0, [&](std::string_view Line, std::size_t Begin, std::size_t Next) {
        const auto Name = HeaderName(Line);
        if (!Name) {
            return;
        }
        if (Current != nullptr) {
            Current->BodyEnd = Begin;
        }
        // Only the first section of a name counts; a later one's lines are skipped.
        auto [It, Inserted] = FSections.try_emplace(platform::CaseKey(*Name));
        Current = Inserted ? &It->second : nullptr;
        if (Current != nullptr) {
            Current->BodyBegin = Next;
        }
    });
    if (Current != nullptr) {
        Current->BodyEnd = FText.size();
    }
}

std::uint32_t TProfileText::ListNames(const TSection& Section, std::span<char> Buffer) {
    if (Buffer.size() < 2) {
        return CopyValue({}, Buffer);
    }
    // Names and their NULs go up to Buffer.size() - 2, which leaves room for the final NUL.
    const std::size_t Limit = Buffer.size() - 2;
    std::size_t Total = 0;
    for (const TEntry& Entry : Section.Entries) {
        // An empty name would read as the end of the list and hide every later entry.
        if (Entry.Name.empty()) {
            continue;
        }
        const std::size_t Count = std::min(Entry.Name.size(), Limit - Total);
        std::copy_n(Entry.Name.data(), Count, Buffer.data() + Total);
        Total += Count;
        if (Total == Limit) {
            Buffer[Limit] = '\0';
            Buffer[Limit + 1] = '\0';
            return static_cast<std::uint32_t>(Limit);
        }
        Buffer[Total++] = '\0';
    }
    Buffer[Total] = '\0';
    return static_cast<std::uint32_t>(Total);
}

void TProfileText::ScanLines(TLineVisitor Visit, void* Context) const {
    TProfileLine Scanned;
    ForEachLine(FText, 0, [&](std::string_view Line, std::size_t, std::size_t) {
        ++Scanned.Number;
        Scanned.Name = {};
        Scanned.Value = {};
        if (Line.empty()) {
            Scanned.Kind = TProfileLine::TKind::Blank;
        } else if (Line.front() == ';') {
            Scanned.Kind = TProfileLine::TKind::Comment;
        } else if (const auto Name = HeaderName(Line)) {
            Scanned.Kind = TProfileLine::TKind::Header;
            Scanned.Name = *Name;
        } else if (const auto Entry = SplitEntry(Line)) {
            Scanned.Kind = TProfileLine::TKind::Entry;
            Scanned.Name = Entry->Name;
            Scanned.Value = Entry->Value;
        } else {
            Scanned.Kind = TProfileLine::TKind::Text;
            Scanned.Value = Line;
        }
        Visit(Context, Scanned);
    });
}

TProfileText::TSection* TProfileText::FindSection(std::string_view Name) {
    const auto It = FSections.find(platform::CaseKey(Name));
    if (It == FSections.end()) {
        return nullptr;
    }
    TSection& Section = It->second;
    if (!Section.Parsed) {
        Section.Parsed = true;
        const std::string_view Body =
            std::string_view(FText).substr(Section.BodyBegin, Section.BodyEnd - Section.BodyBegin);
        ForEachLine(Body, Section.BodyBegin, [&](std::string_view Line, std::size_t, std::size_t) {
            if (Line.empty() || Line.front() == ';') {
                return;
            }
            if (const auto Entry = SplitEntry(Line)) {
                Section.FirstEntry.try_emplace(platform::CaseKey(Entry->Name),
                                               Section.Entries.size());
                Section.Entries.push_back({Entry->Name, Entry->Value});
            }
        });
    }
    return &Section;
}

std::uint32_t TProfileText::ReadProfileString(std::string_view SectionName,
                                              std::optional<std::string_view> Key,
                                              std::string_view Default, std::span<char> Buffer) {
    while (!Default.empty() && Default.back() == ' ') {
        Default.remove_suffix(1);
    }
    const TSection* Section = FindSection(SectionName);
    if (Section == nullptr) {
        return CopyValue(Default, Buffer);
    }
    if (!Key) {
        // A section without names lists the default, as a missing one does.
        const std::uint32_t Length = ListNames(*Section, Buffer);
        return Length != 0 ? Length : CopyValue(Default, Buffer);
    }
    const auto Found = Section->FirstEntry.find(platform::CaseKey(*Key));
    if (Found == Section->FirstEntry.end()) {
        return CopyValue(Default, Buffer);
    }
    return CopyValue(UnquoteProfileValue(Section->Entries[Found->second].Value), Buffer);
}

} // namespace keymap
