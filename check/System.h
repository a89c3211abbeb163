#pragma once

// What keymap-check takes from the operating system. One source per platform under
// platform/, chosen by the build.

#include <cstdio>
#include <string>
#include <vector>

namespace keymap::check::system {

// The program's arguments, the program's name first, in UTF-8 whatever the system's own
// encoding of them.
[[nodiscard]] std::vector<std::string> Arguments(int argc, char** argv);

// Standard input as the bytes it carries, with no line ends translated.
[[nodiscard]] std::FILE* BinaryStandardInput();

// A new file for reading and writing that no other process can open, removed when it is
// closed or the program ends; nullptr when none can be made.
[[nodiscard]] std::FILE* OpenScratchFile();

} // namespace keymap::check::system
