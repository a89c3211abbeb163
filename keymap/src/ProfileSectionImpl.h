#pragma once

// A section's storage, as the reader fills it and the key map reads it back. It keeps what a
// name list through KeyNamesBufferSize bytes holds and what look-ups of those names answer,
// however long the section: its memory follows the key map's, not the file's.

#include "NameIndex.h"
#include "keymap/KeyStringList.h"
#include "keymap/ProfileSection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {

struct TProfileSection::TImpl {
    // The bytes of the lists the section keeps: names and NULs, without the final NUL.
    static constexpr std::size_t ListLimit = KeyNamesBufferSize - 2;
    // Until the list is full, each entry but the empty name's is listed, a name and its NUL at
    // least two bytes of it; one more entry may be listed cut short.
    static constexpr std::size_t MostEntries = ListLimit / 2 + 2;
    static constexpr std::size_t FirstRoom = 256;
    static constexpr std::size_t BlockRoom = 16 * 1024;

    // The most bytes of text the section's file holds, decoded, so that a small file's section
    // asks for little memory: the first room for entries, names and texts is no more than
    // that needs.
    explicit TImpl(std::size_t TextBound = SIZE_MAX) : TextBound(TextBound) {}
    TImpl(const TImpl&) = delete; // the views point into it
    TImpl& operator=(const TImpl&) = delete;
    std::size_t TextBound;

    // The first bytes of the names' list and of the kept texts lie in the section itself, which
    // holds all of them for a small map.
    static constexpr std::size_t SmallRoom = 128;
    char SmallList[SmallRoom];
    char SmallBlock[SmallRoom];

    // The names and values, in blocks that never move, so that the views stay valid while the
    // section grows: SmallBlock, then those of Blocks.
    std::vector<std::unique_ptr<char[]>> Blocks;
    char* Free = SmallBlock;
    std::size_t FreeSize = SmallRoom;

    // The first entry of each name kept, in file order: those a look-up answers from.
    std::vector<TEntry> Entries;
    std::vector<std::uint32_t> Hidden; // the entries a line without "=" came before, in order
    // Over Entries, once the list is full or the section ends with more than SmallEntries; a
    // smaller section is looked through entry by entry, and never hashes a name.
    TNameIndex Names;
    static constexpr std::size_t SmallEntries = 8;
    std::size_t EmptyEntry = SIZE_MAX; // until then, the empty name's entry
    bool Indexed = false;
    bool EmptyKept = false; // an entry of the empty name

    // The names the list holds, in file order, repeated names included; the last one may be
    // cut short, and is kept so.
    // Their bytes lie one after the other in ListText, which the entries' names share.
    struct TListed {
        std::uint16_t At = 0;       // in ListText
        std::uint16_t Size = 0;     // ListLimit fits
        std::uint32_t First = 0;    // the entry a look-up of the name answers from, or NoEntry
        TNameIndex::THash Hash = 0; // by Names, once indexed
    };
    static_assert(ListLimit <= UINT16_MAX);
    static constexpr std::uint32_t NoEntry = UINT32_MAX;
    std::vector<TListed> Listed;
    char* ListText = SmallList; // or ListBuffer's, once the names outgrow SmallList
    std::unique_ptr<char[]> ListBuffer;
    std::size_t ListRoom = SmallRoom; // of ListText: ListLimit, or less for a small file
    [[nodiscard]] std::string_view NameOf(const TListed& Name) const {
        return {ListText + Name.At, Name.Size};
    }
    std::size_t ListBytes = 0; // as ListNames counts them through ListLimit
    bool ListFull = false;

    // The lines without "=" whose names no entry has yet but a kept one still may, up to
    // WithoutValueLimit bytes of names; past that, the reader looks again (SecondLook).
    struct TWithoutValue {
        std::string Name;
        std::size_t Line = 0; // the first of the name
    };
    std::vector<TWithoutValue> WithoutValue;
    TNameIndex WithoutValueNames;
    std::size_t WithoutValueBytes = 0;
    static constexpr std::size_t WithoutValueLimit = 1 << 20;
    bool SecondLook = false;

