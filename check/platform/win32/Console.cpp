#include "check/Console.h"

#include <windows.h>

#include <cstdio>
#include <iterator>

namespace keymap::check {

void WaitForEnterOnOwnConsole() {
    // A console that lists this process alone was made for it; a console the user started
    // the program from lists the shell too.
    DWORD Processes[2];
    DWORD Mode = 0;
    if (::GetConsoleProcessList(Processes, DWORD(std::size(Processes))) != 1 ||
        !::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &Mode) ||
        !::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &Mode)) {
        return;
    }
    std::fputs("\nPress Enter to close this window.", stdout);
    std::fflush(stdout);
    for (int Char = std::getchar(); Char != '\n' && Char != EOF; Char = std::getchar()) {
    }
}

} // namespace keymap::check
