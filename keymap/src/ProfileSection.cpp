#include "keymap/ProfileSection.h"

#include "Platform.h"
#include "ProfileReader.h"
#include "RegularFile.h"
#include "ShortCopy.h"

#include <algorithm>
#include <climits>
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

struct TProfileSection::TImpl {
    // The names and values, in blocks that never move, so that the entries' views stay valid
    // while the section grows.
    std::vector<std::unique_ptr<char[]>> Blocks;
    char* Free = nullptr;
    std::size_t FreeSize = 0;
    std::vector<TEntry> Entries;
    struct TNameOf {
        std::uint32_t First = 0; // the first entry of the same name
        std::uint32_t Hash = 0;  // the name's CaseHash, as the string lists take it
    };
    std::vector<TNameOf> NameOf; // per entry
    // Open addressing over the first entry of each name, at most half full.
    // Trivial, so that a new table is cleared at once rather than slot by slot.
    struct TSlot {
        std::uint32_t Hash;
        std::uint32_t Entry; // index + 1; 0 for a free slot
    };
    std::vector<TSlot> Slots;
    // The lines without "=", each with the count of entries before it: a look-up of its text
    // answers the default, and so does one of any later entry of that name.
    struct TWithoutValue {
        std::string Name;
        std::size_t Before = 0;
    };
    std::vector<TWithoutValue> WithoutValue;
    // The first entries of a name that such a line comes before, in order; mostly none.
    std::vector<std::uint32_t> Hidden;

    // Copies Name and Value into the blocks, one after the other, with one bump of the free
    // space.
    void Keep(std::string_view& Name, std::string_view& Value) {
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

    static constexpr std::size_t NoEntry = static_cast<std::size_t>(-1);

    // The first entry named Name (case aside) with the given hash, or NoEntry.
    [[nodiscard]] std::size_t Find(std::string_view Name, std::uint32_t Hash) const {
        if (Slots.empty()) {
            return NoEntry;
        }
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t Slot = Hash & Mask; Slots[Slot].Entry != 0; Slot = (Slot + 1) & Mask) {
            const std::size_t Index = Slots[Slot].Entry - 1;
            if (Slots[Slot].Hash == Hash && platform::SameText(Entries[Index].Name, Name)) {
                return Index;
            }
        }
        return NoEntry;
    }

    void Add(std::size_t Line, std::string_view Name, std::string_view Value) {
        const std::size_t Index = Entries.size();
        if (Index >= UINT32_MAX) {
            throw std::length_error("too many entries in one section");
        }
        // Each name is folded once, here, from the line as read: the copy just made would be
        // read back before its stores complete. Until the section ends, each entry counts as
        // the first of its name.
        const auto Hash = static_cast<std::uint32_t>(platform::CaseHash(Name));
        Keep(Name, Value);
        Entries.push_back({Line, Name, Value});
        NameOf.push_back({static_cast<std::uint32_t>(Index), Hash});
    }

    // Indexes the names once the section is complete: the table is made once for them all,
    // and each probe's slot is fetched a few entries ahead, so that no probe waits for memory.
    void End() {
        std::size_t Size = 16;
        while (Entries.size() * 4 > Size * 3) {
            Size *= 2;
        }
        Slots.assign(Size, TSlot{0, 0});
        const std::size_t Mask = Size - 1;
        constexpr std::size_t Ahead = 8;
        for (std::size_t I = 0; I < Entries.size(); ++I) {
            if (I + Ahead < Entries.size()) {
                __builtin_prefetch(&Slots[NameOf[I + Ahead].Hash & Mask]);
            }
            // The probe that finds no earlier entry of the name ends on the free slot the
            // entry takes.
            const std::uint32_t Hash = NameOf[I].Hash;
            std::size_t At = Hash & Mask;
            bool Earlier = false;
            for (; Slots[At].Entry != 0; At = (At + 1) & Mask) {
                const std::size_t First = Slots[At].Entry - 1;
                if (Slots[At].Hash == Hash &&
                    platform::SameText(Entries[First].Name, Entries[I].Name)) {
                    NameOf[I].First = static_cast<std::uint32_t>(First);
                    Earlier = true;
                    break;
                }
            }
            if (!Earlier) {
                Slots[At] = {Hash, static_cast<std::uint32_t>(I + 1)};
            }
        }
        for (const TWithoutValue& Line : WithoutValue) {
            const std::size_t First = Find(Line.Name);
            if (First != NoEntry && First >= Line.Before) {
                Hidden.push_back(static_cast<std::uint32_t>(First));
            }
        }
        std::ranges::sort(Hidden);
    }

