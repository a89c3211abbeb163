// The X-only parts of the window read and set on a real X server (x11-tests.sh starts one with
// a keyboard of three layouts and no window manager): a key's first level in each group, key
// events read as shortcuts, and the frame fitted from what a window manager would leave on the
// server, set here by hand.

#include "ResidentBytes.h"
#include "window/qt/KeyLevels.h"
#include "window/qt/NativeFrame.h"
#include "window/qt/QtKeys.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

using keymap::FitFrameOnX;
using keymap::LevelOneKeyOnX;
using keymap::TFrameFit;

Q_DECLARE_METATYPE(TFrameFit)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

xcb_connection_t* Connection() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t Root() {
    return xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
}

xcb_atom_t Atom(const char* Name) {
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(
        Connection(), xcb_intern_atom(Connection(), 0, std::uint16_t(std::strlen(Name)), Name),
        nullptr);
    const xcb_atom_t Result = Reply != nullptr ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(Reply);
    return Result;
}

// A round trip: the server has had every request sent before it.
void Sync() {
    std::free(xcb_get_input_focus_reply(Connection(), xcb_get_input_focus(Connection()), nullptr));
}

// The window's own area on the root window, as WxH+X+Y.
QString ClientRect(xcb_window_t Window) {
    xcb_get_geometry_reply_t* Size =
        xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), Window), nullptr);
    xcb_translate_coordinates_reply_t* Place = xcb_translate_coordinates_reply(
        Connection(), xcb_translate_coordinates(Connection(), Window, Root(), 0, 0), nullptr);
    const QString Rect = Size != nullptr && Place != nullptr ? QStringLiteral("%1x%2+%3+%4")
                                                                   .arg(Size->width)
                                                                   .arg(Size->height)
                                                                   .arg(Place->dst_x)
                                                                   .arg(Place->dst_y)
                                                             : QString();
    std::free(Size);
    std::free(Place);
    return Rect;
}

// How many words of type WINDOW the window's property holds; -1 when it has none.
int WindowWords(xcb_window_t Window, xcb_atom_t Property) {
    xcb_get_property_reply_t* Reply = xcb_get_property_reply(
        Connection(), xcb_get_property(Connection(), 0, Window, Property, XCB_ATOM_ANY, 0, 8),
        nullptr);
    const int Words =
        Reply != nullptr && Reply->type == XCB_ATOM_WINDOW ? int(Reply->value_len) : -1;
    std::free(Reply);
    return Words;
}

} // namespace

class X11Test : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void ReadsTheFirstLevelOfTheStatesGroup_data();
    void ReadsTheFirstLevelOfTheStatesGroup();
    void ReadingTheKeymapKeepsMemoryFlat();
    void ReadsKeyEventsOfTheServersLayouts_data();
    void ReadsKeyEventsOfTheServersLayouts();
    void FitsTheFrameTheServerShows_data();
    void FitsTheFrameTheServerShows();
    void LeavesPropertiesOfOtherShapesAlone();
    void FittingAnUnframedWindowKeepsMemoryFlat();
};

void X11Test::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QSKIP("needs the xcb platform on an X server");
    }
    // Key code 255 given a control character of its own, U+001F, as a layout may.
    const xcb_keysym_t UnitSeparator = 0x100001F;
    xcb_change_keyboard_mapping(Connection(), 1, 255, 1, &UnitSeparator);
    Sync();
}

void X11Test::cleanup() {
    xcb_delete_property(Connection(), Root(), Atom("_NET_SUPPORTING_WM_CHECK"));
    xcb_flush(Connection());
}

// x11-tests.sh sets the layouts us, de and fr (oss), in that order.
void X11Test::ReadsTheFirstLevelOfTheStatesGroup_data() {
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("state");
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("symbol");
    // Key code 29 is Y on the US layout, Z on the German; 24 is Q, and A on the French.
    QTest::newRow("first group") << 29u << 0u << int('Y') << 0x79u;
    QTest::newRow("second group") << 29u << 0x2000u << int('Z') << 0x7Au;
    QTest::newRow("third group") << 24u << 0x4000u << int('A') << 0x61u;
    QTest::newRow("fourth group wraps to the first") << 24u << 0x6000u << int('Q') << 0x71u;
    QTest::newRow("bits beside the group") << 29u << 0x9000u << int('Y') << 0x79u;
    QTest::newRow("AltGr and Shift held") << 29u << 0x2081u << int('Z') << 0x7Au;
    QTest::newRow("space") << 65u << 0u << int(' ') << 0x20u;
    QTest::newRow("Delete types no key") << 119u << 0u << 0 << 0xFFFFu;
    QTest::newRow("Enter types no key") << 36u << 0u << 0 << 0xFF0Du;
    QTest::newRow("Tab types no key") << 23u << 0u << 0 << 0xFF09u;
    QTest::newRow("U+001F types no key") << 255u << 0u << 0 << 0x100001Fu;
    QTest::newRow("no such key") << 300u << 0u << 0 << 0u;
}

