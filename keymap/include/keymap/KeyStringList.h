#pragma once

#include "ProfileSection.h"
#include "ShortCut.h"
#include "StringList.h"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace keymap {

// The reader's buffers as the key map sizes them: a section's key names are read through one
// buffer of KeyNamesBufferSize bytes (names past it are not seen), and a value through one of
// ValueBufferSize bytes, so at most MaxValueLength characters of it.
inline constexpr std::size_t KeyNamesBufferSize = 16384;
inline constexpr std::size_t ValueBufferSize = 2048;
inline constexpr std::size_t MaxValueLength = ValueBufferSize - 1;

// The error the keyboard map raises; what() carries the message for the user.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an entry's value means to the key map: when it contains "VK_" (exactly, in capitals) it
// must be one of KeyNames as a whole, ignoring case, and answers that name's code without
// modifiers; any other value is shortcut text (ShortCutFromText). 0 when it names no key.
[[nodiscard]] TShortCut ShortCutOfValue(std::string_view Value);

// Whether TKeyStringList::IniFileAndSectionName reads through the system's own INI reader (on
// Windows) rather than the portable reader that ReadProfileSection and LoadSection use: where
// it does, the two may answer differently for the same file.
[[nodiscard]] bool ReadsThroughSystemReader();

// Answers which shortcut one section of an INI file gives an action. Its own elements are the
// virtual-key names (KeyNames), in table order.
//
//     TKeyStringList Map;
//     Map.IniFileAndSectionName("keyboard.ini", "KeyboardMap");
//     TShortCut Up = Map.ShortCutOf("MoveUp");
class TKeyStringList : public TStringList {
public:
    TKeyStringList();
    ~TKeyStringList() override;
    TKeyStringList(const TKeyStringList& Other);
    TKeyStringList& operator=(const TKeyStringList& Other);

    // Loads the named section of the named file. A missing file or section is no error: the
    // map is then loaded and empty. A further call replaces the key names and sets the new
    // section's values over the earlier ones.
    void IniFileAndSectionName(std::string_view FileName, std::string_view SectionName);

    // Loads a section read before (ReadProfileSection) as IniFileAndSectionName loads one
    // through the portable reader: the same names, values and merging, without reading the
    // file again. A section not found loads empty.
    void LoadSection(const TProfileSection& Section);

    // The shortcut the loaded section gives ActionName (matched ignoring case): a value that
    // contains "VK_" must be a virtual-key name, any other value is shortcut text; 0 when the
    // entry is missing, empty or names no key. Throws Exception before a section was loaded.
    [[nodiscard]] TShortCut ShortCutOf(std::string_view ActionName) const;

    [[nodiscard]] bool Loaded() const { return FLoaded; }
    // The key names of the last section loaded, in file order. The look-ups never consult
    // them: they answer from SectionValues. Both lists may be made at the first call, so a
    // map is for one thread at a time, its const calls included.
    [[nodiscard]] const TStringList& SectionKeys() const;
    [[nodiscard]] const TStringList& SectionValues() const;

    // The value the loaded section gives ActionName, as the reader returned it; empty for
    // none. Throws Exception before a section was loaded.
    [[nodiscard]] std::string_view ValueOf(std::string_view ActionName) const;

private:
    // Fills the lists from FPending, if it holds a section.
    void MakeLists() const;
    // Fills the lists as a load of Section does: the keys afresh, each value over the lines.
    void FillLists(const TProfileSection& Section) const;

    bool FLoaded = false;
    // Made from FPending when first read: a map is mostly asked for a few actions only.
    mutable TStringList FSectionKeys;
    mutable TStringList FSectionValues;
    // A section loaded by IniFileAndSectionName into empty lists, kept until they are read: a
    // look-up answers from it what the lists made from it would.
    mutable TProfileSection FPending;
};

} // namespace keymap
