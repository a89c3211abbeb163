#include "check/Console.h"

namespace keymap::check {

// A terminal here is always the user's own, and stays open after the program ends.
void WaitForEnterOnOwnConsole() {}

} // namespace keymap::check
