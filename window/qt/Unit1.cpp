#include "Unit1.h"

#include "Application.h"
#include "FormAccessible.h"
#include "NativeFrame.h"
#include "QtKeys.h"
#include "actions/FormDescription.h"
#include "ui_Unit1.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <new>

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
    } catch (const std::bad_alloc&) {
        // Memory ran out even for the message that says so: the window runs with no
        // shortcuts, as for a map it cannot find.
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
    // window tells of it by its own events, not the widget's. Installed again on a later
    // showing, the filter still runs once for each event.
    if (windowHandle() != nullptr && !FFrameFitted) {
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
// up the frame's size. On X that is done in the screen's pixels (see FitFrameOnX), where a
// frame of an odd width at a scale factor of 2 still comes out exact; elsewhere in Qt's,
// whose frame margins are known only where the platform states them. Without a window manager
// there is no frame and nothing changes.
void TForm1::FitFrame() {
    QWindow* Window = windowHandle();
    if (FFrameFitted || Window == nullptr) {
        return;
    }
    const TControlDescription& Outer = Form1Description.Form;
    switch (FitFrameOnX(
        *Window, ScreenPixels(*Window, QRect(Outer.Left, Outer.Top, Outer.Width, Outer.Height)))) {
    case TFrameFit::Unframed:
        return;
    case TFrameFit::Fitted:
        break;
    case TFrameFit::NotOnX: {
        const QMargins Frame = Window->frameMargins();
        if (Frame.isNull()) {
            return;
        }
        resize(Outer.Width - Frame.left() - Frame.right(),
               Outer.Height - Frame.top() - Frame.bottom());
        move(Outer.Left, Outer.Top);
        break;
    }
    }
    FFrameFitted = true;
    Window->removeEventFilter(this);
}

void TForm1::ButtonCloseClick() {
    close();
}

} // namespace keymap
