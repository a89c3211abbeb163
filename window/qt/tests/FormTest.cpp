/*
 * Runs the real form under synthetic keys, clicks and repaints and checks what a user or a screen
 * reader would get: the feedback text, its pixels, the window's size, and whether it closes. The
 * form reads keyboard.ini beside the executable while it is constructed, so a test writes the map
 * first and makes its form afterwards. Every test uses that one path, which is cleared before and
 * after each of them; two runs from the same directory would disturb each other. The helpers at
 * the top write ordinary or odd maps, show a form and collect its ink. The application object
 * comes from main, since some tests rely on its handling of exceptions.
 */
#include "ResidentBytes.h"
#include "actions/KeyboardActions.h"
#include "tests/AddressSpace.h"
#include "window/qt/Application.h"
#include "window/qt/FormAccessible.h"
#include "window/qt/Unit1.h"

#include <QAccessible>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <QDir>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using keymap::TForm1;

// QTest carries table columns in a QVariant, which needs these two types declared to the meta-type
// system.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// Nineteen characters long, a length the range tests below count on.
const QString MoveUp = QStringLiteral("Move Up Key Pressed");
const QString Unimplemented = QStringLiteral("( unimplemented key )");

// The tests run from their own executable, so its directory is also the one where the form looks
// for its map.
QString MapPath() {
    return QCoreApplication::applicationDirPath() + "/keyboard.ini";
}

// Replaces the whole file and puts the section's header in front, so callers pass bare entry
// lines. A form already made keeps the shortcuts it has. QVERIFY returns from this helper alone:
// if the file cannot be opened the test is marked failed, but its caller goes on.
void WriteMap(const QByteArray& Entries) {
    QFile File(MapPath());
    QVERIFY(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write("[KeyboardMap]\n" + Entries);
}

// The feedback's pixels: the area left of and above the button, so its caption is not counted.
struct TInk {
    // Counts pixels of exactly 0x0000FF; a blended edge pixel would count neither as blue nor as
    // black.
    int Blue = 0;
    int Black = 0;
    bool Shadowed = false; // some blue pixel has black one pixel right and down
    // Null until the first blue pixel, which it then takes as it is, since uniting a null
    // rectangle with another gives the other.
    QRect BlueBounds;
    QSet<std::pair<int, int>> BluePixels;
    QSet<std::pair<int, int>> BlackPixels;
};

// Renders the form afresh through grab(), so it shows what paintEvent draws now and not what
// happens to be on the screen.
TInk InkOf(TForm1& Form) {
    const QImage Image = Form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    TInk Ink;
    // Ends short of the button, whose corner is at (336, 136): the last column is 329 and the last
    // row 129, as right() and bottom() are inclusive.
    const QRect Area(0, 0, 330, 130);
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = Area.left(); X <= Area.right(); ++X) {
            const QRgb Pixel = Image.pixel(X, Y) & 0xFFFFFF;
            if (Pixel == 0x0000FF) {
                ++Ink.Blue;
                Ink.BlueBounds |= QRect(X, Y, 1, 1);
                Ink.BluePixels.insert({X, Y});
                // Looks one pixel beyond the area at most, at (330, 130), which is still inside
                // the form's client of about 425 by 220.
                Ink.Shadowed = Ink.Shadowed || (Image.pixel(X + 1, Y + 1) & 0xFFFFFF) == 0;
            } else if (Pixel == 0) {
                ++Ink.Black;
                Ink.BlackPixels.insert({X, Y});
            }
        }
    }
    return Ink;
}

// A shown, active form, as the program starts it.
class TShownForm {
public:
    // Make it after the map is written, because the form's constructor reads the file. The wait's
    // result is dropped: a window that does not become active in time is no failure by itself.
    TShownForm() {
        Form.show();
        Form.activateWindow();
        (void)QTest::qWaitForWindowActive(&Form);
    }
    // Needs the form shown, as windowHandle() is null before that. Modifiers are pressed as keys
    // of their own first, so the form answers those too, and Feedback() then holds the reply to
    // the last press that reached the handler.
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        // Through the window, so the application delivers it as it delivers real keys.
        QTest::keyClick(Form.windowHandle(), Key, Modifiers);
    }
    TForm1 Form;
};

// Encodes each UTF-16 unit by hand behind a byte order mark, whatever the machine's own order: "U"
// (0x0055) becomes 55 00 in little endian and 00 55 in big endian.
QByteArray Utf16(const QString& Text, bool BigEndian) {
    QByteArray Bytes = BigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar C : Text) {
        const char High = char(C.unicode() >> 8);
        const char Low = char(C.unicode() & 0xFF);
        Bytes += BigEndian ? QByteArray{&High, 1} + QByteArray{&Low, 1}
                           : QByteArray{&Low, 1} + QByteArray{&High, 1};
    }
    return Bytes;
}

// Makes keyboard.ini one of the odd things a user's directory may hold.
void MakeOddMap(const QString& Kind, const QByteArray& Content) {
    // Expects the path to be free, as init() leaves it: mkdir, symlink and mkfifo all fail on a
    // name that exists. A Kind that matches no branch, such as "none", leaves no file at all.
    const QByteArray Path = QFile::encodeName(MapPath());
    if (Kind == "file") {
        QFile File(MapPath());
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Content);
    } else if (Kind == "directory") {
        QVERIFY(QDir().mkdir(MapPath()));
    } else if (Kind == "symlink") {
        // Content is the link's target here, and a relative one is resolved from the link's own
        // directory. The target "keyboard.ini" therefore makes the link point to itself.
        QVERIFY(::symlink(Content.constData(), Path.constData()) == 0);
    } else if (Kind == "fifo") {
        // Nothing ever writes to it, so a plain blocking open for reading would hang the test
        // instead of failing it.
        QVERIFY(::mkfifo(Path.constData(), 0600) == 0);
    } else if (Kind == "unreadable") {
        QFile File(MapPath());
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Content);
        File.close();
        // Done last, since with no permission bits left the file could not be opened again to
        // write its content.
        QVERIFY(::chmod(Path.constData(), 0) == 0);
    }
}

