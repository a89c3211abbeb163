#include "keymap/ProfileSection.h"

#include "ProfileReader.h"
#include "ProfileSectionImpl.h"
#include "RegularFile.h"
#include "ShortCopy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace keymap {
namespace {

std::uint32_t CopyValue(std::string_view Value, std::span<char> Buffer) {
    if (Buffer.empty()) {
        return 0;
    }
    const std::size_t Count = std::min(Value.size(), Buffer.size() - 1);
    std::copy_n(Value.data(), Count, Buffer.data());
    Buffer[Count] = '\0';
    return static_cast<std::uint32_t>(Count);
}

// Bytes from a stream the caller opened; an error ends them, and is kept. The reader may need
// them twice: a stream that seeks (a file given as standard input) reads again from where it
// stood, and one that does not (a pipe) is copied as it is read into a nameless temporary file,
// where the system gives one, to be read again from there.
class TStreamSource final : public TByteSource {
public:
    explicit TStreamSource(std::FILE* Stream)
        : FStream(Stream), FSeeks(std::fgetpos(Stream, &FStart) == 0),
          FCopy(FSeeks ? nullptr : std::tmpfile()) {}
    TStreamSource(const TStreamSource&) = delete;
    TStreamSource& operator=(const TStreamSource&) = delete;
    ~TStreamSource() override {
        if (FCopy != nullptr) {
            std::fclose(FCopy);
        }
    }

    std::size_t Read(char* Buffer, std::size_t Size) override {
        if (FResult.Status != TProfileFileStatus::Read) {
            return 0;
        }
        std::FILE* const From = FFromCopy ? FCopy : FStream;
        errno = 0;
        const std::size_t Got = std::fread(Buffer, 1, Size, From);
        if (Got < Size && std::ferror(From)) {
            FResult = {TProfileFileStatus::Unreadable,
                       std::error_code(errno != 0 ? errno : EIO, std::generic_category())};
        } else if (!FFromCopy && FCopy != nullptr && std::fwrite(Buffer, 1, Got, FCopy) != Got) {
            // No room for the copy: no second reading.
            std::fclose(FCopy);
            FCopy = nullptr;
        }
        return Got;
    }

    bool Rewind() override {
        if (FResult.Status != TProfileFileStatus::Read) {
            return false;
        }
        if (FSeeks) {
            return std::fsetpos(FStream, &FStart) == 0;
        }
        if (FCopy == nullptr || std::fflush(FCopy) != 0 || std::fseek(FCopy, 0, SEEK_SET) != 0) {
            return false;
        }
        FFromCopy = true;
        return true;
    }

    [[nodiscard]] const TProfileFileResult& Result() const { return FResult; }

private:
    std::FILE* FStream;
    std::fpos_t FStart{};
    bool FSeeks;
    std::FILE* FCopy;
    bool FFromCopy = false;
    TProfileFileResult FResult{TProfileFileStatus::Read, {}, {}};
};

} // namespace

inline std::string_view TProfileSection::TImpl::Keep2(std::string_view First,
                                                      std::string_view Second) {
    const std::size_t Size = First.size() + Second.size();
    if (Size > FreeSize) {
        const std::size_t BlockSize = std::max(Size, std::min(BlockRoom, TextBound));
        Blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        Free = Blocks.back().get();
        FreeSize = BlockSize;
    }
    char* const Kept = Free;
    CopyShort(First, Kept);
    CopyShort(Second, Kept + First.size());
    Free += Size;
    FreeSize -= Size;
    return {Kept, Size};
}

inline std::string_view TProfileSection::TImpl::Keep(std::string_view Text) {
    if (Text.size() > FreeSize) {
        const std::size_t BlockSize = std::max(Text.size(), std::min(BlockRoom, TextBound));
        Blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        Free = Blocks.back().get();
        FreeSize = BlockSize;
    }
    char* const Kept = Free;
    CopyShort(Text, Kept);
    Free += Text.size();
    FreeSize -= Text.size();
    return {Kept, Text.size()};
}

std::size_t TProfileSection::TImpl::Find(std::string_view Name, TNameIndex::THash Hash) const {
    if (!Indexed) {
        const auto Found = std::ranges::find_if(
            Entries, [Name](const TEntry& Entry) { return platform::SameText(Entry.Name, Name); });
        return Found != Entries.end() ? static_cast<std::size_t>(Found - Entries.begin())
                                      : TNameIndex::NoItem;
    }
    return Names.Find(Name, Hash, NameOfEntry());
}

