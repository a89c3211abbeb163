#pragma once

#include <string>

namespace keymap {

// The directory of the running program's executable, ending in its path separator; empty
// when the system does not tell.
[[nodiscard]] std::string ExecutableDirectory();

} // namespace keymap
