#include "keymap/ProfileSection.h"

#include "Platform.h"
#include "ProfileReader.h"
#include "RegularFile.h"

#include <algorithm>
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
    struct TStored {
        std::size_t Line;
        std::size_t Name; // offsets into Text
        std::size_t NameSize;
        std::size_t Value;
        std::size_t ValueSize;
    };
    std::string Text; // every name and value, one after another
    std::vector<TStored> Stored;
    std::vector<TEntry> Entries;
    std::vector<std::size_t> Hashes;
    std::vector<std::size_t> First; // per entry, the first entry of its name
    // Open addressing over the first entry of each name: entry index + 1, 0 for free.
    std::vector<std::size_t> Slots;

    // The first entry named Name (case aside) with the given hash, or none.
    [[nodiscard]] std::optional<std::size_t> Find(std::string_view Name, std::size_t Hash) const {
        if (Slots.empty()) {
            return std::nullopt;
        }
        const std::size_t Mask = Slots.size() - 1;
        for (std::size_t Slot = Hash & Mask; Slots[Slot] != 0; Slot = (Slot + 1) & Mask) {
            const std::size_t Index = Slots[Slot] - 1;
            if (Hashes[Index] == Hash && platform::SameText(Entries[Index].Name, Name)) {
                return Index;
            }
        }
        return std::nullopt;
    }

    void Index() {
        std::size_t Size = 16;
        while (Size < Entries.size() * 2) {
            Size *= 2;
        }
        Slots.assign(Size, 0);
        Hashes.resize(Entries.size());
        First.resize(Entries.size());
        const std::size_t Mask = Size - 1;
        for (std::size_t I = 0; I < Entries.size(); ++I) {
            // Each name is folded once, here.
            const std::size_t Hash = Hashes[I] = platform::CaseHash(Entries[I].Name);
            std::size_t Slot = Hash & Mask;
            First[I] = I;
            for (; Slots[Slot] != 0; Slot = (Slot + 1) & Mask) {
                const std::size_t Other = Slots[Slot] - 1;
                if (Hashes[Other] == Hash &&
                    platform::SameText(Entries[Other].Name, Entries[I].Name)) {
                    First[I] = Other;
                    break;
                }
            }
            if (Slots[Slot] == 0) {
                Slots[Slot] = I + 1;
            }
        }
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
        const auto Found = Find(Name, platform::CaseHash(Name));
        if (!Found) {
            return std::nullopt;
        }
        return UnquoteProfileValue(Entries[*Found].Value);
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
    if (!FImpl || BufferSize < 2) {
        return;
    }
    bool Cut = false;
    FImpl->ListNames(BufferSize, Cut, [&](std::size_t I, std::size_t Count) {
        const std::string_view Name = FImpl->Entries[I].Name;
        if (Count == Name.size()) {
            Visit(Context, Name, UnquoteProfileValue(FImpl->Entries[FImpl->First[I]].Value));
        } else {
            // A name cut short is a name of its own, which another entry may have.
            const std::string_view Cut = Name.substr(0, Count);
            Visit(Context, Cut, FImpl->ValueOf(Cut).value_or(std::string_view()));
        }
    });
}

void TProfileSectionFill::Begin(TProfileSection& Section) {
    Section.FImpl = std::make_unique<TProfileSection::TImpl>();
}

void TProfileSectionFill::Add(TProfileSection& Section, std::size_t Line, std::string_view Name,
                              std::string_view Value) {
    TProfileSection::TImpl& Impl = *Section.FImpl;
    const std::size_t At = Impl.Text.size();
    Impl.Text.append(Name).append(Value);
    Impl.Stored.push_back({Line, At, Name.size(), At + Name.size(), Value.size()});
}

void TProfileSectionFill::Finish(TProfileSection& Section) {
    if (!Section.FImpl) {
        return;
    }
    TProfileSection::TImpl& Impl = *Section.FImpl;
    // The text stays as it is from here on, so views into it stay valid.
    Impl.Entries.reserve(Impl.Stored.size());
    const std::string_view Text = Impl.Text;
    for (const auto& Stored : Impl.Stored) {
        Impl.Entries.push_back({Stored.Line, Text.substr(Stored.Name, Stored.NameSize),
                                Text.substr(Stored.Value, Stored.ValueSize)});
    }
    Impl.Stored = {};
    Impl.Index();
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