    // Whether a line without "=" of its name comes before entry Index, the first of its name.
    [[nodiscard]] bool IsHidden(std::size_t Index) const {
        return !Hidden.empty() && std::ranges::binary_search(Hidden, Index);
    }

    // The value a look-up answers from entry Index, the first of its name: none for a hidden
    // one.
    [[nodiscard]] std::optional<std::string_view> ValueAt(std::size_t Index) const {
        if (IsHidden(Index)) {
            return std::nullopt;
        }
        return UnquoteProfileValue(Entries[Index].Value);
    }

    [[nodiscard]] std::size_t Find(std::string_view Name) const {
        return Find(Name, static_cast<std::uint32_t>(platform::CaseHash(Name)));
    }

    // Calls Take(Entry, Count) for each name a list through a buffer of BufferSize holds, Count
    // less than the name's size for one cut short; answers the list's length, and whether it
    // was cut.
    template <class TTake>
    std::uint32_t ListNames(std::size_t BufferSize, bool& Cut, TTake&& Take) const {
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

    // What a look-up of Name answers, quotes removed; none for a name the section lacks.
    [[nodiscard]] std::optional<std::string_view> ValueOf(std::string_view Name) const {
        const std::size_t Found = Find(Name);
        if (Found == NoEntry) {
            return std::nullopt;
        }
        return ValueAt(Found);
    }
};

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

void TProfileSection::ForEachListedName(std::size_t BufferSize, TListedNameVisitor Visit,
                                        void* Context) const {
    struct TPlain {
        TListedNameVisitor Visit;
        void* Context;
    } Plain{Visit, Context};
    TProfileSectionFill::ForEachListedName(
        *this, BufferSize,
        [](void* Context, std::string_view Name, std::string_view Value, std::uint32_t,
           std::uint32_t) {
            const auto& Plain = *static_cast<const TPlain*>(Context);
            Plain.Visit(Plain.Context, Name, Value);
        },
        &Plain);
}

void TProfileSectionFill::ForEachListedName(const TProfileSection& Section, std::size_t BufferSize,
                                            THashedNameVisitor Visit, void* Context) {
    const TProfileSection::TImpl* const Impl = Section.FImpl.get();
    if (Impl == nullptr || BufferSize < 2) {
        return;
    }
    bool Cut = false;
    Impl->ListNames(BufferSize, Cut, [&](std::size_t I, std::size_t Count) {
        const std::string_view Name = Impl->Entries[I].Name;
        const auto [First, Hash] = Impl->NameOf[I];
        constexpr std::size_t Ahead = 8;
        const std::uint32_t AheadHash =
            I + Ahead < Impl->NameOf.size() ? Impl->NameOf[I + Ahead].Hash : Hash;
        // The key map asks with an empty default: a name with no value answers "".
        if (Count == Name.size()) {
            Visit(Context, Name, Impl->ValueAt(First).value_or(std::string_view()), Hash,
                  AheadHash);
        } else {
            // A name cut short is a name of its own, which another entry may have.
            const std::string_view Cut = Name.substr(0, Count);
            const auto CutHash = static_cast<std::uint32_t>(platform::CaseHash(Cut));
            const std::size_t Found = Impl->Find(Cut, CutHash);
            Visit(Context, Cut,
                  Found != TProfileSection::TImpl::NoEntry
                      ? Impl->ValueAt(Found).value_or(std::string_view())
                      : std::string_view(),
                  CutHash, AheadHash);
        }
    });
}

void TProfileSectionFill::Begin(TProfileSection& Section) {
    Section.FImpl = std::make_unique<TProfileSection::TImpl>();
}

void TProfileSectionFill::Add(TProfileSection& Section, std::size_t Line, std::string_view Name,
                              std::string_view Value) {
    Section.FImpl->Add(Line, Name, Value);
}

void TProfileSectionFill::AddWithoutValue(TProfileSection& Section, std::string_view Name) {
    TProfileSection::TImpl& Impl = *Section.FImpl;
    Impl.WithoutValue.push_back({std::string(Name), Impl.Entries.size()});
}

void TProfileSectionFill::End(TProfileSection& Section) {
    Section.FImpl->End();
}

TProfileFileResult ReadProfileSection(const std::string& FileName, std::string_view SectionName,
                                      TProfileSection& Section, TProfileLineVisitor Visit,
                                      void* Context) {
    TRegularFile File(FileName);
    if (File.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
        return File.Result();
    }
    ReadProfile(File, {SectionName, &Section, Visit, Context, false});
    if (File.Result().Status != TProfileFileStatus::Read) {
        Section = TProfileSection();
    }
    return File.Result();
}

} // namespace keymap
