#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace keymap {

// The folder of the running program's executable, as a path that ends in its separator and,
// with a name of NameLength bytes after it, opens with the system's file calls (on Windows,
// UTF-8); none when the system cannot say where the program lies.
[[nodiscard]] std::optional<std::string> ExecutableDirectory(std::size_t NameLength);

} // namespace keymap
