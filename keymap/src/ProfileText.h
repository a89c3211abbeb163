#pragma once

#include "ProfileReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keymap {

// The text of an INI file in memory, read by the portable reader's rules (see ReadProfile),
// as the file reader reads a file: in blocks of BlockSize bytes, keeping only the section a
// request names.
class TProfileText {
public:
    explicit TProfileText(std::string Bytes, std::size_t BlockSize = ProfileBlockSize)
        : FBytes(std::move(Bytes)), FBlockSize(BlockSize) {}

    // Calls Visit for every line of the text, in order.
    void ScanLines(TProfileLineVisitor Visit) const;

    // The profile reader's contract; see TIniFile::ReadProfileString.
    std::uint32_t ReadProfileString(std::string_view Section, std::optional<std::string_view> Key,
                                    std::string_view Default, std::span<char> Buffer);

private:
    std::string FBytes;
    std::size_t FBlockSize;
    std::optional<std::string> FSectionName; // of FSection
    TProfileSection FSection;
};

} // namespace keymap