// One of the two calls fits whatever is there and the other fails without harm. unlink removes a
// symlink itself and not its target, so /dev/zero stays, and it needs rights on the directory
// rather than on the file, so a file of mode 0 goes too.
void RemoveOddMap() {
    QDir().rmdir(MapPath());
    ::unlink(QFile::encodeName(MapPath()).constData());
}

// Looks at direct children only and returns the first match, or null when there is none.
QAccessibleInterface* ChildWithRole(QAccessibleInterface* Parent, QAccessible::Role Role) {
    for (int I = 0; I < Parent->childCount(); ++I) {
        if (QAccessibleInterface* Child = Parent->child(I); Child && Child->role() == Role) {
            return Child;
        }
    }
    return nullptr;
}

// Throws from inside event delivery, so that the exception travels up through the application
// object's delivery of the event.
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
    // Runs before each test function and each data row, so leftovers of a run that broke off
    // cannot reach the next test.
    void init() { RemoveOddMap(); }
    void cleanup() { RemoveOddMap(); }

    void KeysFireTheirActions_data();
    void KeysFireTheirActions();
    void KeyWithoutACodeNeverCloses();
    void KeysGoOnToTheSystemsDefaultProcessing();
    void ClosingEndsTheProgram_data();
    void ClosingEndsTheProgram();
    void ButtonNeverTakesTheFocus();
    void DrawsBlueTextWithABlackShadow();
    void ColoursStayUnderADarkTheme();
    void FaceIsTheThemesButtonFace();
    void FeedbackSurvivesTheWindowSystemsRepaint();
    void QueuedKeysShowOnlyTheLatestText();
    void HandlerExceptionsAreShownAndTheProgramGoesOn();
    void AMapTooLargeForTheMemoryLeftIsToldOf();
    void FollowsTheFormDescription();
    void KeepsItsOuterSizeInAnyFrame();
    void FeedbackIsReadableByScreenReaders();
    void FeedbackTextReadsByRanges();
    void FeedbackTextCountsCharactersNotBytes();
    void WrappedFeedbackTakesItsLines();
    void OddFilesLeaveTheProgramUsable_data();
    void OddFilesLeaveTheProgramUsable();
    void AHugeFileIsReadInBoundedMemory();
    void KeyStormKeepsMemoryFlat();
};

// In entries, a null array means that no file is written. The feedback column is the text after
// the last press that arrives, modifier keys included.
void FormTest::KeysFireTheirActions_data() {
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("feedback");
    QTest::addColumn<bool>("closes");

    // A cell's type must be exactly its column's. That is why single modifiers are wrapped in
    // Qt::KeyboardModifiers below, while two joined with | already have that type.
    const Qt::KeyboardModifiers None;
    const QByteArray VkUp = "MoveUp=VK_UP\nClose=Esc\n";
    const QByteArray CtrlU = "MoveUp=Ctrl+U\nClose=Alt+X\n";
    QTest::newRow("VK_UP: up") << VkUp << Qt::Key_Up << None << MoveUp << false;
    QTest::newRow("VK_UP: down") << VkUp << Qt::Key_Down << None << Unimplemented << false;
    // Modifiers must match exactly: a shortcut without Shift does not answer the same key with
    // Shift.
    QTest::newRow("VK_UP: shift+up")
        << VkUp << Qt::Key_Up << Qt::KeyboardModifiers(Qt::ShiftModifier) << Unimplemented << false;
    QTest::newRow("Esc closes") << VkUp << Qt::Key_Escape << None << Unimplemented << true;
    QTest::newRow("Ctrl+U: U") << CtrlU << Qt::Key_U << None << Unimplemented << false;
    QTest::newRow("Ctrl+U: ctrl+U")
        << CtrlU << Qt::Key_U << Qt::KeyboardModifiers(Qt::ControlModifier) << MoveUp << false;
    QTest::newRow("Ctrl+U: ctrl+shift+U")
        << CtrlU << Qt::Key_U << (Qt::ControlModifier | Qt::ShiftModifier) << Unimplemented
        << false;
    QTest::newRow("Alt+X closes") << CtrlU << Qt::Key_X << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << Unimplemented << true;
    QTest::newRow("ctrl alone") << CtrlU << Qt::Key_Control << None << Unimplemented << false;
    // Pressing Ctrl carries its own modifier, so the press is Ctrl plus VK_CONTROL and differs
    // from the bare VK_CONTROL in the map.
    QTest::newRow("VK_CONTROL never matches ctrl")
        << QByteArray("MoveUp=VK_CONTROL\n") << Qt::Key_Control << None << Unimplemented << false;
    // The event has no scan code, so "!" is looked up among the US layout's characters, which
    // gives the key 1; with Shift that is the map's Shift+1.
    QTest::newRow("shift+1") << QByteArray("MoveUp=Shift+1\n") << Qt::Key_Exclam
                             << Qt::KeyboardModifiers(Qt::ShiftModifier) << MoveUp << false;
    // The keypad flag makes this 0x60 + 5 = 0x65, the code of VK_NUMPAD5. Without the flag, as in
    // the next row, the same Qt key gives 0x35.
    QTest::newRow("pad 5") << QByteArray("MoveUp=VK_NUMPAD5\n") << Qt::Key_5
                           << Qt::KeyboardModifiers(Qt::KeypadModifier) << MoveUp << false;
    QTest::newRow("main row 5 is not pad 5")
        << QByteArray("MoveUp=VK_NUMPAD5\n") << Qt::Key_5 << None << Unimplemented << false;
    // Tab moves the focus and is held back before the handler, so even a map that names it changes
    // nothing and the feedback stays empty.
    QTest::newRow("Tab never arrives")
        << QByteArray("MoveUp=Tab\nClose=Tab\n") << Qt::Key_Tab << None << QString() << false;
    // The Shift key's own press arrives, the Tab after it does not.
    QTest::newRow("Shift+Tab never arrives")
        << QByteArray("MoveUp=Shift+Tab\nClose=Shift+Tab\n") << Qt::Key_Backtab
        << Qt::KeyboardModifiers(Qt::ShiftModifier) << Unimplemented << false;
    // The text is the reply to Ctrl's own press and to Ctrl+Tab alike, since neither is MoveUp.
    // With Ctrl held, Tab does not count as focus navigation.
    QTest::newRow("Ctrl+Tab arrives")
        << QByteArray("Close=Ctrl+Tab\n") << Qt::Key_Tab
        << Qt::KeyboardModifiers(Qt::ControlModifier) << Unimplemented << true;
    // Both actions answer one press: the handler sets the text before it closes the window.
    QTest::newRow("one shortcut for both")
        << QByteArray("MoveUp=Esc\nClose=Esc\n") << Qt::Key_Escape << None << MoveUp << true;
    // Esc closes only where the map says so; there is no built-in shortcut for it.
    QTest::newRow("no file: Esc") << QByteArray() << Qt::Key_Escape << None << Unimplemented
                                  << false;
    // AltGr where the platform gives no key codes: Ctrl and Alt with the key itself.
    QTest::newRow("AltGr+Q is Ctrl+Alt+Q")
        << QByteArray("MoveUp=Ctrl+Alt+Q\n") << Qt::Key_Q
        << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << MoveUp << false;
    // The map's Close is Esc here, so the closing comes from the system's own shortcut, after the
    // handler has shown its text.
    QTest::newRow("Alt+F4 closes unmapped")
        << VkUp << Qt::Key_F4 << Qt::KeyboardModifiers(Qt::AltModifier) << Unimplemented << true;
}

