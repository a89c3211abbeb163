// The portable reader over arbitrary file bytes: every section's names are listed and looked
// up, through buffers of many sizes, and every answer must keep the reader's contract.

#include "ProfileText.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    // The first byte picks the buffer size, from 2 up, so that cut lists are reached.
    const std::size_t BufferSize = 2 + Data[0] % 64 * (Data[0] >= 128 ? 256 : 1);
    keymap::TProfileText Text(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));

    std::vector<std::string> Sections;
    Text.ScanLines([&](const keymap::TProfileLine& Line) {
        if (Line.Kind == keymap::TProfileLine::TKind::Header && Sections.size() < 16) {
            Sections.emplace_back(Line.Name);
        }
    });
    std::vector<char> Buffer(BufferSize);
    for (const std::string& Section : Sections) {
        const std::uint32_t Count = Text.ReadProfileString(Section, std::nullopt, "", Buffer);
        for (const std::string& Key : CheckedNames(Buffer, Count)) {
            const std::uint32_t Length = Text.ReadProfileString(Section, Key, "d", Buffer);
            Require(Length < Buffer.size());
            Require(Buffer[Length] == '\0');
            Require(std::strlen(Buffer.data()) == Length);
        }
    }
    return 0;
}
