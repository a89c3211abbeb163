// Qt's pixels in the screen's own, on two screens side by side at a scale factor of 1.5: the
// second screen begins at 1024,0, and Qt scales each screen from its own corner.

#include "window/qt/NativeFrame.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Checks the conversion of window rectangles from Qt's units to screen pixels without a real
// display. main describes two screens to Qt's offscreen platform and sets the scale factor before
// it builds the application. initTestCase then confirms that layout, since the data rows pick a
// screen by index and count on its origin.
class ScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ScalesFromTheWindowsScreen_data();
    void ScalesFromTheWindowsScreen();
};

void ScreenTest::initTestCase() {
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(QGuiApplication::screens()[1]->geometry().topLeft(), QPoint(1024, 0));
}

void ScreenTest::ScalesFromTheWindowsScreen_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<QRect>("logical");
    QTest::addColumn<QRect>("pixels");
    QTest::newRow("the first screen") << 0 << QRect(100, 50, 100, 60) << QRect(150, 75, 150, 90);
    // Only the distance from the screen's corner is scaled: 1024 + (1100 - 1024) * 1.5 = 1138.
    QTest::newRow("the second screen") << 1 << QRect(1100, 50, 100, 60) << QRect(1138, 75, 150, 90);
    // Each edge rounded on its own: two rectangles that touch still touch.
    QTest::newRow("a pixel at a half") << 1 << QRect(1025, 1, 1, 1) << QRect(1026, 2, 1, 1);
    // The left edge is 2 * 1.5 = 3 and the right 3 * 1.5 = 4.5, rounded to 5, so the width is 2
    // and the left edge meets the previous row's right edge at 1027.
    QTest::newRow("the pixel beside it") << 1 << QRect(1026, 1, 1, 1) << QRect(1027, 2, 2, 1);
}

void ScreenTest::ScalesFromTheWindowsScreen() {
    QFETCH(int, screen);
    QFETCH(QRect, logical);
    QFETCH(QRect, pixels);
    QWindow Window(QGuiApplication::screens()[screen]);
    QCOMPARE(Window.devicePixelRatio(), 1.5);
    QCOMPARE(keymap::ScreenPixels(Window, logical), pixels);
}

int main(int argc, char** argv) {
    QTemporaryDir Folder;
    const QString Config = Folder.filePath(QStringLiteral("screens.json"));
    QFile File(Config);
    // Colons separate the platform plugin's arguments, so a path holding one would be cut short.
    if (!Folder.isValid() || Config.contains(QLatin1Char(':')) ||
        !File.open(QIODevice::WriteOnly)) {
        return 1;
    }
    File.write(R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1024, "height": 768,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "right", "x": 1024, "y": 0, "width": 800, "height": 600,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the text to disk before the platform plugin reads it.
    File.close();
    // Qt reads both variables while the application is constructed, so they must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + Config.toLocal8Bit());
    qputenv("QT_SCALE_FACTOR", "1.5");
    QGuiApplication Application(argc, argv);
    ScreenTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "ScreenTest.moc"