void X11Test::ReadsTheFirstLevelOfTheStatesGroup() {
    QFETCH(uint, keyCode);
    QFETCH(uint, state);
    QFETCH(int, key);
    QFETCH(uint, symbol);
    const keymap::TLevelOneKey LevelOne = LevelOneKeyOnX(keyCode, state);
    QCOMPARE(LevelOne.Key, key);
    QCOMPARE(LevelOne.Symbol, symbol);
}

// The keymap is read afresh at each press with AltGr: a long session of them holds no more.
void X11Test::ReadingTheKeymapKeepsMemoryFlat() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer holds freed memory back: resident size says nothing here");
#endif
    for (int I = 0; I < 50; ++I) {
        (void)LevelOneKeyOnX(29, 0x2000);
    }
    const long long Before = ResidentBytes();
    for (int I = 0; I < 1000; ++I) {
        QCOMPARE(LevelOneKeyOnX(29, 0x2000).Key, int('Z'));
    }
    QVERIFY2(ResidentBytes() - Before < 4 * 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(ResidentBytes() - Before)));
}

// Key events as the xcb platform gives them on the server's layouts (us, de and the French
// variant whose keypad has a third level): Qt's key and modifiers, the X11 key code, key symbol
// and core state (the group in bits 13 and 14, AltGr's third level in 0x80), and the text.
// AltGr is Ctrl and Alt with the key of the first level, read from the server.
void X11Test::ReadsKeyEventsOfTheServersLayouts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<uint>("keyCode");
    QTest::addColumn<uint>("symbol");
    QTest::addColumn<uint>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("expected");
    const Qt::KeyboardModifiers None;
    const Qt::KeyboardModifiers AltGr = Qt::GroupSwitchModifier;
    const Qt::KeyboardModifiers Pad = Qt::KeypadModifier;
    QTest::newRow("de q") << int(Qt::Key_Q) << None << 24u << 0x71u << 0x2000u << "q" << 0x51u;
    QTest::newRow("de altgr+q (@)")
        << int(Qt::Key_At) << AltGr << 24u << 0x40u << 0x2080u << "@" << 0xC051u;
    QTest::newRow("de shift+altgr+q (omega)")
        << 0x3A9 << (AltGr | Qt::ShiftModifier) << 24u << 0x7D9u << 0x2081u << "\u03A9" << 0xE051u;
    QTest::newRow("de altgr+e (euro)")
        << 0x20AC << AltGr << 26u << 0x20ACu << 0x2080u << "\u20AC" << 0xC045u;
    QTest::newRow("de altgr+7 ({)")
        << int(Qt::Key_BraceLeft) << AltGr << 16u << 0x7Bu << 0x2080u << "{" << 0xC037u;
    // Dead keys type nothing at their first level: their place names them, with AltGr too.
    QTest::newRow("de dead circumflex")
        << int(Qt::Key_Dead_Circumflex) << None << 49u << 0xFE52u << 0x2000u << "" << 0xC0u;
    QTest::newRow("de altgr+dead acute (dead cedilla)")
        << int(Qt::Key_Dead_Cedilla) << AltGr << 21u << 0xFE5Bu << 0x2080u << "" << 0xC0BBu;
    QTest::newRow("de altgr alone")
        << int(Qt::Key_AltGr) << None << 108u << 0xFE03u << 0x2000u << "" << 0xC012u;
    QTest::newRow("fr a on the place of q")
        << int(Qt::Key_A) << None << 24u << 0x61u << 0x4000u << "a" << 0x41u;
    QTest::newRow("fr altgr+0 (@), the key of a grave")
        << int(Qt::Key_At) << AltGr << 19u << 0x40u << 0x4080u << "@" << 0xC030u;
    QTest::newRow("fr altgr+a (ae)")
        << int(Qt::Key_AE) << AltGr << 24u << 0xE6u << 0x4080u << "\u00E6" << 0xC041u;
    QTest::newRow("fr keypad divide")
        << int(Qt::Key_Slash) << Pad << 106u << 0xFFAFu << 0x4000u << "/" << 0x6Fu;
    // Its third level types a division sign, which Qt marks as no keypad key.
    QTest::newRow("fr altgr+keypad divide (division sign)")
        << 0xF7 << AltGr << 106u << 0x10000F7u << 0x4080u << "\u00F7" << 0xC06Fu;
    // The third level's bit without Qt's flag is AltGr too.
    QTest::newRow("de third level's bit alone")
        << int(Qt::Key_At) << None << 24u << 0x40u << 0x2080u << "@" << 0xC051u;
}

