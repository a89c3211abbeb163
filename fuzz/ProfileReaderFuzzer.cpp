// The portable reader over arbitrary file bytes: every section's names are listed and looked
// up, through buffers of many sizes, and every answer must keep the reader's contract. The
// same bytes read in small blocks must give the same lines and the same answers as in one.

#include "ProfileText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Require(bool Condition) {
    if (!Condition) {
        std::abort();
    }
}

// A name list keeps the contract: the count is within the buffer, and the list ends in two
// NULs (its last name's and the final one), or was cut and ends in two NULs at the end.
std::vector<std::string> CheckedNames(const std::vector<char>& Buffer, std::uint32_t Count) {
    const std::size_t Size = Buffer.size();
    Require(Count < Size);
    Require(Buffer[Count] == '\0');
    const bool Cut = Count == Size - 2 && Buffer[Size - 1] == '\0';
    Require(Count == 0 || Buffer[Count - 1] == '\0' || Cut);
    std::vector<std::string> Names;
    for (std::size_t Pos = 0; Pos < Count && Buffer[Pos] != '\0';) {
        const std::size_t Length = std::strlen(Buffer.data() + Pos);
        Names.emplace_back(Buffer.data() + Pos, Length);
        Pos += Length + 1;
    }
    return Names;
}

// Every line as ScanLines reports it.
std::string Lines(const keymap::TProfileText& Text) {
    std::string Out;
    Text.ScanLines([&](const keymap::TProfileLine& Line) {
        Out += std::to_string(Line.Number) + ' ' + std::to_string(static_cast<int>(Line.Kind)) +
               ' ' + std::string(Line.Name) + '\0' + std::string(Line.Value) + '\n';
    });
    return Out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) {
        return 0;
    }
    // The first byte picks the buffer size, from 2 up, so that cut lists are reached; the
    // second a small block size, so that lines, marks and surrogate pairs fall across blocks.
    const std::size_t BufferSize = 2 + Data[0] % 64 * (Data[0] >= 128 ? 256 : 1);
    const std::size_t BlockSize = 1 + Data[1] % 16;
    const std::string Bytes(reinterpret_cast<const char*>(Data) + 2, Size - 2);
    keymap::TProfileText Text(Bytes);
    keymap::TProfileText Blocks(Bytes, BlockSize);
    Require(Lines(Text) == Lines(Blocks));

    std::vector<std::string> Sections;
    Text.ScanLines([&](const keymap::TProfileLine& Line) {
        if (Line.Kind == keymap::TProfileLine::TKind::Header && Sections.size() < 16) {
            Sections.emplace_back(Line.Name);
        }
    });
    std::vector<char> Buffer(BufferSize);
    std::vector<char> Other(BufferSize);
    for (const std::string& Section : Sections) {
        const std::uint32_t Count = Text.ReadProfileString(Section, std::nullopt, "", Buffer);
        Require(Blocks.ReadProfileString(Section, std::nullopt, "", Other) == Count);
        Require(std::equal(Buffer.begin(), Buffer.begin() + Count + 1, Other.begin()));
        for (const std::string& Key : CheckedNames(Buffer, Count)) {
            const std::uint32_t Length = Text.ReadProfileString(Section, Key, "d", Buffer);
            Require(Length < Buffer.size());
            Require(Buffer[Length] == '\0');
            Require(std::strlen(Buffer.data()) == Length);
            Require(Blocks.ReadProfileString(Section, Key, "d", Other) == Length);
            Require(std::equal(Buffer.begin(), Buffer.begin() + Length, Other.begin()));
        }
    }
    return 0;
}
