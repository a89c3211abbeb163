// The learning window as a user meets it: its layout, the line each key press writes, what it
// shows and offers to paste, and its buttons, which never take the keys.

#include "learn/qt/LearnForm.h"
#include "window/qt/Application.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using keymap::learn::TLearnForm;

Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

struct TFileCloser {
    void operator()(std::FILE* File) const { std::fclose(File); }
};

// A shown, active window writing its lines to a file of its own.
class TShownForm {
public:
    TShownForm() : Output(std::tmpfile()), Form(Output.get()) {
        Form.show();
        Form.activateWindow();
        (void)QTest::qWaitForWindowActive(&Form);
    }
    void Press(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
        if (Key == Qt::Key_unknown) {
            // A key without a code, which Qt Test cannot send through the window.
            QKeyEvent Unknown(QEvent::KeyPress, Key, Modifiers);
            QCoreApplication::sendEvent(&Form, &Unknown);
            return;
        }
        QTest::keyClick(Form.windowHandle(), Key, Modifiers);
    }
    // What has reached the file so far: its bytes, read past the stream's buffer.
    std::string Written() const {
        std::string Text;
        char Block[4096];
        for (off_t At = 0;;) {
            const ssize_t Read = ::pread(fileno(Output.get()), Block, sizeof Block, At);
            if (Read <= 0) {
                return Text;
            }
            Text.append(Block, std::size_t(Read));
            At += Read;
        }
    }
    std::unique_ptr<std::FILE, TFileCloser> Output;
    TLearnForm Form;
};

// The pure blue pixels of the window's feedback.
int BlueInk(TLearnForm& Form) {
    const QImage Image = Form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int Blue = 0;
    for (int Y = 0; Y < 110; ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            Blue += (Image.pixel(X, Y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
        }
    }
    return Blue;
}

const QString FocusNote = QStringLiteral(
    "it can never fire: Tab and Shift+Tab never reach the program: focus navigation takes them");

} // namespace

class LearnFormTest : public QObject {
    Q_OBJECT
private slots:
    void FollowsItsLayout();
    void EachPressWritesItsLine_data();
    void EachPressWritesItsLine();
    void ShowsEachPressOnTheScreen();
    void CopiesTheMoveUpLine();
    void ButtonsNeverTakeTheKeys();
    void CloseButtonCloses();
    void IsReadableByScreenReaders();
};

void LearnFormTest::FollowsItsLayout() {
    TShownForm Shown;
    TLearnForm& Form = Shown.Form;
    QCOMPARE(Form.windowTitle(), QStringLiteral("Learn a key"));
    QCOMPARE(Form.size(), QSize(560, 240));
    QCOMPARE(Form.minimumSize(), QSize(560, 240));
    QCOMPARE(Form.maximumSize(), QSize(560, 240));
    QCOMPARE(Form.ButtonCopy->text(), QStringLiteral("Copy the MoveUp line"));
    QCOMPARE(Form.ButtonCopy->geometry(), QRect(32, 195, 170, 25));
    QCOMPARE(Form.ButtonClose->text(), QStringLiteral("Close"));
    QCOMPARE(Form.ButtonClose->geometry(), QRect(453, 195, 75, 25));
    const QList<QLabel*> Lines = Form.findChildren<QLabel*>();
    QCOMPARE(Lines.size(), 2);
    QCOMPARE(Lines[0]->geometry(), QRect(32, 120, 496, 20));
    QCOMPARE(Lines[1]->geometry(), QRect(32, 144, 496, 20));
    for (QLabel* Line : Lines) {
        QCOMPARE(Line->textInteractionFlags(), Qt::TextSelectableByMouse);
        QCOMPARE(Line->focusPolicy(), Qt::NoFocus);
    }
    // Before the first key: the invitation, in blue, and nothing to paste.
    QCOMPARE(Form.Shown(), QStringLiteral("Press a key to see what to write for it."));
    QVERIFY(BlueInk(Form) > 50);
    QCOMPARE(Form.MoveUpLine(), QString());
    QCOMPARE(Form.CloseLine(), QString());
    QVERIFY(!Form.ButtonCopy->isEnabled());
    QCOMPARE(Shown.Written(), std::string());
    // The face of a dialog, as the main form's.
    QCOMPARE(Form.backgroundRole(), QPalette::Button);
    const QImage Image = Form.grab().toImage();
    QCOMPARE(Image.pixelColor(550, 100), Form.palette().color(QPalette::Button));
}

