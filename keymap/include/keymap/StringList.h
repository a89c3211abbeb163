#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
    void IndexName(std::size_t Index) const;

    std::vector<std::string> FStrings;
    // Finds lines by name without a scan per look-up; rebuilt after a deletion.
    mutable std::unordered_map<std::string, std::size_t> FNameIndex;
    mutable bool FNameIndexValid = true;
};

} // namespace keymap
