#pragma once

// The one way the library opens a file: regular files only, never an open or a read that
// could block, and never past the size the file had when opened, so that a file that grows
// while it is read, or one whose reads never end (a procfs file, of size 0), ends where it
// stood. One source per platform under platform/.

#include "ProfileReader.h"
#include "keymap/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keymap {

class TRegularFile final : public TByteSource {
public:
    // Opens FileName for reading; Result() tells whether that worked.
    explicit TRegularFile(std::string_view FileName);
    ~TRegularFile() override;
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    [[nodiscard]] const TProfileFileResult& Result() const { return FResult; }

    // Reads up to Size bytes into Buffer and returns how many; 0 at the end of the file (or of
    // its size when opened), and on an error, which Result() then reports.
    std::size_t Read(char* Buffer, std::size_t Size) override;
    bool Rewind() override;
    [[nodiscard]] std::size_t SizeBound() const override;

private:
    TProfileFileResult FResult;
    std::intptr_t FHandle = -1;
    std::uint64_t FSize = 0; // when opened
    std::uint64_t FLeft = 0; // of FSize, to read
};

// ReadProfileSection for a name in any string.
TProfileFileResult ReadFileSection(std::string_view FileName, std::string_view SectionName,
                                   TProfileSection& Section, TProfileLineVisitor Visit = nullptr);

} // namespace keymap
