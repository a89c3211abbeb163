#pragma once

#include "actions/KeyPress.h"

#include <QWidget>

#include <cstdio>

class QLabel;
class QPushButton;

namespace keymap {
class TFeedbackText;
}

namespace keymap::learn {

// The window of keymap-learn: every key press that reaches it, Tab and Shift+Tab too, is turned
// into a shortcut value by the main form's own conversion, shown with the text to write for it,
// and written as a line to Output. Its buttons never take the focus, so no key is lost to them.
class TLearnForm : public QWidget {
    Q_OBJECT
public:
    explicit TLearnForm(std::FILE* Output = stdout, QWidget* Parent = nullptr);

    QPushButton* ButtonCopy = nullptr;
    QPushButton* ButtonClose = nullptr;

    // What the window shows and screen readers read: the last key's value, text and note.
    [[nodiscard]] QString Shown() const;
    // The two entries to paste; empty when no text names the key.
    [[nodiscard]] QString MoveUpLine() const;
    [[nodiscard]] QString CloseLine() const;

    // Shows Press and writes its line.
    void Learn(TKeyPress Press);

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool focusNextPrevChild(bool Next) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    void ButtonCopyClick();

    std::FILE* FOutput;
    // Made before the widgets, so that the window is known as such to assistive technologies
    // from the start.
    TFeedbackText* FFeedbackText;
    QLabel* FMoveUpLine;
    QLabel* FCloseLine;
};

} // namespace keymap::learn
