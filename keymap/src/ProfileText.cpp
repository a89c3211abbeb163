/*
 * Reads INI text held in memory, keeping the last section requested so that further look-ups in it
 * parse nothing again.
 */
#include "ProfileText.h"

namespace keymap {

void TProfileText::ScanLines(TProfileLineVisitor Visit) const {
    TMemorySource Source(FBytes, FBlockSize);
    ReadProfile(Source, {std::nullopt, nullptr, Visit, true, FBlockSize});
}

std::uint32_t TProfileText::ReadProfileString(std::string_view Section,
                                              std::optional<std::string_view> Key,
                                              std::string_view Default, std::span<char> Buffer) {
    // An unset FSectionName differs from even an empty Section, so the first call always reads;
    // names match byte for byte, so "A" after "a" reads again.
    if (FSectionName != Section) {
        TMemorySource Source(FBytes, FBlockSize);
        ReadProfile(Source, {Section, &FSection, nullptr, false, FBlockSize, true});
        FSectionName = std::string(Section);
    }
    return FSection.ReadProfileString(Key, Default, Buffer);
}

} // namespace keymap
