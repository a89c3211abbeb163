// The system's profile reader, called for every request; it keeps its own cache of the file.
// The wide call reads from any folder; its answers are turned back into the ANSI code page and
// cut to the caller's buffer as the ANSI call cuts them, so the key map sees the same text.

#include "IniFile.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace keymap {
namespace {

// The profile calls open no path of MAX_PATH characters or more, even a wide one: the short
// name of a folder that long stands in for it, where the volume keeps short names.
std::wstring ProfilePath(const std::wstring& Path) {
    if (Path.size() < MAX_PATH) {
        return Path;
    }
    std::wstring Short(32768, L'\0');
    const DWORD Length = GetShortPathNameW(Path.c_str(), Short.data(), DWORD(Short.size()));
    if (Length == 0 || Length >= Short.size()) {
        return Path;
    }
    Short.resize(Length);
    return Short;
}

} // namespace

struct TIniFile::TImpl {};

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() = default;

bool TIniFile::SystemReader() {
    return true;
}

const TProfileSection* TIniFile::PortableSection(std::string_view) {
    return nullptr;
}

std::uint32_t TIniFile::ReadProfileString(std::string_view Section,
                                          std::optional<std::string_view> Key,
                                          std::string_view Default, std::span<char> Buffer) {
    if (Buffer.empty()) {
        return 0;
    }
    const std::wstring FileName = ProfilePath(win32::WideFileName(FFileName));
    const std::wstring SectionName = win32::WideFromAnsi(Section);
    const std::wstring KeyName = Key ? win32::WideFromAnsi(*Key) : std::wstring();
    const std::wstring DefaultText = win32::WideFromAnsi(Default);

    // The whole answer: a cut one is size - 1 characters long for a value, size - 2 for a
    // list of names, so a shorter answer is complete.
    const std::size_t CutMark = Key ? 1 : 2;
    std::vector<wchar_t> Wide(std::max<std::size_t>(Buffer.size(), 256));
    DWORD Length = 0;
    for (;;) {
        Length = GetPrivateProfileStringW(SectionName.c_str(), Key ? KeyName.c_str() : nullptr,
                                          DefaultText.c_str(), Wide.data(), DWORD(Wide.size()),
                                          FileName.c_str());
        if (Length + CutMark < Wide.size() || Wide.size() >= (std::size_t(1) << 24)) {
            break;
        }
        Wide.resize(Wide.size() * 2);
    }
    // A list's names keep their NULs through the conversion.
    const std::string Answer = win32::AnsiFromWide(std::wstring_view(Wide.data(), Length));
    // A list ends in its last name's NUL; an answer without one is the default, which the ANSI
    // call cuts as a value.
    const bool ListAnswer = !Key && Length != 0 && Wide[Length - 1] == L'\0';

    if (!ListAnswer || Buffer.size() < 2) {
        const std::size_t Count = std::min(Answer.size(), Buffer.size() - 1);
        std::copy_n(Answer.data(), Count, Buffer.data());
        Buffer[Count] = '\0';
        return static_cast<std::uint32_t>(Count);
    }
    if (Answer.size() + 2 <= Buffer.size()) {
        std::copy_n(Answer.data(), Answer.size(), Buffer.data());
        Buffer[Answer.size()] = '\0';
        return static_cast<std::uint32_t>(Answer.size());
    }
    // Too long: the first size - 2 characters, then two NULs.
    const std::size_t Limit = Buffer.size() - 2;
    std::copy_n(Answer.data(), Limit, Buffer.data());
    Buffer[Limit] = '\0';
    Buffer[Limit + 1] = '\0';
    return static_cast<std::uint32_t>(Limit);
}

} // namespace keymap