void FormTest::KeysFireTheirActions() {
    QFETCH(QByteArray, entries);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, feedback);
    QFETCH(bool, closes);
    // Tests for null and not for empty, so that an empty but non-null array would still write a
    // map with just its header.
    if (!entries.isNull()) {
        WriteMap(entries);
    }
    TShownForm Shown;
    Shown.Press(key, modifiers);
    QCOMPARE(Shown.Form.Feedback(), feedback);
    // close() hides the window at once, so visibility tells the outcome without running the event
    // loop.
    QCOMPARE(!Shown.Form.isVisible(), closes);
}

// With no map neither shortcut is set, and a key Qt does not know maps to VkNoKey. The two must
// not be taken for a match, or any unknown key would close the window.
void FormTest::KeyWithoutACodeNeverCloses() {
    TShownForm Shown;
    QKeyEvent Unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
    QCoreApplication::sendEvent(&Shown.Form, &Unknown);
    QCOMPARE(Shown.Form.Feedback(), Unimplemented);
    QVERIFY(Shown.Form.isVisible());
}

// Handled, a key is still left to the window system's default processing (which may, say,
// enter a menu mode on F10 or Alt).
void FormTest::KeysGoOnToTheSystemsDefaultProcessing() {
    WriteMap("MoveUp=F10\n");
    TShownForm Shown;
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Feedback;
    } Cases[] = {
        {Qt::Key_F10, Qt::NoModifier, MoveUp},
        {Qt::Key_Alt, Qt::AltModifier, Unimplemented},
        {Qt::Key_Space, Qt::AltModifier, Unimplemented},
        {Qt::Key_Up, Qt::NoModifier, Unimplemented},
    };
    // One form takes all the cases in turn, so none of them may close it. The events are sent
    // directly to the widget, which keeps each one at hand to be examined afterwards.
    for (const auto& Case : Cases) {
        QKeyEvent Event(QEvent::KeyPress, Case.Key, Case.Modifiers);
        QCoreApplication::sendEvent(&Shown.Form, &Event);
        QCOMPARE(Shown.Form.Feedback(), Case.Feedback);
        // The form ends its handler with QWidget::keyPressEvent, which ignores the event; that is
        // what leaves it unaccepted even when MoveUp has matched.
        QVERIFY2(!Event.isAccepted(), qPrintable(Case.Feedback));
    }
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
    // Fires once exec() is running. A window closed before that would find no event loop to end.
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
    // exec() returns 0 after the timer's quit() as well, so this flag alone tells a loop ended by
    // the window from one that ran into the time limit.
    QVERIFY(!TimedOut);
}

void FormTest::ButtonNeverTakesTheFocus() {
    // Enter is mapped because it is also a key that could press a focused button; here it has to
    // reach the form.
    WriteMap("MoveUp=Enter\n");
    TShownForm Shown;
    QPushButton* Button = Shown.Form.ButtonClose;
    // Pressed, then released outside it: no click, and the keys must still reach the form.
    QTest::mousePress(Button, Qt::LeftButton);
    // The position is relative to the button, so (-20, -20) lies above and left of it.
    QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(Shown.Form.isVisible());
    QVERIFY(!Button->hasFocus());
    Shown.Press(Qt::Key_Return);
    QCOMPARE(Shown.Form.Feedback(), MoveUp);
    QVERIFY(Shown.Form.isVisible());
    // Space clicks a button that has the focus, which would close the form. That it stays open,
    // with the reply to an unmapped key, shows where the key went.
    Shown.Press(Qt::Key_Space);
    QCOMPARE(Shown.Form.Feedback(), Unimplemented);
    QVERIFY(Shown.Form.isVisible());
}

