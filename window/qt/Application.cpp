#include "Application.h"

#include "display/DisplayLayout.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <exception>

namespace keymap {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("keymap-demo"));
    // The key names follow the layout of the display the window is on, read once, before the
    // keyboard map loads; elsewhere (offscreen) the US names stay. A Wayland seat without a
    // keyboard yet gets the compositor's default layout once one comes: name keys by that.
    const QString Platform = platformName();
    if (Platform == QLatin1String("xcb")) {
        display::UseDisplayLayout(display::TDisplayServer::X11);
    } else if (Platform == QLatin1String("wayland") &&
               display::UseDisplayLayout(display::TDisplayServer::Wayland) ==
                   display::TDisplayKeymap::NoKeyboard) {
        display::UseCompositorDefaultLayout();
    }
}

bool TApplication::notify(QObject* Receiver, QEvent* Event) {
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleException();
    }
    return false;
}

void TApplication::HandleException() {
    QString Message = QStringLiteral("Unknown error");
    try {
        throw;
    } catch (const std::exception& Error) {
        Message = QString::fromLocal8Bit(Error.what());
    } catch (...) {
    }
    if (ShowException) {
        ShowException(Message);
    } else {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), Message);
    }
}

} // namespace keymap
