#pragma once

// Text between the library's strings and the system's wide calls, which know no MAX_PATH
// limit and no code page that turns letters into "?".

#include <string>
#include <string_view>

namespace keymap::win32 {

// A file name as the library takes it: UTF-8, or the ANSI code page where it is not valid
// UTF-8 (names from the ANSI calls and the command line).
[[nodiscard]] std::wstring WideFileName(std::string_view Name);

// Text of the ANSI code page, as the key map's other strings are, and back.
[[nodiscard]] std::wstring WideFromAnsi(std::string_view Text);
[[nodiscard]] std::string AnsiFromWide(std::wstring_view Text);

} // namespace keymap::win32