void LearnFormTest::EachPressWritesItsLine_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("lines"); // each modifier's press writes its own line first
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("moveUp");
    QTest::addColumn<QString>("close");

    const Qt::KeyboardModifiers None;
    QTest::newRow("ctrl+U") << Qt::Key_U << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "0x4011 Ctrl+Ctrl\n0x4055 Ctrl+U"
                            << "0x4055  Ctrl+U"
                            << "MoveUp=Ctrl+U"
                            << "Close=Ctrl+U";
    QTest::newRow("F5") << Qt::Key_F5 << None << "0x0074 F5"
                        << "0x0074  F5"
                        << "MoveUp=F5"
                        << "Close=F5";
    // Tab and Shift+Tab are keys here, not moves of the focus.
    QTest::newRow("tab") << Qt::Key_Tab << None << "0x0009 Tab\t" + FocusNote
                         << "0x0009  Tab\n" + FocusNote << "MoveUp=Tab"
                         << "Close=Tab";
    QTest::newRow("shift+tab") << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << "0x2010 Shift+Shift\n0x2009 Shift+Tab\t" + FocusNote
                               << "0x2009  Shift+Tab\n" + FocusNote << "MoveUp=Shift+Tab"
                               << "Close=Shift+Tab";
    // A key that nothing names: its value alone, and nothing to paste.
    QTest::newRow("ctrl+super")
        << Qt::Key_Super_L << Qt::KeyboardModifiers(Qt::ControlModifier)
        << "0x4011 Ctrl+Ctrl\n0x405B\tthis key has no name: alone it is VK_LWIN, but a "
           "virtual-key name takes no modifier"
        << "0x405B\nthis key has no name: alone it is VK_LWIN, but a "
           "virtual-key name takes no modifier"
        << QString() << QString();
    QTest::newRow("no code") << Qt::Key_unknown << None << "0x0000\tthis key has no code"
                             << "0x0000\nthis key has no code" << QString() << QString();
}

void LearnFormTest::EachPressWritesItsLine() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, lines);
    QFETCH(QString, shown);
    QFETCH(QString, moveUp);
    QFETCH(QString, close);
    TShownForm Shown;
    // A key that names itself first, so that the press under test changes what is offered.
    Shown.Press(Qt::Key_F2);
    Shown.Press(key, modifiers);
    // Each line is out whole as soon as its key is handled, though the file stays open.
    QCOMPARE(QString::fromStdString(Shown.Written()), "0x0071 F2\n" + lines + "\n");
    QCOMPARE(Shown.Form.Shown(), shown);
    QCOMPARE(Shown.Form.MoveUpLine(), moveUp);
    QCOMPARE(Shown.Form.CloseLine(), close);
    QCOMPARE(Shown.Form.ButtonCopy->isEnabled(), !moveUp.isEmpty());
    QVERIFY(Shown.Form.isVisible());
}

// What the window system shows, not only what a fresh paint would draw: the new text is on
// the screen once the key is handled.
void LearnFormTest::ShowsEachPressOnTheScreen() {
    TShownForm Shown;
    const QImage Before = Shown.Form.grab().toImage();
    Shown.Press(Qt::Key_F5);
    QCoreApplication::processEvents();
    const QImage Drawn = Shown.Form.grab().toImage();
    QVERIFY(Drawn != Before);
    const QImage OnScreen = Shown.Form.screen()->grabWindow(Shown.Form.winId()).toImage();
    QCOMPARE(OnScreen.convertToFormat(QImage::Format_RGB32),
             Drawn.convertToFormat(QImage::Format_RGB32));
}

