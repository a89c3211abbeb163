/*
 * Shows what to write for each key pressed and writes the same result as a line to a stream. Key
 * events, Tab included, go through keyPressEvent to Learn, which refreshes the output, both entry
 * lines, the copy button and the feedback together from one learnt key. The form alone takes the
 * focus, and it paints the feedback itself, while the entries are child labels.
 */
#include "LearnForm.h"

#include "actions/KeyboardActions.h"
#include "learn/LearntKey.h"
#include "window/qt/FormAccessible.h"
#include "window/qt/QtKeys.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace keymap::learn {
namespace {

constexpr int FormWidth = 560;
constexpr int FormHeight = 240;
constexpr int Margin = 32;

QString FromUtf8(const std::string& Text) {
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

QPushButton* MakeButton(QWidget* Form, const QString& Caption, QRect Place) {
    auto* Button = new QPushButton(Caption, Form);
    Button->setGeometry(Place);
    Button->setFocusPolicy(Qt::NoFocus);
    return Button;
}

QLabel* MakeLine(QWidget* Form, int Top) {
    auto* Line = new QLabel(Form);
    Line->setGeometry(Margin, Top, FormWidth - 2 * Margin, 20);
    Line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Has to follow the interaction flags: making a label's text selectable by mouse sets its
    // focus policy to click focus, and a click on the line would then take the keys from the form.
    Line->setFocusPolicy(Qt::NoFocus);
    return Line;
}

} // namespace

// Output is borrowed: the form writes and flushes it but never closes it, so it must stay open as
// long as keys can arrive.
TLearnForm::TLearnForm(std::FILE* Output, QWidget* Parent)
    : QWidget(Parent), FOutput(Output), FFeedbackText(new TFeedbackText(this)) {
    setWindowTitle(QStringLiteral("Learn a key"));
    resize(FormWidth, FormHeight);
    setFixedSize(size());
    setBackgroundRole(QPalette::Button);
    setFocusPolicy(Qt::StrongFocus);
    // 560 less two margins of 32 leaves 496 pixels, the same width as the entry lines.
    FFeedbackText->SetWrapWidth(FormWidth - 2 * Margin);
    FMoveUpLine = MakeLine(this, 120);
    FCloseLine = MakeLine(this, 144);
    ButtonCopy = MakeButton(this, QStringLiteral("Copy the MoveUp line"),
                            QRect(Margin, FormHeight - 45, 170, 25));
    ButtonClose = MakeButton(this, QStringLiteral("Close"),
                             QRect(FormWidth - Margin - 75, FormHeight - 45, 75, 25));
    // Nothing can be copied until a key with a text has been learnt.
    ButtonCopy->setEnabled(false);
    connect(ButtonCopy, &QPushButton::clicked, this, &TLearnForm::ButtonCopyClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    FFeedbackText->SetText(QStringLiteral("Press a key to see what to write for it."));
}

QString TLearnForm::Shown() const {
    return FFeedbackText->Text();
}

QString TLearnForm::MoveUpLine() const {
    return FMoveUpLine->text();
}

QString TLearnForm::CloseLine() const {
    return FCloseLine->text();
}

void TLearnForm::Learn(TKeyPress Press) {
    const TLearntKey Learnt = LearnKey(Press);
    const std::string Line = Learnt.Line() + "\n";
    // Each line whole and at once, for a reader at the other end of a pipe.
    std::fputs(Line.c_str(), FOutput);
    std::fflush(FOutput);
    // Entry is empty for a key without a text, which clears what the previous key left in both
    // lines.
    FMoveUpLine->setText(FromUtf8(Learnt.Entry(MoveUpAction)));
    FCloseLine->setText(FromUtf8(Learnt.Entry(CloseAction)));
    ButtonCopy->setEnabled(!Learnt.Text.empty());
    FFeedbackText->SetText(FromUtf8(Learnt.Shown()));
    // Paints at once instead of waiting for the event loop, so the new text is drawn before Learn
    // returns.
    repaint();
}

void TLearnForm::keyPressEvent(QKeyEvent* Event) {
    // The main form's own conversion, so that the value shown is the one it would match.
    Learn(KeyPressFromQt(*Event));
    Event->accept();
}

// Qt asks this before it delivers a Tab press; only the answer false lets the press go on to
// keyPressEvent.
bool TLearnForm::focusNextPrevChild(bool /*Next*/) {
    // Tab and Shift+Tab are keys to learn here, not focus moves.
    return false;
}

void TLearnForm::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Canvas(this);
    FFeedbackText->Paint(Canvas);
}

// Copies the label's text as it stands; the button is disabled whenever that line is empty, so a
// click cannot wipe the clipboard.
void TLearnForm::ButtonCopyClick() {
    QGuiApplication::clipboard()->setText(MoveUpLine());
}

} // namespace keymap::learn
