#pragma once

// UTF-8 text between the windows' strings and the system's wide calls. Built for Windows only.

#include <string>
#include <string_view>

namespace keymap::win32 {

// Text converted whole; invalid input comes back with the system's replacement characters.
[[nodiscard]] std::string Utf8FromWide(std::wstring_view Text);
[[nodiscard]] std::wstring WideFromUtf8(std::string_view Text);

} // namespace keymap::win32
