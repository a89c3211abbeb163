// keymap-learn: press a key, see what to write for it in keyboard.ini.

#include "learn/win32/LearnForm.h"
#include "window/win32/Application.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int CmdShow) {
    // A program of the window subsystem has a standard output only when its starter gave it one,
    // a redirection to a file or a pipe; the lines go there.
    keymap::learn::win32::TLearnForm Form(GetStdHandle(STD_OUTPUT_HANDLE));
    Form.Show(CmdShow);
    return keymap::win32::RunMessageLoop();
}
