// keymap-demo: a window whose keys come from keyboard.ini beside the program.

#include "window/win32/Application.h"
#include "window/win32/Unit1.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int CmdShow) {
    keymap::win32::TForm1 Form1;
    Form1.Show(CmdShow);
    return keymap::win32::RunMessageLoop();
}
