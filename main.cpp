// keymap-demo: a window whose keys come from keyboard.ini beside the program.

#include "window/qt/Application.h"
#include "window/qt/Unit1.h"

int main(int argc, char* argv[]) {
    keymap::TApplication Application(argc, argv);
    keymap::TForm1 Form1;
    Form1.show();
    // The keys go to the form from the start, with or without a window manager.
    Form1.activateWindow();
    return keymap::TApplication::exec();
}
