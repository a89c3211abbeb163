/*
 * Converts in two passes each way: a call without a buffer returns the size needed, then a second
 * fills a string of that size.
 */
#include "actions/win32/Utf8Text.h"

#include <windows.h>

namespace keymap::win32 {

std::string Utf8FromWide(std::wstring_view Text) {
    // The explicit length keeps a terminator out of the count.
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string Out(std::size_t(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), int(Text.size()), Out.data(), Size, nullptr,
                        nullptr);
    return Out;
}

std::wstring WideFromUtf8(std::string_view Text) {
    const int Size = MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), nullptr, 0);
    // Empty text gives Size 0 and so an empty string.
    std::wstring Out(std::size_t(Size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), int(Text.size()), Out.data(), Size);
    return Out;
}

} // namespace keymap::win32
