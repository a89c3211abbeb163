#pragma once

// Where the Windows reader reads a file otherwise than the portable reader, on purpose or by
// the system's own rules: told wherever the file holds it, on every system, since a file
// travels.

#include "check/KeymapCheck.h"

#include <string>

namespace keymap::check {

// What the first bytes and the size of a file say of its encoding.
struct TFileForm {
    bool Utf8Mark = false; // starts with the UTF-8 byte-order mark
    bool Utf16 = false;    // starts with a UTF-16 byte-order mark
    bool OddSize = false;  // UTF-16 of an odd number of bytes
};

[[nodiscard]] TFileForm FileFormOf(const std::string& File);

// Warns of the byte-order mark, of half a UTF-16 unit at the end, and of each row whose name or
// value holds text the Windows comparison ignores or the conversion to its code page changes.
void WarnReaderDifferences(TReport& Report, const TFileForm& Form);

} // namespace keymap::check
