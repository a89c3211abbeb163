/*
 * Drives a real TForm1 through Qt Test and checks what keys, the button, painting and exceptions
 * do to it. A test that needs a key map writes keyboard.ini beside the executable before it builds
 * the form, then sends input and compares the feedback text, the visibility or the grabbed pixels.
 * The file is deleted before and after each test and each data row, so a map never leaks from one
 * to the next. The application object must exist first, since the file's path, the widgets and the
 * event loop depend on it.
 */
#include "Application.h"
#include "KeyboardActions.h"
#include "Unit1.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using keymap::TForm1;

// Test data columns carry values by their meta-type, so these Qt types are declared before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// No length is passed, so fromLatin1 reads up to the terminating zero, which the constants must
// have.
const QString MoveUp = QString::fromLatin1(keymap::MoveUpFeedback.data());
const QString Unimplemented = QString::fromLatin1(keymap::UnimplementedFeedback.data());

QString MapPath() {
    return QCoreApplication::applicationDirPath() + "/keyboard.ini";
}

// Replaces the whole map file. Entries bring their own line ends, and the file is flushed and
// closed when File goes out of scope, so call this before building the form that is to use it.
void WriteMap(const QByteArray& Entries) {
    QFile File(MapPath());
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write("[KeyboardMap]\n" + Entries);
}

// The feedback's pixels: the area left of and above the button, so its caption is not counted.
struct TInk {
    int Blue = 0;
    int Black = 0;
    bool Shadowed = false; // some blue pixel has black one pixel right and down
    // Null until the first blue pixel, then the union of all of them.
    QRect BlueBounds;
};

// Counts exact colours only, so blended edge pixels are neither blue nor black.
TInk InkOf(TForm1& Form) {
    const QImage Image = Form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    TInk Ink;
    // Covers x 0 to 329 and y 0 to 129. The shadow check below looks one pixel further, at most at
    // (330, 130), which is still inside the 429 by 224 form and short of the button at (336, 136).
    const QRect Area(0, 0, 330, 130);
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            // Drops the top byte, which Format_RGB32 fills with 0xFF, so that plain RGB values
            // compare.
            const QRgb Pixel = Image.pixel(X, Y) & 0xFFFFFF;
            if (Pixel == 0x0000FF) {
                ++Ink.Blue;
                Ink.BlueBounds |= QRect(X, Y, 1, 1);
                Ink.Shadowed = Ink.Shadowed || (Image.pixel(X + 1, Y + 1) & 0xFFFFFF) == 0;
            } else if (Pixel == 0) {
                ++Ink.Black;
            }
        }
    }
    return Ink;
}

// A shown, active form, as the program starts it.
class TShownForm {
public:
    // The wait's result is dropped: if the window does not become active in time, the test goes on
    // and its own checks decide.
    TShownForm() {
        Form.show();
        Form.activateWindow();
        (void)QTest::qWaitForWindowActive(&Form);
    }
    // Needs the form to have been shown, because windowHandle is null before the native window
    // exists.
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        // Through the window, so the application delivers it as it delivers real keys.
        QTest::keyClick(Form.windowHandle(), Key, Modifiers);
    }
    TForm1 Form;
};

// Lets an exception out of event() for QEvent::User, so it reaches whatever delivers the event;
// other events behave as in a plain QObject.
class TThrowing : public QObject {
protected:
    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::User) {
            throw std::runtime_error("thrown by a handler");
        }
        return QObject::event(Event);
    }
};

} // namespace

class FormTest : public QObject {
    Q_OBJECT
private slots:
    // Removing a file that is not there merely returns false, so the result can be ignored.
    void init() { QFile::remove(MapPath()); }
    void cleanup() { QFile::remove(MapPath()); }

    void KeysFireTheirActions_data();
    void KeysFireTheirActions();
    void KeyWithoutACodeNeverCloses();
    void ClosingEndsTheProgram_data();
    void ClosingEndsTheProgram();
    void ButtonNeverTakesTheFocus();
    void DrawsBlueTextWithABlackShadow();
    void FeedbackSurvivesTheWindowSystemsRepaint();
    void QueuedKeysShowOnlyTheLatestText();
    void HandlerExceptionsAreShownAndTheProgramGoesOn();
    void FollowsTheFormDescription();
};