void X11Test::ReadsKeyEventsOfTheServersLayouts() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(uint, keyCode);
    QFETCH(uint, symbol);
    QFETCH(uint, state);
    QFETCH(QString, text);
    QFETCH(uint, expected);
    const QKeyEvent Event(QEvent::KeyPress, key, modifiers, keyCode, symbol, state, text);
    const keymap::TKeyPress Press = keymap::KeyPressFromQt(Event);
    QCOMPARE(uint(keymap::ShortCutFromKey(Press.Key, Press.Shift)), expected);
}

// A window at 192,107 of 429x224, fitted to the outer 429x224 at 192,107 with what a window
// manager would have left: its frame stated, a check window named on the root, the client
// put into a frame window, and the gravity of its size hints.
void X11Test::FitsTheFrameTheServerShows_data() {
    QTest::addColumn<QList<uint>>("stated"); // left, right, top, bottom; empty for none
    QTest::addColumn<int>("checkWords");     // windows the root names as its check; -1: none
    QTest::addColumn<bool>("framed");        // inside a 449x254 window at 100,50, at 10,25
    QTest::addColumn<bool>("gravityFlag");
    QTest::addColumn<uint>("gravity");
    QTest::addColumn<TFrameFit>("fit");
    QTest::addColumn<QString>("client");
    const QList<uint> None;
    const QList<uint> Stated{2, 8, 20, 4};
    constexpr uint NorthWest = 1;
    constexpr uint Static = 10;
    QTest::newRow("stated, placed by the frame")
        << Stated << 1 << false << true << NorthWest << TFrameFit::Fitted << "419x200+192+107";
    QTest::newRow("stated, placed by the client's corner")
        << Stated << 1 << false << true << Static << TFrameFit::Fitted << "419x200+194+127";
    // Without its flag the gravity word is not set, and the default is the frame's corner.
    QTest::newRow("static gravity in a word whose flag is off")
        << Stated << 1 << false << false << Static << TFrameFit::Fitted << "419x200+192+107";
    QTest::newRow("none stated, no window manager")
        << None << -1 << false << true << NorthWest << TFrameFit::Unframed << "429x224+192+107";
    QTest::newRow("five words stated, the first four the frame")
        << QList<uint>{2, 8, 20, 4, 7} << 1 << false << true << NorthWest << TFrameFit::Fitted
        << "419x200+192+107";
    QTest::newRow("three words stated are no frame")
        << QList<uint>{2, 8, 20} << 1 << false << true << NorthWest << TFrameFit::Unframed
        << "429x224+192+107";
    QTest::newRow("a frame of nothing stated")
        << QList<uint>{0, 0, 0, 0} << 1 << false << true << NorthWest << TFrameFit::Unframed
        << "429x224+192+107";
    QTest::newRow("none stated by a desktop window manager")
        << None << 1 << true << true << NorthWest << TFrameFit::Unframed << "429x224+110+75";
    // No window manager moves it: the place asked is taken within the frame window.
    // A check property of no window names no window manager; of two, its first.
    QTest::newRow("an empty check property")
        << None << 0 << true << true << NorthWest << TFrameFit::Fitted << "409x194+292+157";
    QTest::newRow("two check windows named")
        << None << 2 << true << true << NorthWest << TFrameFit::Unframed << "429x224+110+75";
    QTest::newRow("the tree's frame, core protocol alone")
        << None << -1 << true << true << NorthWest << TFrameFit::Fitted << "409x194+292+157";
    QTest::newRow("the tree's frame, placed by the client's corner")
        << None << -1 << true << true << Static << TFrameFit::Fitted << "409x194+302+182";
}

