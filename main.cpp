// keymap-demo: a window whose keys come from keyboard.ini beside the program.

#include "window/qt/Application.h"
#include "window/qt/Unit1.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    keymap::TApplication Application(argc, argv);
    int Result = 0;
    {
        keymap::TForm1 Form1;
        Form1.show();
        // The keys go to the form from the start, with or without a window manager.
        Form1.activateWindow();
        Result = keymap::TApplication::exec();
    }
    // The program's own objects are gone and it writes nothing, so it ends here rather than
    // in the application object's destructor: on Wayland, after keys from a virtual keyboard,
    // Qt 6.4's display teardown there now and then waits for its event thread forever.
    std::fflush(nullptr);
    std::_Exit(Result);
}