    void Add(std::size_t Line, std::string_view Name, std::string_view Value);
    // A line without "=": no entry, and not listed, but a look-up of its text as a name answers
    // the default, and so does one of a later entry of that name.
    void AddWithoutValue(std::size_t Line, std::string_view Name);
    // From a second reading of the section, when the first kept too few lines without "=":
    // such a line of Name at Line.
    void SeeWithoutValue(std::size_t Line, std::string_view Name);
    void End();

    // The first entry named Name, or TNameIndex::NoItem: Hash is Names.HashOf(Name), which only
    // an indexed section needs.
    [[nodiscard]] std::size_t Find(std::string_view Name, TNameIndex::THash Hash) const;
    [[nodiscard]] std::size_t Find(std::string_view Name) const;
    // What a look-up of Name answers, quotes removed; none for a name the section lacks.
    [[nodiscard]] std::optional<std::string_view> ValueOf(std::string_view Name) const;
    // The value a look-up answers from entry Index: none for a hidden one.
    [[nodiscard]] std::optional<std::string_view> ValueAt(std::size_t Index) const;

    using THashedNameVisitor =
        TFunctionRef<void(std::string_view Name, std::string_view Value, TNameIndex::THash Hash,
                          TNameIndex::THash AheadHash)>;
    // ForEachListedName, which also hands over each name's hash by Names: a name is folded once
    // for the section and its key map. AheadHash is that of a name a few entries later, for the
    // visitor to fetch its slot early.
    void ForEachListedName(std::size_t BufferSize, THashedNameVisitor Visit) const;

    // Calls Take(Listed, Count) for each name a list through a buffer of BufferSize holds,
    // Count less than the name's size for one cut short; answers the list's length, and
    // whether it was cut.
    template <class TTake>
    std::uint32_t ListNames(std::size_t BufferSize, bool& Cut, TTake&& Take) const;

private:
    // A copy of Text in the blocks.
    std::string_view Keep(std::string_view Text);
    // Copies of First and Second, one after the other, with one bump of the free space.
    std::string_view Keep2(std::string_view First, std::string_view Second);
    // Name is kept already where Kept says so.
    std::uint32_t PushEntry(std::size_t Line, std::string_view Name, std::string_view Value,
                            bool Kept = false);
    // A copy of Name in ListText, at the list's end.
    TListed ListName(std::string_view Name, std::uint32_t First);
    // Keeps the first entry of each name alone, in order, and points each listing at it.
    // FirstOf(I, Kept) answers the kept entry (of the first Kept) of entry I's name, or Kept
    // where entry I is the first of it.
    template <class TFirstOf> void KeepFirsts(TFirstOf&& FirstOf);
    // Makes the index once for the entries so far, keeping the first of each name alone.
    void IndexAll();
    void AddPastTheList(std::size_t Line, std::string_view Name, std::string_view Value);
    // Whether a kept name may still be Name: the list has room for it, or it is the name the
    // list cut short and no entry answers yet, or it is empty.
    [[nodiscard]] bool MayBeKept(std::string_view Name) const;
    // The listing of Entry, which is not the empty name's, while each entry but that one is
    // listed in order (until the index is made).
    [[nodiscard]] TListed& ListingOf(std::size_t Entry) {
        return Listed[Entry > EmptyEntry ? Entry - 1 : Entry];
    }
    [[nodiscard]] auto NameOfEntry() const {
        return [this](std::size_t Entry) { return Entries[Entry].Name; };
    }
    [[nodiscard]] auto NameOfWithoutValue() const {
        return [this](std::size_t Line) { return std::string_view(WithoutValue[Line].Name); };
    }
};

// How the library reaches a section's storage.
struct TProfileSectionAccess : TProfileSection {
    using TProfileSection::ImplOf;
    using TProfileSection::TImpl;
};

} // namespace keymap