void FormTest::DrawsBlueTextWithABlackShadow() {
    TShownForm Shown;
    // Shows that the area holds no blue or black of its own, so ink found later belongs to the
    // feedback.
    QCOMPARE(InkOf(Shown.Form).Blue, 0);
    QCOMPARE(InkOf(Shown.Form).Black, 0);
    // 14 points at the test screen's 96 pixels per inch.
    QCOMPARE(Shown.Form.logicalDpiY(), 96);
    // 14 * 96 / 72 is 18.67, rounded to 19. The font sizes used for comparison below depend on
    // this value.
    QCOMPARE(Shown.Form.FeedbackPixelHeight(), 19);
    for (const Qt::Key Key : {Qt::Key_A, Qt::Key_Up}) {
        // Each pass has a new map and a new form, so its text is the first one drawn and nothing
        // of an earlier text can add to the ink.
        WriteMap("MoveUp=Up\n");
        TShownForm Pressed;
        Pressed.Press(Key);
        const QString Text = Key == Qt::Key_Up ? MoveUp : Unimplemented;
        QCOMPARE(Pressed.Form.Feedback(), Text);
        const TInk Ink = InkOf(Pressed.Form);
        QVERIFY(Ink.Blue > 50);
        QVERIFY(Ink.Shadowed);

        // Where the font puts the text's ink with its top-left corner at (32, 32), whole.
        QFont Font = Pressed.Form.font();
        // Must agree with the size and strategy the feedback is drawn in. Without antialiasing
        // each ink pixel has the full colour, which InkOf needs.
        Font.setPixelSize(19);
        Font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics Metrics(Font);
        // tightBoundingRect measures from the baseline, with negative heights above it. Adding the
        // ascent to 32 puts the baseline where it falls for text whose top is at 32.
        const QRect Expected =
            Metrics.tightBoundingRect(Text).translated(32, 32 + Metrics.ascent());
        // Allows one pixel of difference between the font's measured bounds and the ink really
        // drawn.
        const auto Near = [](int A, int B) { return std::abs(A - B) <= 1; };
        QVERIFY2(Near(Ink.BlueBounds.left(), Expected.left()) &&
                     Near(Ink.BlueBounds.top(), Expected.top()) &&
                     Near(Ink.BlueBounds.right(), Expected.right()) &&
                     Near(Ink.BlueBounds.bottom(), Expected.bottom()),
                 qPrintable(QString("blue ink %1,%2 %3x%4, the font's %5,%6 %7x%8")
                                .arg(Ink.BlueBounds.left())
                                .arg(Ink.BlueBounds.top())
                                .arg(Ink.BlueBounds.width())
                                .arg(Ink.BlueBounds.height())
                                .arg(Expected.left())
                                .arg(Expected.top())
                                .arg(Expected.width())
                                .arg(Expected.height())));

        // The shadow is the blue ink moved by exactly (1, 1): every black pixel has blue up
        // and left of it, and every blue pixel's place down and right is ink.
        for (const auto& [X, Y] : Ink.BlackPixels) {
            QVERIFY2(Ink.BluePixels.contains({X - 1, Y - 1}),
                     qPrintable(QString("black at %1,%2 without blue at (-1,-1)").arg(X).arg(Y)));
        }
        // The blue text can cover its own shadow, so the place down and right of a blue pixel may
        // be blue instead of black.
        for (const auto& [X, Y] : Ink.BluePixels) {
            QVERIFY2(Ink.BluePixels.contains({X + 1, Y + 1}) ||
                         Ink.BlackPixels.contains({X + 1, Y + 1}),
                     qPrintable(QString("blue at %1,%2 without its shadow").arg(X).arg(Y)));
        }
    }
}

// A theme of light text on a dark face leaves the feedback's colours as they are: blue on a
// black shadow.
void FormTest::ColoursStayUnderADarkTheme() {
    WriteMap("MoveUp=Up\n");
    TShownForm Shown;
    QPalette Dark = Shown.Form.palette();
    for (const QPalette::ColorRole Role :
         {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        Dark.setColor(Role, Qt::white);
    }
    Shown.Form.setPalette(Dark);
    Shown.Press(Qt::Key_Up);
    const TInk Ink = InkOf(Shown.Form);
    QVERIFY(Ink.Blue > 50);
    // Only the part of the shadow that the blue text leaves uncovered is counted as black, hence
    // the lower bound.
    QVERIFY(Ink.Black > 10);
    QVERIFY(Ink.Shadowed);
}

// The form's face is the theme's button face, not its window colour.
void FormTest::FaceIsTheThemesButtonFace() {
    const QPalette Saved = QApplication::palette();
    // The palette belongs to the whole application. The guard puts it back even when a check
    // returns early, so later tests keep their colours.
    const auto Restore = qScopeGuard([&Saved] { QApplication::setPalette(Saved); });
    QPalette Theme = Saved;
    Theme.setColor(QPalette::Button, QColor(0xD4, 0xD0, 0xC8));
    // Differs from the button colour, so that a form painted in the wrong role shows up in the
    // pixels.
    Theme.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xF0));
    QApplication::setPalette(Theme);
    TShownForm Shown;
    const QImage Image = Shown.Form.grab().toImage();
    // A corner, and the bottom right below the button.
    QCOMPARE(QColor(Image.pixel(3, 3)), QColor(0xD4, 0xD0, 0xC8));
    // The client is 425 by 220 in the offscreen frame, so this point is five pixels from its far
    // corner.
    QCOMPARE(QColor(Image.pixel(420, 215)), QColor(0xD4, 0xD0, 0xC8));
}

