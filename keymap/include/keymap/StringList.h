#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keymap {

// An unsorted list of strings whose look-ups ignore letter case. Lines of the form
// "name=value" can be found and set by name.
class TStringList {
public:
    TStringList();
    virtual ~TStringList();
    TStringList(const TStringList& Other);
    TStringList& operator=(const TStringList& Other);

    [[nodiscard]] std::size_t Count() const;
    [[nodiscard]] const std::string& operator[](std::size_t Index) const;
    // The strings, one after the other, valid until the list changes.
    [[nodiscard]] const std::string* begin() const;
    [[nodiscard]] const std::string* end() const;

    // Makes room for Count strings in all, so that adding up to that many moves none and
    // grows no index.
    void Reserve(std::size_t Count);
    void Add(std::string Text);
    void Delete(std::size_t Index);
    void Clear();

    // The first element equal to Text as a whole, ignoring case.
    [[nodiscard]] std::optional<std::size_t> IndexOf(std::string_view Text) const;

    // The first line whose text before its first "=" equals Name, ignoring case; lines without
    // "=" never match.
    [[nodiscard]] std::optional<std::size_t> IndexOfName(std::string_view Name) const;

    // With a non-empty Value, replaces the line of that name by Name=Value, or appends one;
    // with an empty Value, deletes the line of that name if there is one. Name and Value may
    // be views of this list's own strings.
    void SetValue(std::string_view Name, std::string_view Value);

protected:
    // A list of the strings Fixed, which no list owns (made when the program is built), until
    // it first changes.
    explicit TStringList(std::span<const std::string> Fixed);

    // The strings and their name index, defined in the library's own sources, which also
    // fill a list through it: made on first use, the fixed strings then the list's own.
    struct TImpl;
    [[nodiscard]] static TImpl& ImplOf(TStringList& List);

private:
    [[nodiscard]] std::span<const std::string> All() const;
    // The storage, with the fixed strings moved into it.
    TImpl& Changing();
    // The storage, without changing the strings.
    TImpl& Storage();

    std::span<const std::string> FFixed; // the strings while they are fixed
    std::unique_ptr<TImpl> FImpl;        // none until the list first holds or reserves strings
};

} // namespace keymap
