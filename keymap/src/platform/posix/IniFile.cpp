// The profile reader where the system has none: the portable reader, which keeps the one
// section asked for, read from the file on the first request for it.

#include "IniFile.h"

#include "RegularFile.h"

#include "keymap/ProfileSection.h"

namespace keymap {

struct TIniFile::TImpl {
    std::string SectionName;
    TProfileSection Section;
};

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() = default;

bool TIniFile::SystemReader() {
    return false;
}

bool TIniFile::ReadPortableSection(std::string_view FileName, std::string_view Section,
                                   TProfileSection& Out) {
    // Anything but a regular file that reads (missing, a folder, a FIFO, a device) reads as
    // empty.
    (void)ReadFileSection(FileName, Section, Out);
    return true;
}

std::uint32_t TIniFile::ReadProfileString(std::string_view Section,
                                          std::optional<std::string_view> Key,
                                          std::string_view Default, std::span<char> Buffer) {
    // The section is read on the first request for it.
    if (!FImpl || FImpl->SectionName != Section) {
        FImpl = std::make_unique<TImpl>();
        FImpl->SectionName = Section;
        (void)ReadPortableSection(FFileName, Section, FImpl->Section);
    }
    return FImpl->Section.ReadProfileString(Key, Default, Buffer);
}

void TIniFile::ReadProfileValues(std::string_view Section, std::span<const std::string_view> Keys,
                                 std::size_t BufferSize,
                                 const std::function<void(std::size_t, std::string_view)>& Take) {
    std::string Value(BufferSize, '\0');
    for (std::size_t Index = 0; Index < Keys.size(); ++Index) {
        const std::uint32_t Length = ReadProfileString(Section, Keys[Index], "", Value);
        Take(Index, std::string_view(Value).substr(0, Length));
    }
}

} // namespace keymap