void FormTest::FeedbackSurvivesTheWindowSystemsRepaint() {
    WriteMap("MoveUp=Up\n");
    TShownForm Shown;
    Shown.Press(Qt::Key_Up);
    const TInk Before = InkOf(Shown.Form);
    Shown.Form.repaint();
    // Hiding and showing again makes the form paint anew from the text it keeps, with no further
    // key press.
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
    // Posted events belong to the event queue, which deletes them, hence new. Both are queued
    // before either is handled.
    QCoreApplication::postEvent(&Queued.Form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
    QCoreApplication::postEvent(&Queued.Form,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
    QCoreApplication::processEvents();
    QCOMPARE(Queued.Form.Feedback(), Unimplemented);

    TShownForm Single;
    Single.Press(Qt::Key_Down);
    // A form that saw just the second key serves as the reference: any remains of the first text
    // would make the images differ.
    QCOMPARE(Queued.Form.grab().toImage(), Single.Form.grab().toImage());
}

void FormTest::HandlerExceptionsAreShownAndTheProgramGoesOn() {
    QStringList Shown;
    // Collects messages in place of the program's own box, which is modal and would stop the test
    // until someone closed it.
    keymap::TApplication::ShowException = [&Shown](const QString& Message) { Shown << Message; };
    TThrowing Receiver;
    QEvent Event(QEvent::User);
    // The event counts as not handled.
    QVERIFY(!QCoreApplication::sendEvent(&Receiver, &Event));
    QCOMPARE(Shown, QStringList{"thrown by a handler"});

    // A form made after the exception still reads its map and answers keys.
    WriteMap("MoveUp=Up\n");
    TShownForm Form;
    Form.Press(Qt::Key_Up);
    QCOMPARE(Form.Form.Feedback(), MoveUp);
    keymap::TApplication::ShowException = nullptr;

    // Left to itself, the program shows the message in a box titled with its name.
    QString Title;
    QString Text;
    // Queued before the exception because the box is modal: sendEvent does not return until it
    // closes, and the timer fires inside the box's own event loop. If no box came up, Title and
    // Text would stay empty and the comparisons fail.
    QTimer::singleShot(0, [&] {
        if (auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Title = Box->windowTitle();
            Text = Box->text();
            Box->close();
        }
    });
    QCoreApplication::sendEvent(&Receiver, &Event);
    QCOMPARE(Title, QStringLiteral("keymap-demo"));
    QCOMPARE(Text, QStringLiteral("thrown by a handler"));
}

// A map that needs more memory than is left: the form says so, and runs with no shortcuts.
void FormTest::AMapTooLargeForTheMemoryLeftIsToldOf() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("a sanitizer stops the process when memory runs out");
#endif
    // The wanted entries come first and are valid, yet must not take effect when the rest cannot
    // be read.
    QByteArray Map = "MoveUp=Up\nClose=Esc\n";
    for (int I = 0; I < 8000; ++I) {
        // Each line is some 2,000 bytes, so 8,000 of them make about 16 MB, four times the room
        // left below.
        Map += "k" + QByteArray::number(I) + "=" + QByteArray(2000, 'x') + "\n";
    }
    WriteMap(Map);
    QStringList Shown;
    keymap::TApplication::ShowException = [&Shown](const QString& Message) { Shown << Message; };
    const auto Restore = qScopeGuard([] { keymap::TApplication::ShowException = nullptr; });
    // Lets the form be constructed inside the limited block and still live after it.
    std::optional<TForm1> Form;
    {
        // Leaves 4 MB of address space to the constructor alone. The old limit comes back straight
        // after, so that showing the window and the checks do not run short as well.
        const rlimit Saved = keymap::testing::LimitAddressSpaceToRoom(4 << 20);
        Form.emplace();
        ::setrlimit(RLIMIT_AS, &Saved);
    }
    QCOMPARE(Shown, QStringList{"The keyboard map (keyboard.ini) could not be read: there was not "
                                "enough memory. The program runs with no shortcuts."});
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(&*Form));
    QTest::keyClick(Form->windowHandle(), Qt::Key_Up);
    QCOMPARE(Form->Feedback(), Unimplemented);
    QTest::keyClick(Form->windowHandle(), Qt::Key_Escape);
    // Esc is Close in the file, so an open window shows that no part of the map was taken.
    QVERIFY(Form->isVisible());
}