std::size_t TProfileSection::TImpl::Find(std::string_view Name) const {
    return Find(Name, Indexed ? Names.HashOf(Name) : 0);
}

KEYMAP_ALWAYS_INLINE std::uint32_t TProfileSection::TImpl::PushEntry(std::size_t Line,
                                                                     std::string_view Name,
                                                                     std::string_view Value,
                                                                     bool Kept) {
    const auto Index = static_cast<std::uint32_t>(Entries.size());
    // A long value is kept as far as a look-up through the key map's buffer answers it, and its
    // last byte, which tells whether quotes enclose it.
    const bool Long = Value.size() > ValueKeepSize + 1;
    const std::string_view Shown = Long ? Value.substr(0, ValueKeepSize + 1) : Value;
    if (Kept) {
        const std::string_view KeptValue = Keep(Shown);
        if (Long) {
            Free[-1] = Value.back();
        }
        Entries.push_back({Line, Name, KeptValue});
    } else {
        // One copy of both, one after the other.
        const std::string_view Both = Keep2(Name, Shown);
        if (Long) {
            Free[-1] = Value.back();
        }
        Entries.push_back({Line, Both.substr(0, Name.size()), Both.substr(Name.size())});
    }
    if (Name.empty()) {
        EmptyKept = true;
        EmptyEntry = Index;
    }
    return Index;
}

bool TProfileSection::TImpl::MayBeKept(std::string_view Name) const {
    if (Name.empty()) {
        return !EmptyKept; // not listed, but found by a look-up of the empty name
    }
    if (!ListFull) {
        // A name listed later, whole or cut short, has at most the room left.
        return Name.size() <= ListLimit - ListBytes;
    }
    const TListed& Last = Listed.back();
    return Last.First == NoEntry && platform::SameText(Name, NameOf(Last));
}

// Until the list is full, the entries are only kept; the index is then made once for all of
// them, each probe's slot fetched a few entries ahead, so that no probe waits for memory. Past
// the list, only the entries of the name it cut short and of the empty name are still kept.
void TProfileSection::TImpl::Add(std::size_t Line, std::string_view Name, std::string_view Value) {
    if (ListFull) {
        AddPastTheList(Line, Name, Value);
        return;
    }
    if (Name.empty() && EmptyKept) {
        return;
    }
    if (Entries.size() == Entries.capacity()) {
        // Room for a small map's names first; past that, at once for as many as the list can
        // hold, so that the entries move once at most. Pages of the room that no entry reaches
        // are never touched.
        // An entry's line holds a "=" and ends with a line end, but for the last.
        const std::size_t Room =
            Entries.empty() ? std::min(FirstRoom, TextBound / 2 + 1) : MostEntries;
        Entries.reserve(Room);
        Listed.reserve(Room);
    }
    if (Name.empty()) {
        PushEntry(Line, Name, Value); // an empty name would end the list
        return;
    }
    const std::size_t Count = std::min(Name.size(), ListLimit - ListBytes);
    if (Count == Name.size()) {
        const TListed Listing = ListName(Name, static_cast<std::uint32_t>(Entries.size()));
        PushEntry(Line, NameOf(Listing), Value, true);
        Listed.push_back(Listing);
        ListBytes += Count;
        ListFull = ListBytes == ListLimit;
        ListBytes += ListFull ? 0 : 1;
    } else {
        // A name cut short is a name of its own, which an entry before or after may have.
        const std::string_view Short = Name.substr(0, Count);
        Listed.push_back(ListName(Short, NoEntry));
        ListBytes = ListLimit;
        ListFull = true;
    }
    if (ListFull) {
        IndexAll();
    }
}

KEYMAP_ALWAYS_INLINE TProfileSection::TImpl::TListed
TProfileSection::TImpl::ListName(std::string_view Name, std::uint32_t First) {
    // A name goes at ListBytes, which counts the NULs between the names.
    if (ListBytes + Name.size() > ListRoom) {
        // Past SmallList, no more than the file's text, the list's whole room where that was
        // wrong.
        const std::size_t Room =
            ListText == SmallList
                ? std::min(ListLimit, std::max(TextBound, ListBytes + Name.size()))
                : ListLimit;
        auto Text = std::make_unique_for_overwrite<char[]>(Room);
        // The names so far; the NUL counted after the last lies past them.
        std::copy_n(ListText, std::min(ListBytes, ListRoom), Text.get());
        ListBuffer = std::move(Text);
        ListText = ListBuffer.get();
        ListRoom = Room;
        // Each entry so far but the empty name's is listed whole, and its name is the list's.
        for (std::size_t I = 0, Listing = 0; I < Entries.size(); ++I) {
            if (I != EmptyEntry) {
                Entries[I].Name = NameOf(Listed[Listing++]);
            }
        }
    }
    std::copy_n(Name.data(), Name.size(), ListText + ListBytes);
    return {static_cast<std::uint16_t>(ListBytes), static_cast<std::uint16_t>(Name.size()), First};
}