void X11Test::FitsTheFrameTheServerShows() {
    QFETCH(QList<uint>, stated);
    QFETCH(int, checkWords);
    QFETCH(bool, framed);
    QFETCH(bool, gravityFlag);
    QFETCH(uint, gravity);
    QFETCH(TFrameFit, fit);
    QFETCH(QString, client);

    QWindow Window;
    Window.setGeometry(192, 107, 429, 224);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    xcb_connection_t* X = Connection();
    const auto Client = xcb_window_t(Window.winId());
    QCOMPARE(ClientRect(Client), QStringLiteral("429x224+192+107"));

    if (!stated.isEmpty()) {
        xcb_change_property(X, XCB_PROP_MODE_REPLACE, Client, Atom("_NET_FRAME_EXTENTS"),
                            XCB_ATOM_CARDINAL, 32, std::uint32_t(stated.size()),
                            stated.constData());
    }
    const xcb_atom_t Check = Atom("_NET_SUPPORTING_WM_CHECK");
    if (checkWords >= 0) {
        const std::array<xcb_window_t, 2> Named{Client, Client};
        xcb_change_property(X, XCB_PROP_MODE_REPLACE, Root(), Check, XCB_ATOM_WINDOW, 32,
                            std::uint32_t(checkWords), Named.data());
    }
    const xcb_window_t Frame = xcb_generate_id(X);
    if (framed) {
        xcb_create_window(X, XCB_COPY_FROM_PARENT, Frame, Root(), 100, 50, 449, 254, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(X, Frame);
        xcb_reparent_window(X, Client, Frame, 10, 25);
    }
    // WM_NORMAL_HINTS: the flags (a place and a size given, size steps, the gravity), then
    // the words up to the gravity, the last.
    std::array<std::uint32_t, 18> Hints{};
    Hints[0] = (1U << 2) | (1U << 3) | (1U << 6) | (gravityFlag ? 1U << 9 : 0U);
    Hints[9] = 2;
    Hints[10] = 2;
    Hints[17] = gravity;
    xcb_change_property(X, XCB_PROP_MODE_REPLACE, Client, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, Hints.data());
    Sync();

    QCOMPARE(FitFrameOnX(Window, QRect(192, 107, 429, 224)), fit);
    QCOMPARE(ClientRect(Client), client);
    // The window manager's check is read, never taken away.
    QCOMPARE(WindowWords(Root(), Check), checkWords);
    if (framed) {
        xcb_reparent_window(X, Client, Root(), 0, 0);
        xcb_destroy_window(X, Frame);
    }
}

// What another client may leave in other shapes than the standards' is read as nothing: a
// frame stated in 16-bit words is none, and size hints of another length stay as they are (here
// the 15 words that clients wrote before the base size and the gravity).
void X11Test::LeavesPropertiesOfOtherShapesAlone() {
    QWindow Window;
    Window.setGeometry(192, 107, 429, 224);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    xcb_connection_t* X = Connection();
    const auto Client = xcb_window_t(Window.winId());
    const xcb_window_t Named = Client;
    xcb_change_property(X, XCB_PROP_MODE_REPLACE, Root(), Atom("_NET_SUPPORTING_WM_CHECK"),
                        XCB_ATOM_WINDOW, 32, 1, &Named);
    const std::array<std::uint16_t, 8> Narrow{2, 0, 8, 0, 20, 0, 4, 0};
    xcb_change_property(X, XCB_PROP_MODE_REPLACE, Client, Atom("_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 16, 8, Narrow.data());
    Sync();
    QCOMPARE(FitFrameOnX(Window, QRect(192, 107, 429, 224)), TFrameFit::Unframed);
    QCOMPARE(ClientRect(Client), QStringLiteral("429x224+192+107"));

    const std::array<std::uint32_t, 4> Stated{2, 8, 20, 4};
    xcb_change_property(X, XCB_PROP_MODE_REPLACE, Client, Atom("_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, Stated.data());
    std::array<std::uint32_t, 15> Old{};
    Old[0] = (1U << 3) | (1U << 6); // a size given, and size steps
    Old[3] = 429;
    Old[4] = 224;
    Old[9] = 2;
    Old[10] = 2;
    xcb_change_property(X, XCB_PROP_MODE_REPLACE, Client, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 15, Old.data());
    Sync();
    QCOMPARE(FitFrameOnX(Window, QRect(192, 107, 429, 224)), TFrameFit::Fitted);
    QCOMPARE(ClientRect(Client), QStringLiteral("419x200+192+107"));
    xcb_get_property_reply_t* Hints = xcb_get_property_reply(
        X, xcb_get_property(X, 0, Client, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 32),
        nullptr);
    QVERIFY(Hints != nullptr);
    const QByteArray Left(static_cast<const char*>(xcb_get_property_value(Hints)),
                          xcb_get_property_value_length(Hints));
    std::free(Hints);
    QCOMPARE(Left, QByteArray(reinterpret_cast<const char*>(Old.data()), sizeof Old));
}

// Without a window manager nothing frames the window, and each of its exposes, moves and
// resizes asks again: a long session of them holds no more.
void X11Test::FittingAnUnframedWindowKeepsMemoryFlat() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer holds freed memory back: resident size says nothing here");
#endif
    QWindow Window;
    Window.setGeometry(192, 107, 429, 224);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    const QRect Outer(192, 107, 429, 224);
    for (int I = 0; I < 200; ++I) {
        (void)FitFrameOnX(Window, Outer);
    }
    const long long Before = ResidentBytes();
    for (int I = 0; I < 10000; ++I) {
        QCOMPARE(FitFrameOnX(Window, Outer), TFrameFit::Unframed);
    }
    QVERIFY2(ResidentBytes() - Before < 1024 * 1024,
             qPrintable(QStringLiteral("grew by %1 bytes").arg(ResidentBytes() - Before)));
}

QTEST_MAIN(X11Test)
#include "X11Test.moc"
