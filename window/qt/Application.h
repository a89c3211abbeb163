#pragma once

#include <QApplication>

#include <functional>

namespace keymap {

// The application object. No exception may pass through Qt's event loop, so one that leaves
// an event handler ends here: its message is shown and the program keeps running.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // Shows the message of an exception that a handler let out. Tests replace it.
    static inline std::function<void(const QString&)> ShowException;

    // Reports the exception being handled; call from a catch block.
    static void HandleException();
};

} // namespace keymap
