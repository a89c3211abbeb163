#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {

// An unsorted list of strings whose look-ups ignore letter case. Lines of the form
// "name=value" can be found and set by name.
class TStringList {
public:
    TStringList() = default;
    virtual ~TStringList() = default;
    TStringList(const TStringList&) = default;
    TStringList& operator=(const TStringList&) = default;

    [[nodiscard]] std::size_t Count() const { return FStrings.size(); }
    [[nodiscard]] const std::string& operator[](std::size_t Index) const { return FStrings[Index]; }
    [[nodiscard]] auto begin() const { return FStrings.begin(); }
    [[nodiscard]] auto end() const { return FStrings.end(); }

    // Makes room for Count strings in all, so that adding up to that many moves none and
    // grows no index.
    void Reserve(std::size_t Count) {
        FStrings.reserve(Count);
        FReservedLines = Count;
    }
    void Add(std::string Text);
    void Delete(std::size_t Index);
    void Clear();

    // The first element equal to Text as a whole, ignoring case.
    [[nodiscard]] std::optional<std::size_t> IndexOf(std::string_view Text) const;

    // The first line whose text before its first "=" equals Name, ignoring case; lines without
    // "=" never match.
    [[nodiscard]] std::optional<std::size_t> IndexOfName(std::string_view Name) const;

    // With a non-empty Value, replaces the line of that name by Name=Value, or appends one;
    // with an empty Value, deletes the line of that name if there is one.
    void SetValue(std::string_view Name, std::string_view Value);

private:
    // The key map fills its lists from a section read before, whose texts lie outside them.
    friend class TKeyStringList;
    // Add(std::string(Text)) for a Text without "=", which the name index never holds: the
    // string is made in its place.
    void AddListed(std::string_view Text);
    // SetValue(Name, Value) for a Name without "=", given platform::CaseHash(Name) cut to 32
    // bits; the line is written in its place, so neither Name nor Value may lie in this list's
    // strings.
    void SetListedValue(std::string_view Name, std::string_view Value, std::uint32_t Hash);
    // Starts fetching the index slot where a name of that hash is looked for, so that a
    // look-up soon after does not wait for memory.
    void PrefetchName(std::uint32_t Hash) const;

    // Trivial, so that a new index is cleared at once rather than slot by slot.
    struct TNameSlot {
        std::uint32_t Hash;
        std::uint32_t Line; // the line's index + 1; 0 for a free slot
    };
    void IndexName(std::size_t Index) const;
    // Room in the index for Count named lines, each slot moved at most once.
    void ReserveNames(std::size_t Count) const;
    // The slot of the first line of that name, or the free slot where it would go: one probe
    // serves the look-up and the insertion. The index must have a free slot.
    [[nodiscard]] TNameSlot& NameSlot(std::string_view Name, std::uint32_t Hash) const;
    // The line of that name, or NoLine.
    [[nodiscard]] std::size_t FindName(std::string_view Name, std::size_t Hash) const;
    static constexpr std::size_t NoLine = static_cast<std::size_t>(-1);
    void ValidateNameIndex() const;

    std::vector<std::string> FStrings;
    // Finds lines by name without a scan per look-up: open addressing over the first line of
    // each name, by a hash that folds letter case, at most half full. Rebuilt after a
    // deletion.
    mutable std::vector<TNameSlot> FNameSlots;
    mutable std::size_t FNamedLines = 0;
    std::size_t FReservedLines = 0; // the index is first made for as many named lines
    mutable bool FNameIndexValid = true;
};

} // namespace keymap
