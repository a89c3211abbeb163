#pragma once

// A section's storage, as the reader fills it and the key map reads it back.

#include "NameIndex.h"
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
    // The names and values, in blocks that never move, so that the entries' views stay valid
    // while the section grows.
    std::vector<std::unique_ptr<char[]>> Blocks;
    char* Free = nullptr;
    std::size_t FreeSize = 0;
    std::vector<TEntry> Entries;
    struct TNameOf {
        std::uint32_t First = 0; // the first entry of the same name
        TNameIndex::THash Hash = 0;
    };
    std::vector<TNameOf> NameOf; // per entry
    TNameIndex Names;            // the first entry of each name, once the section ends
    // The lines without "=", each with the count of entries before it: a look-up of its text
    // answers the default, and so does one of any later entry of that name.
    struct TWithoutValue {
        std::string Name;
        std::size_t Before = 0;
    };
    std::vector<TWithoutValue> WithoutValue;
    // The first entries of a name that such a line comes before, in order; mostly none.
    std::vector<std::uint32_t> Hidden;

    // Keeps a copy of the entry. Until the section ends, each entry counts as the first of its
    // name, and no look-up answers.
    void Add(std::size_t Line, std::string_view Name, std::string_view Value);
    // A line without "=": no entry, and not listed, but a look-up of its text as a name answers
    // the default, and so does one of a later entry of that name.
    void AddWithoutValue(std::string_view Name);
    // Indexes the names added.
    void End();

    // The first entry named Name, or TNameIndex::NoItem.
    [[nodiscard]] std::size_t Find(std::string_view Name, TNameIndex::THash Hash) const;
    // What a look-up of Name answers, quotes removed; none for a name the section lacks.
    [[nodiscard]] std::optional<std::string_view> ValueOf(std::string_view Name) const;
    // The value a look-up answers from entry Index, the first of its name: none for a hidden
    // one.
    [[nodiscard]] std::optional<std::string_view> ValueAt(std::size_t Index) const;

    using THashedNameVisitor =
        TFunctionRef<void(std::string_view Name, std::string_view Value, TNameIndex::THash Hash,
                          TNameIndex::THash AheadHash)>;
    // ForEachListedName, which also hands over each name's hash by Names: a name is folded once
    // for the section and its key map. AheadHash is that of a name a few entries later, for the
    // visitor to fetch its slot early.
    void ForEachListedName(std::size_t BufferSize, THashedNameVisitor Visit) const;

    // Calls Take(Entry, Count) for each name a list through a buffer of BufferSize holds, Count
    // less than the name's size for one cut short; answers the list's length, and whether it
    // was cut.
    template <class TTake>
    std::uint32_t ListNames(std::size_t BufferSize, bool& Cut, TTake&& Take) const;

private:
    // Copies Name and Value into the blocks, one after the other, with one bump of the free
    // space.
    void Keep(std::string_view& Name, std::string_view& Value);
    [[nodiscard]] auto NameOfEntry() const {
        return [this](std::size_t Entry) { return Entries[Entry].Name; };
    }
};

// How the library reaches a section's storage.
struct TProfileSectionAccess : TProfileSection {
    using TProfileSection::ImplOf;
    using TProfileSection::TImpl;
};

} // namespace keymap
