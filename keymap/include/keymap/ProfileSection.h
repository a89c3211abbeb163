#pragma once

// One section of an INI file as the key map's reader keeps it: for tools that report on a file
// and must agree with what the key map reads, from one reading of the file.
//
//     TProfileSection Section;
//     ReadProfileSection("keyboard.ini", "KeyboardMap", Section, [](const TProfileLine&) {});
//     TKeyStringList Map;
//     Map.LoadSection(Section);

#include "keymap/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keymap {

// The first section of a name in a file, by the reader's rules, as far as the key map reads it:
// the names a name list through KeyNamesBufferSize bytes holds, and the entries that look-ups
// of those names answer from, however long the section is. Movable; its views stay valid as
// long as it lives.
class TProfileSection {
public:
    struct TEntry {
        std::size_t Line = 0;   // from 1
        std::string_view Name;  // trimmed
        std::string_view Value; // trimmed, quotes kept; a value of more than ValueBufferSize + 1
                                // bytes as its first ValueBufferSize bytes and its last one
    };

    TProfileSection();
    ~TProfileSection();
    TProfileSection(TProfileSection&&) noexcept;
    TProfileSection& operator=(TProfileSection&&) noexcept;

    // Whether the file held a section of the name asked for.
    [[nodiscard]] bool Found() const;
    // The entries look-ups answer from, in file order: the first "name=value" line of each name
    // the list holds, of the name it cuts short, and of the empty name. Later lines of those
    // names, and the lines of names past the list, are not kept: a tool that reports on every
    // line takes them from ReadProfileSection's visitor.
    [[nodiscard]] std::span<const TEntry> Entries() const;

    // What the profile reader answers for this section. With a Key: that entry's value (the
    // first of its name, quotes removed), or Default less its trailing spaces, cut to
    // Buffer.size() - 1 characters and ended by a NUL; returns the characters copied. Without:
    // the non-empty names, each ended by a NUL, plus a final NUL; returns their length without
    // the final NUL, or Buffer.size() - 2 when they are cut to fit. As kept: a Key that is none
    // of the kept names answers Default, and a list through more than KeyNamesBufferSize
    // bytes ends where that one does; a value is kept as far as a buffer of ValueBufferSize
    // bytes holds it (see TEntry), so a bigger buffer answers no more of it.
    std::uint32_t ReadProfileString(std::optional<std::string_view> Key, std::string_view Default,
                                    std::span<char> Buffer) const;

    using TListedNameVisitor = TFunctionRef<void(std::string_view Name, std::string_view Value)>;
    // Calls Visit(Name, Value) for each name that a name list through a buffer of BufferSize
    // bytes holds, in order (the last one cut short when the list is), with the whole value
    // that a look-up of that name answers.
    void ForEachListedName(std::size_t BufferSize, TListedNameVisitor Visit) const;

protected:
    // The reader's own storage, which it fills; defined in the library's own sources.
    struct TImpl;
    [[nodiscard]] static std::unique_ptr<TImpl>& ImplOf(TProfileSection& Section) {
        return Section.FImpl;
    }
    [[nodiscard]] static const TImpl* ImplOf(const TProfileSection& Section) {
        return Section.FImpl.get();
    }

private:
    std::unique_ptr<TImpl> FImpl;
};

// Reads FileName once, in blocks, and keeps in Section only the first section named
// SectionName (letter case aside). Visit, when given, sees every header line of the file and
// every line of that section, numbered among all lines; the views of a line are valid during
// its call only. A file that does not read leaves Section empty and not found.
TProfileFileResult ReadProfileSection(const std::string& FileName, std::string_view SectionName,
                                      TProfileSection& Section,
                                      TProfileLineVisitor Visit = nullptr);

// The same from Stream, such as standard input, read from where it stands to its end. A
// stream that fails to read is Unreadable, with the system's reason.
TProfileFileResult ReadProfileSection(std::FILE* Stream, std::string_view SectionName,
                                      TProfileSection& Section,
                                      TProfileLineVisitor Visit = nullptr);

} // namespace keymap