void FormTest::FollowsTheFormDescription() {
    TShownForm Shown;
    QCOMPARE(Shown.Form.windowTitle(), QStringLiteral("Form1"));
    // The size and position are the outer window's. The offscreen platform frames its windows
    // as a window manager does, with 2 pixels all round.
    QCOMPARE(Shown.Form.windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
    QCOMPARE(Shown.Form.frameGeometry(), QRect(192, 107, 429, 224));
    // The outer rectangle less 2 pixels a side: 192 + 2 = 194, 107 + 2 = 109, 429 - 4 = 425 and
    // 224 - 4 = 220.
    QCOMPARE(Shown.Form.geometry(), QRect(194, 109, 425, 220));
    QCOMPARE(Shown.Form.ButtonClose->geometry(), QRect(336, 136, 75, 25));
    QCOMPARE(Shown.Form.ButtonClose->text(), QStringLiteral("Close"));
    QCOMPARE(Shown.Form.ButtonClose->focusPolicy(), Qt::NoFocus);
}

// The outer size is the description's whatever frame the platform draws: also where the
// client draws it, as on a compositor without frames of its own, whose title bar makes the top
// margin larger than the others.
void FormTest::KeepsItsOuterSizeInAnyFrame() {
    TShownForm Shown;
    // The frame may come some time after the window is shown, so this waits up to five seconds. On
    // a platform that states no frame the test fails here.
    QTRY_VERIFY_WITH_TIMEOUT(!Shown.Form.windowHandle()->frameMargins().isNull(), 5000);
    const QMargins Frame = Shown.Form.windowHandle()->frameMargins();
    // Retried too, since the form fits itself in answer to window events that can arrive after the
    // margins are known.
    QTRY_COMPARE_WITH_TIMEOUT(Shown.Form.frameGeometry().size(), QSize(429, 224), 5000);
    QCOMPARE(Shown.Form.size(),
             QSize(429 - Frame.left() - Frame.right(), 224 - Frame.top() - Frame.bottom()));
}

void FormTest::FeedbackIsReadableByScreenReaders() {
    WriteMap("MoveUp=Up\n");
    TShownForm Shown;
    // The program is listed by its own name, whatever its executable is called (here the
    // test's).
    QAccessibleInterface* Program = QAccessible::queryAccessibleInterface(qApp);
    QVERIFY(Program != nullptr);
    QCOMPARE(Program->text(QAccessible::Name), QStringLiteral("keymap-demo"));
    QAccessibleInterface* Form = QAccessible::queryAccessibleInterface(&Shown.Form);
    QVERIFY(Form != nullptr);
    QCOMPARE(Form->role(), QAccessible::Window);
    QCOMPARE(Form->text(QAccessible::Name), QStringLiteral("Form1"));
    QAccessibleInterface* Button = ChildWithRole(Form, QAccessible::Button);
    QVERIFY(Button != nullptr);
    QCOMPARE(Button->text(QAccessible::Name), QStringLiteral("Close"));
    QAccessibleInterface* Feedback = ChildWithRole(Form, QAccessible::Notification);
    QVERIFY(Feedback != nullptr);
    QCOMPARE(Feedback->parent(), Form);
    // The button is the window's only widget, and the feedback comes after it.
    QCOMPARE(Form->childCount(), 2);
    QCOMPARE(Form->child(0), Button);
    QCOMPARE(Form->indexOfChild(Button), 0);
    QCOMPARE(Form->child(1), Feedback);
    QCOMPARE(Form->indexOfChild(Feedback), 1);
    QCOMPARE(Form->indexOfChild(nullptr), -1);
    // The interface fetched here is kept for the whole test, so the checks after each key also
    // show that it reports the current text and not a copy from the start.
    QVERIFY(Feedback->textInterface() != nullptr);
    // Before the first key: no text, not on the screen, of no size at the window's corner.
    QCOMPARE(Feedback->text(QAccessible::Name), QString());
    QCOMPARE(Feedback->text(QAccessible::Description), QString());
    QCOMPARE(Feedback->textInterface()->characterCount(), 0);
    QVERIFY(Feedback->state().invisible);
    QVERIFY(Feedback->state().readOnly);
    QCOMPARE(Feedback->rect(), QRect(Shown.Form.mapToGlobal(QPoint(0, 0)), QSize(0, 0)));
    QCOMPARE(Feedback->childCount(), 0);

    // The checks return from the lambda alone, so a failure here does not stop the lines after its
    // call.
    const auto Check = [&](Qt::Key Key, const QString& Text) {
        Shown.Press(Key);
        QCOMPARE(Feedback->text(QAccessible::Name), Text);
        QAccessibleTextInterface* Readable = Feedback->textInterface();
        QCOMPARE(Readable->characterCount(), int(Text.size()));
        QCOMPARE(Readable->text(0, Readable->characterCount()), Text);
        QVERIFY(!Feedback->state().invisible);
        // Where it is painted: right of and below (32, 32), inside the window.
        const QRect Area = Feedback->rect().translated(-Shown.Form.mapToGlobal(QPoint(0, 0)));
        QCOMPARE(Area.topLeft(), QPoint(32, 32));
        // The text's advance and the font's height, and a pixel more each way for the shadow.
        QFont Font = Shown.Form.font();
        Font.setPixelSize(19);
        const QFontMetrics Metrics(Font);
        QCOMPARE(Area.size(), QSize(Metrics.horizontalAdvance(Text) + 1, Metrics.height() + 1));
        // 429 is the outer width, which the text's right edge must stay within.
        QVERIFY(Area.width() > 50 && Area.right() < 429);
    };
    // Its announcements go through the platform's bridge: the AT-SPI test hears them.
    Check(Qt::Key_Up, MoveUp);
    Check(Qt::Key_Down, Unimplemented);
    // Hidden, the text is off the screen, though it is still the text.
    Shown.Form.hide();
    // State and text are separate: hiding the window sets invisible but leaves the name readable.
    QVERIFY(Feedback->state().invisible);
    QCOMPARE(Feedback->text(QAccessible::Name), Unimplemented);
}

void FormTest::FeedbackTextReadsByRanges() {
    WriteMap("MoveUp=Up\n");
    TShownForm Shown;
    Shown.Press(Qt::Key_Up);
    QAccessibleInterface* Feedback = ChildWithRole(
        QAccessible::queryAccessibleInterface(&Shown.Form), QAccessible::Notification);
    QVERIFY(Feedback != nullptr);
    QAccessibleTextInterface* Text = Feedback->textInterface();
    QCOMPARE(Text->characterCount(), 19);
    const struct {
        int Start;
        int End;
        const char* Read;
    } Ranges[] = {{0, 4, "Move"},
                  {5, 7, "Up"},
                  {12, 19, "Pressed"},
                  {18, 19, "d"},
                  {0, 19, "Move Up Key Pressed"},
                  {7, 7, ""}};
    for (const auto& Range : Ranges) {
        QCOMPARE(Text->text(Range.Start, Range.End), QString(Range.Read));
    }
    // Read-only and without a caret: no selection, the caret at the start, one run of plain
    // text whatever the offset asked of.
    QCOMPARE(Text->selectionCount(), 0);
    int Start = -1;
    int End = -1;
    Text->selection(0, &Start, &End);
    QCOMPARE(QPoint(Start, End), QPoint(0, 0));
    QCOMPARE(Text->cursorPosition(), 0);
    for (const int Offset : {0, 7, 18}) {
        Start = -1;
        End = -1;
        QCOMPARE(Text->attributes(Offset, &Start, &End), QString());
        QCOMPARE(QPoint(Start, End), QPoint(0, 19));
    }
    // Neither a character under a point nor the place of a single character is offered: the
    // answers are -1 and an empty rectangle.
    QCOMPARE(Text->offsetAtPoint(Feedback->rect().center()), -1);
    QCOMPARE(Text->characterRect(3), QRect());
}

// What a screen reader is told of a text beyond ASCII, such as a key the learning window
// names: its length and its ranges are in characters, never in UTF-8 bytes.
void FormTest::FeedbackTextCountsCharactersNotBytes() {
    QWidget Form;
    // Declared after the widget it is given, so it is destroyed first.
    keymap::TFeedbackText Feedback(&Form);
    QAccessibleInterface* Shown = QAccessible::queryAccessibleInterface(&Feedback);
    QVERIFY(Shown != nullptr && Shown->textInterface() != nullptr);
    QAccessibleTextInterface* Text = Shown->textInterface();
    const struct {
        const char* Utf8;
        int Characters;
        int LastStart; // where the last character begins
        const char* Last;
    } Cases[] = {
        {"Ctrl+\xc3\x9c", 6, 5, "\xc3\x9c"},
        {"\xc3\x9f", 1, 0, "\xc3\x9f"},
        {"Shift+\xe2\x82\xac\nMoveUp=Shift+\xe2\x82\xac", 22, 21, "\xe2\x82\xac"},
    };
    for (const auto& Case : Cases) {
        Feedback.SetText(QString::fromUtf8(Case.Utf8));
        QCOMPARE(Text->characterCount(), Case.Characters);
        // Reads just the last character; offsets counted in bytes would miss it or cut it.
        QCOMPARE(Text->text(Case.LastStart, Case.Characters), QString::fromUtf8(Case.Last));
        QCOMPARE(Text->text(0, Case.Characters), QString::fromUtf8(Case.Utf8));
        int Start = -1;
        int End = -1;
        QCOMPARE(Text->attributes(0, &Start, &End), QString());
        QCOMPARE(QPoint(Start, End), QPoint(0, Case.Characters));
    }
}

// A feedback text that may break into lines, as the learning window's: its lines keep to
// their width, and what a screen reader is told of its place covers them all.
void FormTest::WrappedFeedbackTakesItsLines() {
    QWidget Form;
    Form.resize(560, 240);
    keymap::TFeedbackText Feedback(&Form);
    // Makes the long second line wrap at 200 pixels, so that the text needs at least three lines
    // together with its own break.
    Feedback.SetWrapWidth(200);
    const QString Text = QStringLiteral("0x405B\nthis key has no name: alone it is VK_LWIN");
    Feedback.SetText(Text);
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));

    QFont Font = Form.font();
    Font.setPixelSize(19);
    const QFontMetrics Metrics(Font);
    // Measures the text with the same corner, width and wrapping as the feedback, as the expected
    // size.
    const QRect Lines = Metrics.boundingRect(QRect(32, 32, 200, 240),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Text);
    QVERIFY(Lines.height() >= 3 * Metrics.height()); // the break, and the long line wrapped
    QCOMPARE(Feedback.ScreenRect(),
             QRect(Form.mapToGlobal(QPoint(32, 32)), Lines.size() + QSize(1, 1)));

    // An image of its own holds nothing but the feedback, so any blue in it is text.
    QImage Canvas(560, 240, QImage::Format_RGB32);
    Canvas.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter Painter(&Canvas);
        Feedback.Paint(Painter);
    }
    QRect Blue;
    for (int Y = 0; Y < Canvas.height(); ++Y) {
        for (int X = 0; X < Canvas.width(); ++X) {
            if ((Canvas.pixel(X, Y) & 0xFFFFFF) == 0x0000FF) {
                Blue |= QRect(X, Y, 1, 1);
            }
        }
    }
    // Right is the last blue column, so it may be 231 at most. The bottom bound asks for ink below
    // two full lines, which shows that the third was drawn.
    QVERIFY2(Blue.left() >= 32 && Blue.right() < 32 + 200 && Blue.top() >= 32 &&
                 Blue.bottom() > 32 + 2 * Metrics.height(),
             qPrintable(QString("blue ink %1,%2 to %3,%4")
                            .arg(Blue.left())
                            .arg(Blue.top())
                            .arg(Blue.right())
                            .arg(Blue.bottom())));
}