template <class TFirstOf> void TProfileSection::TImpl::KeepFirsts(TFirstOf&& FirstOf) {
    // Entry I moves to its new place among the first of each name, or gives way to the first
    // of its own; its listing, if any, follows it there. Each entry but the empty name's is
    // listed, in order.
    std::uint32_t Kept = 0;
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        const std::uint32_t First = FirstOf(I, Kept);
        if (First == Kept) {
            Entries[Kept] = Entries[I];
            ++Kept;
        }
        if (I != EmptyEntry) {
            ListingOf(I).First = First;
        }
    }
    Entries.resize(Kept);
}

void TProfileSection::TImpl::IndexAll() {
    if (Indexed) {
        return;
    }
    Indexed = true;
    for (TListed& Listing : Listed) {
        Listing.Hash = Names.HashOf(NameOf(Listing));
    }
    const TNameIndex::THash EmptyHash = EmptyEntry != SIZE_MAX ? Names.HashOf({}) : 0;
    const auto HashOfEntry = [&](std::size_t I) {
        return I == EmptyEntry ? EmptyHash : ListingOf(I).Hash;
    };
    Names.Reserve(Entries.size());
    constexpr std::size_t Ahead = 8;
    KeepFirsts([&](std::size_t I, std::uint32_t Kept) {
        if (I + Ahead < Entries.size()) {
            Names.Prefetch(HashOfEntry(I + Ahead));
        }
        const TNameIndex::THash Hash = HashOfEntry(I);
        TNameIndex::TSlot& Slot = Names.Probe(Entries[I].Name, Hash, NameOfEntry());
        if (Slot.Item != 0) {
            return Slot.Item - 1;
        }
        Names.Take(Slot, Hash, Kept);
        return Kept;
    });
    if (!Listed.empty() && Listed.back().First == NoEntry) {
        TListed& Short = Listed.back(); // the name cut short, which an entry before may have
        if (const std::size_t Found = Find(NameOf(Short), Short.Hash);
            Found != TNameIndex::NoItem) {
            Short.First = static_cast<std::uint32_t>(Found);
        }
    }
    // The lines without "=" that came before the first entry of their name hide it; of the
    // others, only those of a name still to be kept stay.
    std::vector<TWithoutValue> Lines;
    Lines.swap(WithoutValue);
    WithoutValueNames.Clear();
    WithoutValueBytes = 0;
    for (const TWithoutValue& Line : Lines) {
        const std::size_t Found = Find(Line.Name, Names.HashOf(Line.Name));
        if (Found != TNameIndex::NoItem) {
            if (Entries[Found].Line > Line.Line) {
                Hidden.push_back(static_cast<std::uint32_t>(Found));
            }
        } else {
            AddWithoutValue(Line.Line, Line.Name);
        }
    }
}

void TProfileSection::TImpl::AddPastTheList(std::size_t Line, std::string_view Name,
                                            std::string_view Value) {
    if (!MayBeKept(Name)) {
        return;
    }
    const TNameIndex::THash Hash = Names.HashOf(Name);
    Names.Reserve(Entries.size() + 1);
    TNameIndex::TSlot& Slot = Names.Probe(Name, Hash, NameOfEntry());
    if (Slot.Item != 0) {
        return;
    }
    Names.Take(Slot, Hash, Entries.size());
    const std::uint32_t Index = PushEntry(Line, Name, Value);
    if (!Name.empty()) {
        Listed.back().First = Index; // the first entry of the name cut short
    }
    // A line without "=" of the name came before it.
    if (!WithoutValue.empty() &&
        WithoutValueNames.Find(Name, Hash, NameOfWithoutValue()) != TNameIndex::NoItem) {
        Hidden.push_back(Index);
    }
}

