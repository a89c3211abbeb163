#pragma once

// Where the Windows reader reads a file otherwise than the portable reader, on purpose or by
// the system's own rules: told wherever the file holds it, on every system, since a file
// travels.

#include "check/KeymapCheck.h"
#include "keymap/ProfileFile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace keymap::check {

// What the first bytes and the size of a file say of its encoding.
struct TFileForm {
    bool Utf8Mark = false; // starts with the UTF-8 byte-order mark
    bool Utf16 = false;    // starts with a UTF-16 byte-order mark
    bool OddSize = false;  // UTF-16 of an odd number of bytes
};

[[nodiscard]] TFileForm FileFormOf(const std::string& File);

// A file name of the arguments, which are UTF-8, as a path on every system (a std::string
// would be read in Windows' ANSI code page).
[[nodiscard]] std::filesystem::path PathOf(std::string_view File);

// Warns of the byte-order mark and of half a UTF-16 unit at the end, through Warn.
void WarnOfFileForm(const TFileForm& Form,
                    TFunctionRef<void(std::size_t Line, std::string Message)> Warn);

// Why the Windows reader reads an entry of Key and Value otherwise: text its comparison ignores
// or the conversion to its code page changes; empty when it reads the same.
[[nodiscard]] std::string EntryDifference(std::string_view Key, std::string_view Value,
                                          const TFileForm& Form);

} // namespace keymap::check