void LearnFormTest::CopiesTheMoveUpLine() {
    TShownForm Shown;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Shown.Press(Qt::Key_U, Qt::ControlModifier);
    QTest::mouseClick(Shown.Form.ButtonCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("MoveUp=Ctrl+U"));
    // A key with no text leaves nothing to copy: the button is off and the clipboard stays.
    Shown.Press(Qt::Key_unknown);
    QTest::mouseClick(Shown.Form.ButtonCopy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("MoveUp=Ctrl+U"));
}

void LearnFormTest::ButtonsNeverTakeTheKeys() {
    TShownForm Shown;
    Shown.Press(Qt::Key_U, Qt::ControlModifier);
    for (QPushButton* Button : {Shown.Form.ButtonCopy, Shown.Form.ButtonClose}) {
        QCOMPARE(Button->focusPolicy(), Qt::NoFocus);
        // Pressed, then released outside it: no click, and the keys still reach the window.
        QTest::mousePress(Button, Qt::LeftButton);
        QTest::mouseRelease(Button, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!Button->hasFocus());
    }
    QCOMPARE(Shown.Form.focusPolicy(), Qt::StrongFocus);
    // Space and Enter would click a focused button; here they are keys to learn.
    Shown.Press(Qt::Key_Space);
    Shown.Press(Qt::Key_Return);
    QCOMPARE(QString::fromStdString(Shown.Written()),
             QStringLiteral("0x4011 Ctrl+Ctrl\n0x4055 Ctrl+U\n0x0020 Space\n0x000D Enter\n"));
    QVERIFY(Shown.Form.isVisible());
}

void LearnFormTest::CloseButtonCloses() {
    TShownForm Shown;
    QTest::mouseClick(Shown.Form.ButtonClose, Qt::LeftButton);
    QVERIFY(!Shown.Form.isVisible());
}

void LearnFormTest::IsReadableByScreenReaders() {
    TShownForm Shown;
    QAccessibleInterface* Form = QAccessible::queryAccessibleInterface(&Shown.Form);
    QVERIFY(Form != nullptr);
    QCOMPARE(Form->role(), QAccessible::Window);
    QCOMPARE(Form->text(QAccessible::Name), QStringLiteral("Learn a key"));
    QAccessibleInterface* Feedback = Form->child(Form->childCount() - 1);
    QVERIFY(Feedback != nullptr);
    QCOMPARE(Feedback->role(), QAccessible::Notification);
    Shown.Press(Qt::Key_F5);
    QCOMPARE(Feedback->text(QAccessible::Name), QStringLiteral("0x0074  F5"));
    // A note too long for one line breaks into lines 496 pixels wide, the window's less its
    // margins: where a screen reader is told the text lies covers them, from (32, 32).
    Shown.Form.Learn({0x01, keymap::TShiftFlag::Ctrl});
    const QString Text = QStringLiteral("0x4001\nthis key has no name: alone it is VK_LBUTTON, "
                                        "but a virtual-key name takes no modifier");
    QCOMPARE(Feedback->text(QAccessible::Name), Text);
    QFont Font = Shown.Form.font();
    Font.setPixelSize(19);
    const QSize Lines = QFontMetrics(Font)
                            .boundingRect(QRect(32, 32, 496, 240),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Text)
                            .size();
    QCOMPARE(Feedback->rect(), QRect(Shown.Form.mapToGlobal(QPoint(32, 32)), Lines + QSize(1, 1)));
}

int main(int argc, char** argv) {
    keymap::TApplication Application(argc, argv);
    LearnFormTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "LearnFormTest.moc"
