/*
 * Converts text between UTF-16 and the narrow code pages, asking the system first for the size and
 * then for the text.
 */
#include "WideText.h"

#include <windows.h>

namespace keymap::win32 {
namespace {

// The text in UTF-16 when it is valid in CodePage (with Flags); false when it is not.
bool ToWide(std::string_view Text, UINT CodePage, DWORD Flags, std::wstring& Out) {
    Out.clear();
    // The system call fails on a length of 0, so empty text is settled here as valid.
    if (Text.empty()) {
        return true;
    }
    const int Size =
        MultiByteToWideChar(CodePage, Flags, Text.data(), int(Text.size()), nullptr, 0);
    if (Size <= 0) {
        return false;
    }
    Out.resize(std::size_t(Size));
    MultiByteToWideChar(CodePage, Flags, Text.data(), int(Text.size()), Out.data(), Size);
    return true;
}

} // namespace

std::wstring WideFileName(std::string_view Name) {
    std::wstring Wide;
    // The strict flag makes bad UTF-8 fail instead of being replaced: a lone byte 0xE9 is refused
    // here and read as ANSI below.
    if (!ToWide(Name, CP_UTF8, MB_ERR_INVALID_CHARS, Wide)) {
        ToWide(Name, CP_ACP, 0, Wide);
    }
    return Wide;
}

std::wstring WideFromAnsi(std::string_view Text) {
    std::wstring Wide;
    ToWide(Text, CP_ACP, 0, Wide);
    return Wide;
}

std::string AnsiFromWide(std::wstring_view Text) {
    if (Text.empty()) {
        return {};
    }
    // The length is passed explicitly, so Size counts no closing NUL.
    const int Size =
        WideCharToMultiByte(CP_ACP, 0, Text.data(), int(Text.size()), nullptr, 0, nullptr, nullptr);
    std::string Out(std::size_t(Size > 0 ? Size : 0), '\0');
    WideCharToMultiByte(CP_ACP, 0, Text.data(), int(Text.size()), Out.data(), Size, nullptr,
                        nullptr);
    return Out;
}

} // namespace keymap::win32
