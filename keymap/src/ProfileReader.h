#pragma once

// The portable profile reader: a file streamed in fixed-size blocks, decoded and split into
// lines in one pass, of which only the lines a read needs are kept.

#include "keymap/KeyStringList.h"
#include "keymap/ProfileFile.h"
#include "keymap/ProfileSection.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keymap {

inline constexpr std::size_t ProfileBlockSize = 64 * 1024;

// Where the reader takes its bytes from.
class TByteSource {
public:
    virtual ~TByteSource() = default;
    // Reads up to Size bytes into Buffer and returns how many; 0 at the end.
    virtual std::size_t Read(char* Buffer, std::size_t Size) = 0;
    // Starts again from the first byte; false where the bytes cannot be read again.
    virtual bool Rewind() { return false; }
    // The most bytes Read hands out in all, so that a small file's read asks for little
    // memory; SIZE_MAX where that is not known.
    [[nodiscard]] virtual std::size_t SizeBound() const { return SIZE_MAX; }
};

// Bytes in memory, handed out at most MaxRead at a time, so that tests reach every block
// boundary.
class TMemorySource final : public TByteSource {
public:
    explicit TMemorySource(std::string_view Bytes, std::size_t MaxRead = ProfileBlockSize)
        : FAll(Bytes), FBytes(Bytes), FMaxRead(MaxRead) {}
    std::size_t Read(char* Buffer, std::size_t Size) override;
    bool Rewind() override {
        FBytes = FAll;
        return true;
    }
    [[nodiscard]] std::size_t SizeBound() const override { return FAll.size(); }

private:
    std::string_view FAll;
    std::string_view FBytes;
    std::size_t FMaxRead;
};

struct TProfileRead {
    // The section to keep into Section; none keeps none.
    std::optional<std::string_view> SectionName;
    TProfileSection* Section = nullptr;
    // Sees the lines; with VisitAll every line, otherwise the header lines and the kept
    // section's lines.
    TProfileLineVisitor Visit;
    bool VisitAll = false;
    std::size_t BlockSize = ProfileBlockSize;
    // A line longer than LongLineSize is kept only as far as the key map reads it: a name or a
    // header's name to NameKeepSize bytes, a value to ValueKeepSize bytes and its last one (see
    // TProfileSection). For reads whose visitor, if any, needs no more.
    bool CutLongLines = false;
};

inline constexpr std::size_t LongLineSize = 64 * 1024;
// Longer than any name the key map's list holds whole, so that a cut name is still no kept one.
inline constexpr std::size_t NameKeepSize = KeyNamesBufferSize;
// As much of a value as a look-up through the key map's buffer answers, a quote included.
inline constexpr std::size_t ValueKeepSize = ValueBufferSize;

// Reads Source by the reader's rules (LF, CR LF and CR end lines; lines are trimmed; a NUL
// ends a name or a value, not its line; a byte-order mark names the encoding), once, as Read asks.
// Without a visitor it stops at the end of the kept section. Answers the encoding it read.
TProfileEncoding ReadProfile(TByteSource& Source, const TProfileRead& Read);

} // namespace keymap
