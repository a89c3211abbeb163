// keymap-learn: press a key, see what to write for it in keyboard.ini.

#include "learn/qt/LearnForm.h"
#include "window/qt/Application.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    keymap::TApplication Application(argc, argv);
    keymap::TApplication::setApplicationName(QStringLiteral("keymap-learn"));
    int Result = 0;
    {
        keymap::learn::TLearnForm Form;
        Form.show();
        Form.activateWindow();
        Result = keymap::TApplication::exec();
    }
    // As keymap-demo: its own objects gone and its lines flushed, it ends here rather than in
    // the application object's destructor, which now and then hangs on Wayland.
    std::fflush(nullptr);
    std::_Exit(Result);
}
