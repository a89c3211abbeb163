#pragma once

// The form's feedback text, which the form only paints, and what assistive technologies see of
// the form: a window (frame) captioned by its title, holding its button and that text.

#include <QObject>
#include <QRect>
#include <QString>

class QFont;
class QPainter;
class QWidget;

namespace keymap {

// The text the last key press shows on the form, and where: the form sets it and paints it.
// A screen reader reads it from its accessible, as name and as text, and hears of every change.
class TFeedbackText : public QObject {
    Q_OBJECT
public:
    // The text of Form, drawn in its font at its resolution. The form and this text get their
    // accessibles from the first one made.
    explicit TFeedbackText(QWidget* Form);

    // Empty before the first key press.
    [[nodiscard]] const QString& Text() const { return FText; }

    // Shows Text from the form's next paint on, and tells assistive technologies that the name
    // and the text changed, with a notification shown, which is what screen readers speak
    // unasked.
    void SetText(const QString& Text);

    // Lets the text break into lines Width pixels wide, at spaces and at its own line breaks;
    // 0, as made, keeps it on one line.
    void SetWrapWidth(int Width) { FWrapWidth = Width; }

    // The text's height in pixels, its size in points at the form's resolution.
    [[nodiscard]] int PixelHeight() const;

    // Where the text lies on the screen, in the screen's pixels; of no size while there is none.
    [[nodiscard]] QRect ScreenRect() const;

    // Whether a screen reader would find the text on the screen: the form is shown and the text
    // is not empty.
    [[nodiscard]] bool Shown() const;

    // Draws the text, blue with a black shadow, on the form's Canvas; nothing while it is empty.
    void Paint(QPainter& Canvas) const;

private:
    [[nodiscard]] QFont Font() const;
    [[nodiscard]] int Flags() const;
    [[nodiscard]] QRect Area() const;

    QWidget* FForm;
    QString FText;
    int FWrapWidth = 0;
};

} // namespace keymap
