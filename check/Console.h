#pragma once

namespace keymap::check {

// Waits for Enter when this process is alone on a console that was made for it, as when it
// is started from Explorer or the Start menu, whose console window closes as soon as the
// process ends; started from a console, with its output redirected, or on systems where a
// program does not get a console of its own, returns at once.
void WaitForEnterOnOwnConsole();

} // namespace keymap::check