void TProfileSection::TImpl::AddWithoutValue(std::size_t Line, std::string_view Name) {
    if (SecondLook || !MayBeKept(Name)) {
        return;
    }
    const TNameIndex::THash Hash = Names.HashOf(Name);
    if (Indexed && Find(Name, Hash) != TNameIndex::NoItem) {
        return; // the name's first entry came before: the line hides nothing
    }
    WithoutValueNames.Reserve(WithoutValue.size() + 1);
    TNameIndex::TSlot& Slot = WithoutValueNames.Probe(Name, Hash, NameOfWithoutValue());
    if (Slot.Item != 0) {
        return; // the first line of the name counts
    }
    // A name's own bytes and about as many again for its string and slot.
    WithoutValueBytes += Name.size() + sizeof(TWithoutValue) + 2 * sizeof(TNameIndex::TSlot);
    if (WithoutValueBytes > WithoutValueLimit) {
        // Too many to keep: a second reading of the section finds them.
        SecondLook = true;
        WithoutValue = {};
        WithoutValueNames = TNameIndex();
        return;
    }
    WithoutValueNames.Take(Slot, Hash, WithoutValue.size());
    WithoutValue.push_back({std::string(Name), Line});
}

void TProfileSection::TImpl::SeeWithoutValue(std::size_t Line, std::string_view Name) {
    // The entries are found by name: a list that never filled has no index yet.
    IndexAll();
    const std::size_t Found = Find(Name, Names.HashOf(Name));
    if (Found != TNameIndex::NoItem && Entries[Found].Line > Line) {
        Hidden.push_back(static_cast<std::uint32_t>(Found));
    }
}

void TProfileSection::TImpl::End() {
    if (!Indexed && Entries.size() <= SmallEntries && WithoutValue.empty()) {
        // A few entries, found by a look through them: no name is hashed.
        KeepFirsts([this](std::size_t I, std::uint32_t Kept) {
            for (std::uint32_t First = 0; First < Kept; ++First) {
                if (platform::SameText(Entries[First].Name, Entries[I].Name)) {
                    return First;
                }
            }
            return Kept;
        });
    } else {
        IndexAll();
    }
    WithoutValue = {};
    WithoutValueNames = TNameIndex();
    std::ranges::sort(Hidden);
    Hidden.erase(std::unique(Hidden.begin(), Hidden.end()), Hidden.end());
}

std::optional<std::string_view> TProfileSection::TImpl::ValueAt(std::size_t Index) const {
    if (!Hidden.empty() && std::ranges::binary_search(Hidden, static_cast<std::uint32_t>(Index))) {
        return std::nullopt;
    }
    return UnquoteProfileValue(Entries[Index].Value);
}

template <class TTake>
std::uint32_t TProfileSection::TImpl::ListNames(std::size_t BufferSize, bool& Cut,
                                                TTake&& Take) const {
    Cut = false;
    // Names and their NULs go up to BufferSize - 2, which leaves room for the final NUL.
    const std::size_t Limit = BufferSize - 2;
    std::size_t Total = 0;
    for (std::size_t I = 0; I < Listed.size(); ++I) {
        const std::string_view Name = NameOf(Listed[I]);
        const std::size_t Count = std::min(Name.size(), Limit - Total);
        if (Count != 0) {
            Take(I, Count);
        }
        Total += Count;
        if (Total == Limit) {
            Cut = true;
            return static_cast<std::uint32_t>(Limit);
        }
        ++Total;
    }
    return static_cast<std::uint32_t>(Total);
}

std::optional<std::string_view> TProfileSection::TImpl::ValueOf(std::string_view Name) const {
    const std::size_t Found = Find(Name);
    if (Found == TNameIndex::NoItem) {
        return std::nullopt;
    }
    return ValueAt(Found);
}

TProfileSection::TProfileSection() = default;
TProfileSection::~TProfileSection() = default;
TProfileSection::TProfileSection(TProfileSection&&) noexcept = default;
TProfileSection& TProfileSection::operator=(TProfileSection&&) noexcept = default;

bool TProfileSection::Found() const {
    return FImpl != nullptr;
}

std::span<const TProfileSection::TEntry> TProfileSection::Entries() const {
    if (!FImpl) {
        return {};
    }
    return FImpl->Entries;
}

