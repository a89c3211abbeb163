// A Qt Widgets window of the form's size and nothing else, or with --button a push button as
// well: the floors the program's memory on a desktop is measured against (wayland-memory.sh).

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <cstring>

int main(int argc, char* argv[]) {
    QApplication Application(argc, argv);
    QWidget Window;
    Window.setWindowTitle(QStringLiteral("Form1"));
    Window.resize(429, 224);
    if (argc > 1 && std::strcmp(argv[1], "--button") == 0) {
        // Drawn text (the fonts and their shaping), and a second frame once the button takes
        // the focus.
        auto* Button = new QPushButton(QStringLiteral("Close"), &Window);
        Button->move(304, 152);
    }
    Window.show();
    return QApplication::exec();
}