// Each row gives a map, one key press and the expected outcome. Feedback and closing are checked
// separately: a key that closes without being MoveUp also leaves the Unimplemented text.
void FormTest::KeysFireTheirActions_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<bool>("closes");

    const Qt::KeyboardModifiers None;
    const QByteArray VkUp = "MoveUp=VK_UP\nClose=Esc\n";
    const QByteArray CtrlU = "MoveUp=Ctrl+U\nClose=Alt+X\n";
    QTest::newRow("VK_UP: up") << VkUp << Qt::Key_Up << None << MoveUp << false;
    QTest::newRow("VK_UP: down") << VkUp << Qt::Key_Down << None << Unimplemented << false;
    QTest::newRow("VK_UP: shift+up")
        << VkUp << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ShiftModifier) << Unimplemented << false;
    QTest::newRow("Esc closes") << VkUp << Qt::Key_Escape << None << Unimplemented << true;
    QTest::newRow("Ctrl+U: U") << CtrlU << Qt::Key_U << None << Unimplemented << false;
    QTest::newRow("Ctrl+U: ctrl+U")
        << CtrlU << Qt::Key_U << Qt::KeyboardModifiers(Qt::ControlModifier) << MoveUp << false;
    // Modifiers must match exactly: Ctrl+U is mapped, so Ctrl+Shift+U is a different, unmapped
    // key.
    QTest::newRow("Ctrl+U: ctrl+shift+U")
        << CtrlU << Qt::Key_U << (Qt::ControlModifier | Qt::ShiftModifier) << Unimplemented
        << false;
    QTest::newRow("Alt+X closes") << CtrlU << Qt::Key_X << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << Unimplemented << true;
    QTest::newRow("ctrl alone") << CtrlU << Qt::Key_Control << None << Unimplemented << false;
    QTest::newRow("VK_CONTROL never matches ctrl")
        << QByteArray("MoveUp=VK_CONTROL\n") << Qt::Key_Control << None << Unimplemented << false;
    // With Shift held the key arrives as the exclamation mark, not as 1, and must still match
    // Shift+1.
    QTest::newRow("shift+1") << QByteArray("MoveUp=Shift+1\n") << Qt::Key_Exclam
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << MoveUp << false;
    // The pad and the main row share Qt::Key_5; only KeypadModifier tells them apart, as this row
    // and the next check.
    QTest::newRow("pad 5") << QByteArray("MoveUp=VK_NUMPAD5\n") << Qt::Key_5
                           << Qt::KeyboardModifiers(Qt::KeypadModifier) << MoveUp << false;
    QTest::newRow("main row 5 is not pad 5")
        << QByteArray("MoveUp=VK_NUMPAD5\n") << Qt::Key_5 << None << Unimplemented << false;
    // An empty text means the form saw no key at all, while an unmapped key that does arrive
    // leaves Unimplemented.
    QTest::newRow("Tab never arrives")
        << QByteArray("MoveUp=Tab\nClose=Tab\n") << Qt::Key_Tab << None << QString() << false;
    // The Shift key's own press arrives, the Tab after it does not.
    QTest::newRow("Shift+Tab never arrives")
        << QByteArray("MoveUp=Shift+Tab\nClose=Shift+Tab\n") << Qt::Key_Backtab
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << Unimplemented << false;
    QTest::newRow("Ctrl+Tab arrives")
        << QByteArray("Close=Ctrl+Tab\n") << Qt::Key_Tab
        << Qt::KeyboardModifiers(Qt::ControlModifier) << Unimplemented << true;
    // One press fires both actions: the feedback changes and the form closes.
    QTest::newRow("one shortcut for both")
        << QByteArray("MoveUp=Esc\nClose=Esc\n") << Qt::Key_Escape << None << MoveUp << true;
    // A null array makes the test write no file, so Esc has no mapping and the form stays open.
    QTest::newRow("no file: Esc") << QByteArray() << Qt::Key_Escape << None << Unimplemented
                                  << false;
    QTest::newRow("Alt+F4 closes unmapped")
        << VkUp << Qt::Key_F4 << Qt::KeyboardModifiers(Qt::AltModifier) << Unimplemented << true;
}

