#include "Unit1.h"

#include "Application.h"
#include "FormAccessible.h"
#include "QtKeys.h"
#include "actions/FormDescription.h"
#include "ui_Unit1.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

namespace keymap {

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent), FUi(std::make_unique<Ui::TForm1>()), FFeedbackText(new TFeedbackText(this)) {
    FUi->setupUi(this);
    ButtonClose = FUi->ButtonClose;
    // uic gives a top-level form only its size, which is the outer size: without a window
    // manager, the client's. The position places the frame (see FitFrame).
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
    LoadKeyboardMap();
}

const QString& TForm1::Feedback() const {
    return FFeedbackText->Text();
}

int TForm1::FeedbackPixelHeight() const {
    return FFeedbackText->PixelHeight();
}

void TForm1::FormKeyDown(QObject* /*Sender*/, std::uint16_t& Key, TShiftState Shift) {
    const TKeyResponse Response =
        RespondToKey({FMoveUpKey, FCloseKey}, ShortCutFromKey(Key, Shift));
    FFeedbackText->SetText(
        QString::fromLatin1(Response.Feedback.data(), qsizetype(Response.Feedback.size())));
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
    TKeyPress Press = KeyPressFromQt(*Event);
    if (!IsFocusNavigation(Press.Key, Press.Shift)) {
        FormKeyDown(this, Press.Key, Press.Shift);
        // The system's default processing: Alt+F4 closes, whatever the map says. Under a
        // window manager that takes Alt+F4 itself the key never arrives here.
        if (IsSystemClose(Press.Key, Press.Shift)) {
            close();
        }
    }
    QWidget::keyPressEvent(Event);
}

void TForm1::paintEvent(QPaintEvent* /*Event*/) {
    QPainter Canvas(this);
    FFeedbackText->Paint(Canvas);
}

void TForm1::showEvent(QShowEvent* Event) {
    // The frame's size is known only once the window manager has framed the window; the
    // window tells of it by its own events, not the widget's.
    if (windowHandle() != nullptr && !FFrameFitted) {
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
    QWidget::showEvent(Event);
}

bool TForm1::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == windowHandle()) {
        switch (Event->type()) {
        case QEvent::Expose:
        case QEvent::Move:
        case QEvent::Resize:
            FitFrame();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// The description's size and position are the outer window's, frame included. Qt sizes the
// client and places the frame: once a window manager has framed the window, the client gives
// up the frame's size. On X, Qt takes the frame's size from _NET_FRAME_EXTENTS and, from a
// window manager that states none, from the window tree: the frame window's geometry and
// border round the client. Without a window manager there is no frame and nothing changes.
void TForm1::FitFrame() {
    const QMargins Frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    if (FFrameFitted || Frame.isNull()) {
        return;
    }
    FFrameFitted = true;
    windowHandle()->removeEventFilter(this);
    const TControlDescription& Outer = Form1Description.Form;
    resize(Outer.Width - Frame.left() - Frame.right(), Outer.Height - Frame.top() - Frame.bottom());
    move(Outer.Left, Outer.Top);
}

void TForm1::ButtonCloseClick() {
    close();
}

} // namespace keymap
