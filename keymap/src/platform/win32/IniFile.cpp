// The system's profile reader, called for every request; it keeps its own cache of the file.

#include "IniFile.h"

#include <windows.h>

#include <climits>

namespace keymap {

struct TIniFile::TImpl {};

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() = default;

const TProfileSection* TIniFile::PortableSection(std::string_view) {
    return nullptr;
}

std::uint32_t TIniFile::ReadProfileString(std::string_view Section,
                                          std::optional<std::string_view> Key,
                                          std::string_view Default, std::span<char> Buffer) {
    const std::string SectionName(Section);
    const std::string KeyName = Key ? std::string(*Key) : std::string();
    const std::string DefaultText(Default);
    const DWORD Size = Buffer.size() > UINT_MAX ? UINT_MAX : static_cast<DWORD>(Buffer.size());
    return GetPrivateProfileStringA(SectionName.c_str(), Key ? KeyName.c_str() : nullptr,
                                    DefaultText.c_str(), Buffer.data(), Size, FFileName.c_str());
}

} // namespace keymap
