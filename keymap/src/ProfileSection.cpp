#include "keymap/ProfileSection.h"

#include "ProfileReader.h"
#include "ProfileSectionImpl.h"
#include "RegularFile.h"
#include "ShortCopy.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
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

} // namespace

inline void TProfileSection::TImpl::Keep(std::string_view& Name, std::string_view& Value) {
    const std::size_t Size = Name.size() + Value.size();
    if (Size > FreeSize) {
        const std::size_t BlockSize = std::max<std::size_t>(Size, 16 * 1024);
        Blocks.push_back(std::make_unique_for_overwrite<char[]>(BlockSize));
        Free = Blocks.back().get();
        FreeSize = BlockSize;
    }
    char* const Kept = Free;
    CopyShort(Name, Kept);
    CopyShort(Value, Kept + Name.size());
    Name = {Kept, Name.size()};
    Value = {Kept + Name.size(), Value.size()};
    Free += Size;
    FreeSize -= Size;
}

std::size_t TProfileSection::TImpl::Find(std::string_view Name, TNameIndex::THash Hash) const {
    return Names.Find(Name, Hash, NameOfEntry());
}

void TProfileSection::TImpl::Add(std::size_t Line, std::string_view Name, std::string_view Value) {
    const std::size_t Index = Entries.size();
    if (Index >= UINT32_MAX) {
        throw std::length_error("too many entries in one section");
    }
    // Each name is folded once, here, from the line as read: the copy just made would be read
    // back before its stores complete.
    const TNameIndex::THash Hash = Names.HashOf(Name);
    Keep(Name, Value);
    Entries.push_back({Line, Name, Value});
    NameOf.push_back({static_cast<std::uint32_t>(Index), Hash});
}

// The index is made once for all the names, and each probe's slot is fetched a few entries
// ahead, so that no probe waits for memory.
void TProfileSection::TImpl::End() {
    Names.Reserve(Entries.size());
    constexpr std::size_t Ahead = 8;
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        if (I + Ahead < Entries.size()) {
            Names.Prefetch(NameOf[I + Ahead].Hash);
        }
        // The probe that finds no earlier entry of the name ends on the free slot the entry
        // takes.
        const TNameIndex::THash Hash = NameOf[I].Hash;
        TNameIndex::TSlot& Slot = Names.Probe(Entries[I].Name, Hash, NameOfEntry());
        if (Slot.Item != 0) {
            NameOf[I].First = Slot.Item - 1;
        } else {
            Names.Take(Slot, Hash, I);
        }
    }
    for (const TWithoutValue& Line : WithoutValue) {
        const std::size_t First = Find(Line.Name, Names.HashOf(Line.Name));
        if (First != TNameIndex::NoItem && First >= Line.Before) {
            Hidden.push_back(static_cast<std::uint32_t>(First));
        }
    }
    std::ranges::sort(Hidden);
}

void TProfileSection::TImpl::AddWithoutValue(std::string_view Name) {
    WithoutValue.push_back({std::string(Name), Entries.size()});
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
    for (std::size_t I = 0; I < Entries.size(); ++I) {
        const std::string_view Name = Entries[I].Name;
        // An empty name would read as the end of the list and hide every later entry.
        if (Name.empty()) {
            continue;
        }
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
    const std::size_t Found = Find(Name, Names.HashOf(Name));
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
            std::copy_n(FImpl->Entries[I].Name.data(), Count, Buffer.data() + Pos);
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
    bool Cut = false;
    ListNames(BufferSize, Cut, [&](std::size_t I, std::size_t Count) {
        const std::string_view Name = Entries[I].Name;
        const auto [First, Hash] = NameOf[I];
        constexpr std::size_t Ahead = 8;
        const TNameIndex::THash AheadHash =
            I + Ahead < NameOf.size() ? NameOf[I + Ahead].Hash : Hash;
        // The key map asks with an empty default: a name with no value answers "".
        if (Count == Name.size()) {
            Visit(Name, ValueAt(First).value_or(std::string_view()), Hash, AheadHash);
            return;
        }
        // A name cut short is a name of its own, which another entry may have.
        const std::string_view Short = Name.substr(0, Count);
        const TNameIndex::THash ShortHash = Names.HashOf(Short);
        const std::size_t Found = Find(Short, ShortHash);
        Visit(Short,
              Found != TNameIndex::NoItem ? ValueAt(Found).value_or(std::string_view())
                                          : std::string_view(),
              ShortHash, AheadHash);
    });
}

TProfileFileResult ReadProfileSection(const std::string& FileName, std::string_view SectionName,
                                      TProfileSection& Section, TProfileLineVisitor Visit) {
    TRegularFile File(FileName);
    if (File.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
        return File.Result();
    }
    ReadProfile(File, {SectionName, &Section, Visit, false});
    if (File.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
    }
    return File.Result();
}

} // namespace keymap