void FormTest::KeysFireTheirActions() {
    QFETCH(QByteArray, entries);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, feedback);
    QFETCH(bool, closes);
    // Tells a null array, meaning no file, from an empty one, which would still write the section
    // header.
    if (!entries.isNull()) {
        WriteMap(entries);
    }
    TShownForm Shown;
    Shown.Press(key, modifiers);
    QCOMPARE(Shown.Form.Feedback(), feedback);
    // Closing hides the form but does not destroy it, so its feedback can be read above and a
    // close shows as lost visibility.
    QCOMPARE(!Shown.Form.isVisible(), closes);
}

void FormTest::KeyWithoutACodeNeverCloses() {
    TShownForm Shown;
    // sendEvent delivers at once and does not take ownership, so the event may live on the stack.
    // It goes straight to the form, not through the window.
    QKeyEvent Unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QCoreApplication::sendEvent(&Shown.Form, &Unknown);
    QCOMPARE(Shown.Form.Feedback(), Unimplemented);
    QVERIFY(Shown.Form.isVisible());
}

void FormTest::ClosingEndsTheProgram_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Close shortcut") << 0;
    QTest::newRow("button") << 1;
    QTest::newRow("Alt+F4") << 2;
}

void FormTest::ClosingEndsTheProgram() {
    QFETCH(int, how);
    WriteMap("Close=Ctrl+Q\n");
    TShownForm Shown;
    bool TimedOut = false;
    // The zero timer fires only once exec is running; input sent before that would close the
    // window with no loop to end.
    QTimer::singleShot(0, &Shown.Form, [&] {
        if (how == 0) {
            Shown.Press(Qt::Key_Q, Qt::ControlModifier);
        } else if (how == 1) {
            QTest::mouseClick(Shown.Form.ButtonClose, Qt::LeftButton);
        } else {
            Shown.Press(Qt::Key_F4, Qt::AltModifier);
        }
    });
    QTimer::singleShot(10000, qApp, [&] {
        TimedOut = true;
        QCoreApplication::quit();
    });
    // The event loop ends, as the program's own does when its window closes.
    QCOMPARE(QCoreApplication::exec(), 0);
    // quit also makes exec return 0, so the exit code alone cannot tell a timeout from a closed
    // window.
    QVERIFY(!TimedOut);
}

void FormTest::ButtonNeverTakesTheFocus() {
    WriteMap("MoveUp=Enter\n");
    TShownForm Shown;
    QPushButton* Button = Shown.Form.ButtonClose;
    // Pressed, then released outside it: no click, and the keys must still reach the form.
    QTest::mousePress(Button, Qt::LeftButton);
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(Shown.Form.isVisible());
    QVERIFY(!Button->hasFocus());
    // The map says Enter, and the main Return key must match it.
    Shown.Press(Qt::Key_Return);
    QCOMPARE(Shown.Form.Feedback(), MoveUp);
    QVERIFY(Shown.Form.isVisible());
    // Space would click a focused button and close the form; here it must arrive as an unmapped
    // key.
    Shown.Press(Qt::Key_Space);
    QCOMPARE(Shown.Form.Feedback(), Unimplemented);
    QVERIFY(Shown.Form.isVisible());
}

