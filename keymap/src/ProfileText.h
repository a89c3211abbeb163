#pragma once

#include "keymap/ProfileFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace keymap {

// The text of an INI file, read by the rules of the Windows profile reader so that a file
// means the same on every system: lines end at LF, CR LF or CR; lines are trimmed; ";" starts
// a comment line; "[name]" starts a section and only the first section of a name counts; an
// entry is "name=value" split at the first "="; names compare ignoring case. The file is
// scanned once for its section headers; a section's entries are parsed when first asked for.
class TProfileText {
public:
    explicit TProfileText(std::string Bytes);

    // Calls Visit(const TProfileLine&) for every line of the text, in order.
    template <class TVisit> void ScanLines(TVisit&& Visit) const;

    // The profile reader's contract; see TIniFile::ReadProfileString.
    std::uint32_t ReadProfileString(std::string_view Section, std::optional<std::string_view> Key,
                                    std::string_view Default, std::span<char> Buffer);

private:
    struct TEntry {
        std::string_view Name;
        std::string_view Value;
    };
    struct TSection {
        std::size_t BodyBegin = 0;
        std::size_t BodyEnd = 0;
        bool Parsed = false;
        std::vector<TEntry> Entries;
        std::unordered_map<std::string, std::size_t> FirstEntry;
    };

    using TLineVisitor = void (*)(void* Context, const TProfileLine& Line);
    void ScanLines(TLineVisitor Visit, void* Context) const;
    TSection* FindSection(std::string_view Name);
    static std::uint32_t ListNames(const TSection& Section, std::span<char> Buffer);

    std::string FText;
    std::unordered_map<std::string, TSection> FSections;
};

template <class TVisit> void TProfileText::ScanLines(TVisit&& Visit) const {
    ScanLines(
        [](void* Context, const TProfileLine& Line) {
            (*static_cast<std::remove_reference_t<TVisit>*>(Context))(Line);
        },
        &Visit);
}

} // namespace keymap
