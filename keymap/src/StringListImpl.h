#pragma once

// A string list's storage, and the fast paths by which the key map fills its lists from a
// section read before: the section has folded and hashed every name already.

#include "Bits.h"
#include "NameIndex.h"
#include "keymap/StringList.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {

struct TStringList::TImpl {
    std::vector<std::string> Strings;
    // The first line of each name. Rebuilt, when next needed, after a deletion.
    TNameIndex Names;
    bool NamesValid = true;
    std::size_t ReservedLines = 0; // the index is made for as many named lines at least

    // The text of Line before its first "=", or all of it for a line without "=".
    [[nodiscard]] static std::string_view LineName(std::string_view Line) {
        return Line.substr(0, FindEquals(Line));
    }

    // Strings.push_back(std::string(Text)) for a Text without "=", which the index never
    // holds: the string is made in its place. For the key map's lists of a section, which
    // hold no fixed strings.
    void AddListed(std::string_view Text) { Strings.emplace_back(Text); }

    // SetValue(Name, Value), given Names.HashOf(Name).
    void SetValue(std::string_view Name, std::string_view Value, TNameIndex::THash Hash);

    void Add(std::string Text);
    void Delete(std::size_t Index);
    // The line of that name, or TNameIndex::NoItem.
    [[nodiscard]] std::size_t FindName(std::string_view Name, TNameIndex::THash Hash);

private:
    void ValidateNames();
    void IndexName(std::size_t Index);
    // Room in the index for one more name.
    void ReserveName() { Names.Reserve(std::max(Names.Count() + 1, ReservedLines)); }
    [[nodiscard]] auto NameOf() const {
        return [this](std::size_t Line) { return LineName(Strings[Line]); };
    }
};

} // namespace keymap