void FormTest::DrawsBlueTextWithABlackShadow() {
    TShownForm Shown;
    // Before the first key the area must hold neither colour, or the later counts would prove
    // nothing.
    QCOMPARE(InkOf(Shown.Form).Blue, 0);
    QCOMPARE(InkOf(Shown.Form).Black, 0);
    Shown.Press(Qt::Key_A);
    const TInk Ink = InkOf(Shown.Form);
    // The limits are loose because the number of pixels depends on the font.
    QVERIFY(Ink.Blue > 50);
    QVERIFY(Ink.Black > 10);
    QVERIFY(Ink.Shadowed);
    QVERIFY2(Ink.BlueBounds.left() >= 32 && Ink.BlueBounds.top() >= 32,
             "the text starts at (32, 32)");
    // Leaves room for the blank margin around the glyphs: the first blue column may be 32 to 39,
    // the first blue row 32 to 49.
    QVERIFY(Ink.BlueBounds.left() < 40 && Ink.BlueBounds.top() < 50);
    const int Height = Shown.Form.FeedbackPixelHeight();
    // Blue ink may be lower than the line but hardly higher: for a height of 20, from 10 to 22
    // rows pass.
    QVERIFY(Ink.BlueBounds.height() <= Height + 2);
    QVERIFY(Ink.BlueBounds.height() >= Height / 2);
}

void FormTest::FeedbackSurvivesTheWindowSystemsRepaint() {
    WriteMap("MoveUp=Up\n");
    TShownForm Shown;
    Shown.Press(Qt::Key_Up);
    const TInk Before = InkOf(Shown.Form);
    // Both a forced repaint and a hide and show must bring the text back, so it has to be redrawn
    // from stored state.
    Shown.Form.repaint();
    Shown.Form.hide();
    Shown.Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Shown.Form));
    const TInk After = InkOf(Shown.Form);
    QCOMPARE(After.Blue, Before.Blue);
    QCOMPARE(After.BlueBounds, Before.BlueBounds);
}

void FormTest::QueuedKeysShowOnlyTheLatestText() {
    WriteMap("MoveUp=Up\n");
    TShownForm Queued;
    // postEvent takes ownership, hence new. Both presses wait in the queue and are handled in
    // order by processEvents, so Down's text replaces Up's.
    QCoreApplication::postEvent(&Queued.Form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    QCoreApplication::postEvent(&Queued.Form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QCoreApplication::processEvents();
    QCOMPARE(Queued.Form.Feedback(), Unimplemented);

    TShownForm Single;
    Single.Press(Qt::Key_Down);
    // Comparing whole images with a form that got only Down shows that no pixel of the earlier
    // text remains.
    QCOMPARE(Queued.Form.grab().toImage(), Single.Form.grab().toImage());
}

void FormTest::HandlerExceptionsAreShownAndTheProgramGoesOn() {
    QStringList Shown;
    keymap::TApplication::ShowException = [&Shown](const QString& Message) { Shown << Message; };
    TThrowing Receiver;
    QEvent Event(QEvent::User);
    // The exception must be caught during delivery and passed to ShowException; if it came through
    // sendEvent, the test would not get past this line.
    QCoreApplication::sendEvent(&Receiver, &Event);
    QCOMPARE(Shown, QStringList{"thrown by a handler"});

    WriteMap("MoveUp=Up\n");
    TShownForm Form;
    Form.Press(Qt::Key_Up);
    QCOMPARE(Form.Form.Feedback(), MoveUp);
    // The handler refers to the local list, so it is taken out before that list goes.
    keymap::TApplication::ShowException = nullptr;
}

void FormTest::FollowsTheFormDescription() {
    TShownForm Shown;
    QCOMPARE(Shown.Form.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(Shown.Form.size(), QSize(429, 224));
    QCOMPARE(Shown.Form.ButtonClose->geometry(), QRect(336, 136, 75, 25));
    QCOMPARE(Shown.Form.ButtonClose->text(), QStringLiteral("Close"));
    // NoFocus keeps a click or Tab from moving key input away from the form.
    QCOMPARE(Shown.Form.ButtonClose->focusPolicy(), Qt::NoFocus);
}

int main(int argc, char** argv) {
    keymap::TApplication Application(argc, argv);
    FormTest Test;
    // qExec returns the number of failed tests, so the exit code is 0 when they pass.
    return QTest::qExec(&Test, argc, argv);
}

#include "FormTest.moc"
