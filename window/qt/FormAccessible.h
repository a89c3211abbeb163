#pragma once

// What assistive technologies see of the main form: a window (frame) captioned by its title,
// holding its button and the feedback text, which the form only paints.

#include <QObject>
#include <QString>

namespace keymap {

class TForm1;

// Stands for the form's feedback text among its accessibles: a screen reader reads the text
// shown from it, as name and as text, and hears of every change through Announce.
class TFeedbackText : public QObject {
    Q_OBJECT
public:
    explicit TFeedbackText(TForm1* Form);

    // Tells assistive technologies that the text shown went from Old to New: the name and the
    // text changed, and a notification showed, which is what screen readers speak unasked.
    void Announce(const QString& Old, const QString& New);
};

// Gives the form and its feedback text their accessibles, once for the process; before the
// form is first shown.
void InstallFormAccessibility();

} // namespace keymap