void FormTest::OddFilesLeaveTheProgramUsable_data() {
    QTest::addColumn<QString>("kind");
    // The file's bytes, or a symlink's target; the other kinds ignore it.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("mapped"); // MoveUp=Up and Close=Esc take effect

    const QByteArray Map = "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n";
    QByteArray Binary(65536, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 Random(7);
    for (char& Byte : Binary) {
        Byte = char(Random());
    }
    QTest::newRow("missing") << "none" << QByteArray() << false;
    QTest::newRow("a directory") << "directory" << QByteArray() << false;
    QTest::newRow("a dangling symlink") << "symlink" << QByteArray("no-such-file.ini") << false;
    // The link names itself, so opening it fails instead of reaching a file.
    QTest::newRow("a symlink loop") << "symlink" << QByteArray("keyboard.ini") << false;
    QTest::newRow("a FIFO") << "fifo" << QByteArray() << false;
    // Reading this device never reaches an end, so the form comes up only if its reading is
    // bounded.
    QTest::newRow("a link to /dev/zero") << "symlink" << QByteArray("/dev/zero") << false;
    QTest::newRow("a link to /dev/urandom") << "symlink" << QByteArray("/dev/urandom") << false;
    // Root can read a file whatever its mode, so the row would not hold for it.
    if (::geteuid() != 0) {
        QTest::newRow("unreadable") << "unreadable" << Map << false;
    }
    QTest::newRow("binary data") << "file" << Binary << false;
    // The line break ends the last line of junk, so that the section's header starts a line of its
    // own.
    QTest::newRow("binary data, then the map") << "file" << Binary + "\n" + Map << true;
    // The length is given because a NUL would otherwise end the literal. The shortcuts are
    // expected to take effect as if their values stopped at the NUL.
    QTest::newRow("NUL bytes inside lines")
        << "file" << QByteArray("[KeyboardMap]\nMoveUp=Up\0junk\nClose=Esc\0=x\n", 41) << true;
    // mid(14) drops the header "[KeyboardMap]" and its line break, 14 bytes, so the broken line
    // stands inside the same section as the good ones.
    QTest::newRow("invalid UTF-8")
        << "file" << QByteArray("[KeyboardMap]\n\xFF\xC3\x28=\xE2\x82\n") + Map.mid(14) << true;
    QTest::newRow("a 3 MB line") << "file"
                                 << "[KeyboardMap]\nJunk=" + QByteArray(3 << 20, 'x') + "\n" +
                                        Map.mid(14)
                                 << true;
    // Eight million bytes with no line feed among them, and the last entry has no line end at all.
    QTest::newRow("millions of lines ended by a lone CR")
        << "file" << QByteArray("x=y\r").repeated(2'000'000) + "[KeyboardMap]\rMoveUp=Up\rClose=Esc"
        << true;
    QTest::newRow("UTF-16 LE") << "file" << Utf16(QString::fromLatin1(Map), false) << true;
    QTest::newRow("UTF-16 BE") << "file" << Utf16(QString::fromLatin1(Map), true) << true;
}

void FormTest::OddFilesLeaveTheProgramUsable() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, mapped);
    MakeOddMap(kind, content);
    TShownForm Shown;
    Shown.Press(Qt::Key_Up);
    QCOMPARE(Shown.Form.Feedback(), mapped ? MoveUp : Unimplemented);
    Shown.Press(Qt::Key_Escape);
    // With the map read, Esc is Close; otherwise it is an unmapped key and the window stays.
    QCOMPARE(Shown.Form.isVisible(), !mapped);
    if (!mapped) {
        // Whatever the file was, the button must still close the window.
        QTest::mouseClick(Shown.Form.ButtonClose, Qt::LeftButton);
        QVERIFY(!Shown.Form.isVisible());
    }
}

