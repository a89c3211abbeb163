#include "Application.h"

#include <QMessageBox>

#include <exception>

namespace keymap {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("keymap-demo"));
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
