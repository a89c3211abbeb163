#include "Unit1.h"

#include "Application.h"
#include "QtKeys.h"
#include "actions/FormDescription.h"
#include "actions/KeyboardActions.h"
#include "ui_Unit1.h"

#include <QKeyEvent>
#include <QPainter>

namespace keymap {
namespace {

constexpr QPoint FeedbackOrigin(32, 32);
constexpr int FeedbackPoints = 14;

} // namespace

TForm1::TForm1(QWidget* Parent) : QWidget(Parent), FUi(std::make_unique<Ui::TForm1>()) {
    FUi->setupUi(this);
    ButtonClose = FUi->ButtonClose;
    // uic gives a top-level form only its size; the position comes from the description.
    move(Form1Description.Form.Left, Form1Description.Form.Top);
    setBackgroundRole(QPalette::Button);
    connect(ButtonClose, &QPushButton::clicked, this, &TForm1::ButtonCloseClick);
    try {
        FormCreate(this);
    } catch (...) {
        TApplication::HandleException();
    }
}

TForm1::~TForm1() = default;

void TForm1::FormCreate(QObject* /*Sender*/) {
    FIniFileName = KeyboardMapFileName;
    const TKeyboardActions Actions = LoadKeyboardActions(BesideExecutable(FIniFileName));
    FMoveUpKey = Actions.MoveUp;
    FCloseKey = Actions.Close;
}

int TForm1::FeedbackPixelHeight() const {
    return qRound(FeedbackPoints * logicalDpiY() / 72.0);
}

void TForm1::FormKeyDown(QObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
    const TKeyResponse Response =
        RespondToKey({FMoveUpKey, FCloseKey}, ShortCutFromKey(Key, Shift));
    FFeedback = QString::fromLatin1(Response.Feedback.data(), qsizetype(Response.Feedback.size()));
    // Paint now, without running the event loop, so a queued key cannot run this handler
    // again before this one's text is shown.
    repaint();
    // Closing hides a Qt window at once, so the text is drawn first; the program then ends
    // when the event loop next runs.
    if (Response.Close) {
        close();
    }
}

void TForm1::keyPressEvent(QKeyEvent* Event) {
    const TKeyPress Press = KeyPressFromQt(*Event);
    const TShortCut Value = ShortCutFromKey(Press.Key, Press.Shift);
    if (IsFocusNavigation(Value)) {
        QWidget::keyPressEvent(Event);
        return;
    }
    std::uint16_t Key = Press.Key;
    FormKeyDown(this, Key, Press.Shift);
    // The system's default processing: Alt+F4 closes, whatever the map says. Under a window
    // manager that takes Alt+F4 itself the key never arrives here.
    if (IsSystemClose(Value)) {
        close();
    }
    QWidget::keyPressEvent(Event);
}

void TForm1::paintEvent(QPaintEvent* /*Event*/) {
    if (FFeedback.isEmpty()) {
        return;
    }
    QPainter Canvas(this);
    QFont Font = font();
    Font.setPixelSize(FeedbackPixelHeight());
    // Plain pixels in the two colours, as the system draws its bitmap fonts.
    Font.setStyleStrategy(QFont::NoAntialias);
    Canvas.setFont(Font);
    const QRect Area(FeedbackOrigin, QSize(width(), height()));
    Canvas.setPen(Qt::black);
    Canvas.drawText(Area.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    FFeedback);
    Canvas.setPen(QColor(0, 0, 255));
    Canvas.drawText(Area, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FFeedback);
}

void TForm1::ButtonCloseClick() {
    close();
}

} // namespace keymap
