#pragma once

#include "actions/KeyboardActions.h"
#include "keymap/ShortCut.h"

#include <QString>
#include <QWidget>

#include <memory>

class QPushButton;

namespace Ui {
class TForm1;
}

namespace keymap {

class TFeedbackText;

// The program's one window. At start-up it resolves the shortcuts of MoveUp and Close from
// keyboard.ini beside the executable; every key press then shows whether it was MoveUp's,
// and Close's closes the window.
class TForm1 : public QWidget, private TForm1Keys {
    Q_OBJECT
public:
    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    QPushButton* ButtonClose = nullptr;

    // The text the last key press shows; empty before the first.
    [[nodiscard]] const QString& Feedback() const;

    // The feedback text's height in pixels: its size in points at the screen's resolution.
    [[nodiscard]] int FeedbackPixelHeight() const;

    void FormKeyDown(QObject* Sender, std::uint16_t& Key, TShiftState Shift);

    bool eventFilter(QObject* Watched, QEvent* Event) override;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private slots:
    void ButtonCloseClick();

private:
    void FormCreate(QObject* Sender);
    void FitFrame();

    std::unique_ptr<Ui::TForm1> FUi;
    // Made before the widgets, so that the form is known as such to assistive technologies
    // from the start.
    TFeedbackText* FFeedbackText;
    bool FFrameFitted = false;
};

} // namespace keymap