std::uint32_t TProfileSection::ReadProfileString(std::optional<std::string_view> Key,
                                                 std::string_view Default,
                                                 std::span<char> Buffer) const {
    while (!Default.empty() && Default.back() == ' ') {
        Default.remove_suffix(1);
    }
    if (!FImpl) {
        return CopyValue(Default, Buffer);
    }
    if (Key) {
        const auto Value = FImpl->ValueOf(*Key);
        return CopyValue(Value ? *Value : Default, Buffer);
    }
    if (Buffer.size() < 2) {
        return CopyValue({}, Buffer);
    }
    std::size_t Pos = 0;
    bool Cut = false;
    const std::uint32_t Length =
        FImpl->ListNames(Buffer.size(), Cut, [&](std::size_t I, std::size_t Count) {
            std::copy_n(FImpl->NameOf(FImpl->Listed[I]).data(), Count, Buffer.data() + Pos);
            Pos += Count;
            Buffer[Pos++] = '\0';
        });
    if (Length == 0) {
        // A section without names lists the default, as a missing one does.
        return CopyValue(Default, Buffer);
    }
    Buffer[Length] = '\0';
    if (Cut) {
        Buffer[Length + 1] = '\0';
    }
    return Length;
}

void TProfileSection::ForEachListedName(std::size_t BufferSize, TListedNameVisitor Visit) const {
    if (FImpl) {
        FImpl->ForEachListedName(BufferSize, [Visit](std::string_view Name, std::string_view Value,
                                                     TNameIndex::THash,
                                                     TNameIndex::THash) { Visit(Name, Value); });
    }
}

void TProfileSection::TImpl::ForEachListedName(std::size_t BufferSize,
                                               THashedNameVisitor Visit) const {
    if (BufferSize < 2) {
        return;
    }
    // The key map asks with an empty default: a name with no value answers "".
    const auto Answer = [this](std::size_t Entry) {
        return Entry != TNameIndex::NoItem && Entry != NoEntry
                   ? ValueAt(Entry).value_or(std::string_view())
                   : std::string_view();
    };
    bool Cut = false;
    ListNames(BufferSize, Cut, [&](std::size_t I, std::size_t Count) {
        const std::string_view Name = NameOf(Listed[I]);
        const std::uint32_t First = Listed[I].First;
        // A small section hashed no name: those the visitor wants are hashed now.
        const TNameIndex::THash Hash = Indexed ? Listed[I].Hash : Names.HashOf(Name);
        constexpr std::size_t Ahead = 8;
        const TNameIndex::THash AheadHash =
            Indexed && I + Ahead < Listed.size() ? Listed[I + Ahead].Hash : Hash;
        if (Count == Name.size()) {
            Visit(Name, Answer(First), Hash, AheadHash);
            return;
        }
        // Cut shorter than the section keeps it: a name of its own, which only the entries
        // kept may answer.
        const std::string_view Short = Name.substr(0, Count);
        const TNameIndex::THash ShortHash = Names.HashOf(Short);
        Visit(Short, Answer(Find(Short, ShortHash)), ShortHash, AheadHash);
    });
}

namespace {

// Reads the section from Source, a file or a stream whose Result() tells how the reading went;
// a read that fails midway leaves the section empty and not found.
template <class TSource>
TProfileFileResult ReadSectionFrom(TSource& Source, std::string_view SectionName,
                                   TProfileSection& Section, TProfileLineVisitor Visit) {
    // A visitor sees every line whole; the key map reads no more than its buffers hold.
    const TProfileEncoding Encoding = ReadProfile(
        Source, {SectionName, &Section, Visit, false, ProfileBlockSize, !static_cast<bool>(Visit)});
    if (Source.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
    }
    TProfileFileResult Result = Source.Result();
    Result.Encoding = Encoding;
    return Result;
}

} // namespace

TProfileFileResult ReadProfileSection(const std::string& FileName, std::string_view SectionName,
                                      TProfileSection& Section, TProfileLineVisitor Visit) {
    return ReadFileSection(FileName, SectionName, Section, Visit);
}

TProfileFileResult ReadFileSection(std::string_view FileName, std::string_view SectionName,
                                   TProfileSection& Section, TProfileLineVisitor Visit) {
    TRegularFile File(FileName);
    if (File.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
        return File.Result();
    }
    return ReadSectionFrom(File, SectionName, Section, Visit);
}

TProfileFileResult ReadProfileSection(std::FILE* Stream, std::string_view SectionName,
                                      TProfileSection& Section, TProfileLineVisitor Visit) {
    TStreamSource Source(Stream);
    return ReadSectionFrom(Source, SectionName, Section, Visit);
}

} // namespace keymap