void FormTest::AHugeFileIsReadInBoundedMemory() {
    constexpr long long Size = 200LL << 20;
    {
        std::ofstream Out(QFile::encodeName(MapPath()).toStdString(), std::ios::binary);
        // 1,011 bytes each time, in a section that is not the map's, written until 200 MB are
        // reached. The block around the stream closes it, and so flushes the file, before the form
        // reads it.
        const std::string Section = "[Other]\n" + std::string(1000, 'x') + "=y\n";
        for (long long Written = 0; Written < Size; Written += long(Section.size())) {
            Out << Section;
        }
        // The wanted entry is at the very end, so the feedback checked below proves that the file
        // was read right through.
        Out << "[KeyboardMap]\nMoveUp=Up\n";
    }
    rusage Before{};
    getrusage(RUSAGE_SELF, &Before);
    TShownForm Shown;
    rusage After{};
    getrusage(RUSAGE_SELF, &After);
    Shown.Press(Qt::Key_Up);
    QCOMPARE(Shown.Form.Feedback(), MoveUp);
    // ru_maxrss is the peak so far, in kilobytes on Linux, hence the factor 1024.
    const long long Grown = (After.ru_maxrss - Before.ru_maxrss) * 1024LL;
    qInfo("a %lld-byte file: peak memory grew by %lld bytes", Size, Grown);
    // One and a half times the file's size: room to hold it once, but not for two full copies
    // together.
    QVERIFY2(Grown < Size * 3 / 2, qPrintable(QString("peak grew by %1 bytes").arg(Grown)));
}

void FormTest::KeyStormKeepsMemoryFlat() {
    WriteMap("MoveUp=Up\nClose=Ctrl+Q\n");
    TShownForm Shown;
    // The variable sets a longer storm. It must be at least 1,000, or the baseline below stays 0
    // and all resident memory counts as growth.
    const long long Presses = qEnvironmentVariableIsSet("KEYMAP_STORM_PRESSES")
                                  ? qEnvironmentVariable("KEYMAP_STORM_PRESSES").toLongLong()
                                  : 20000;
    long long AfterFirstThousand = 0;
    for (long long I = 0; I < Presses; ++I) {
        // Alternating a mapped and an unmapped key, as auto-repeat delivers them.
        QKeyEvent Event(QEvent::KeyPress, I % 2 == 0 ? Qt::Key_Up : Qt::Key_X, Qt::NoModifier,
                        QString(), /*autorep=*/I % 4 >= 2);
        // Delivered directly, one at a time, so no queue of events builds up to be counted as
        // growth.
        QCoreApplication::sendEvent(&Shown.Form, &Event);
        // The thousandth press: memory that is taken once, on first use, is in the baseline by
        // then.
        if (I == 999) {
            AfterFirstThousand = ResidentBytes();
        }
    }
    QVERIFY(Shown.Form.isVisible());
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine: the storm ran, its memory is "
          "measured in the plain build");
#endif
    const long long Grown = ResidentBytes() - AfterFirstThousand;
    qInfo("%lld key presses: resident memory grew by %lld bytes after the first thousand", Presses,
          Grown);
    // 1 MB over the 19,000 presses left by default is about 55 bytes each, so even a small leak on
    // every key goes over it.
    QVERIFY2(Grown <= 1 << 20, qPrintable(QString("grew by %1 bytes").arg(Grown)));
}

// Written out instead of using QTEST_MAIN, which would make a plain QApplication, without the
// exception handling and the program's name that the tests check.
int main(int argc, char** argv) {
    keymap::TApplication Application(argc, argv);
    FormTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "FormTest.moc"
