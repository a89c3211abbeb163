#pragma once

#include "check/KeymapCheck.h"

namespace keymap::check {

// CheckFile on what standard input holds, read to its end: the reader takes files, so it
// reads a private copy. The report names the file "-".
[[nodiscard]] TReport CheckStandardInput();

} // namespace keymap::check
