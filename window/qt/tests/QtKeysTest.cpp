#include "window/qt/QtKeys.h"

#include <QKeyEvent>
#include <QTest>

using keymap::KeyPressFromQt;
using keymap::ShortCutFromKey;
using keymap::TAltGr;
using keymap::TShortCut;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class QtKeysTest : public QObject {
    Q_OBJECT
private slots:
    void MapsQtKeysToVirtualKeys_data();
    void MapsQtKeysToVirtualKeys();
    void ReadsAltGrAsCtrlAlt_data();
    void ReadsAltGrAsCtrlAlt();
    void ReadsAltGrOffAnyDesktop();
};

void QtKeysTest::MapsQtKeysToVirtualKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<uint>("keySymbol");
    QTest::addColumn<uint>("expected");

    const Qt::KeyboardModifiers None;
    const Qt::KeyboardModifiers Pad = Qt::KeypadModifier;
    const auto Row = [](const char* Name, int Key, Qt::KeyboardModifiers Modifiers, uint Scan,
                        uint Expected) {
        QTest::newRow(Name) << Key << Modifiers << Scan << 0u << Expected;
    };
    // With the key symbol that the xcb and wayland platforms give.
    const auto SymbolRow = [](const char* Name, int Key, Qt::KeyboardModifiers Modifiers, uint Scan,
                              uint Symbol, uint Expected) {
        QTest::newRow(Name) << Key << Modifiers << Scan << Symbol << Expected;
    };
    Row("letter", Qt::Key_U, None, 0, 0x55);
    Row("shifted letter", Qt::Key_U, Qt::ShiftModifier, 30, 0x2055);
    Row("ctrl letter", Qt::Key_U, Qt::ControlModifier, 30, 0x4055);
    Row("all modifiers", Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
        0, 0xE02E);
    Row("layout letter wins over position", Qt::Key_A, None, 24, 0x41);
    Row("non-Latin letter by position", 0x0423, None, 30, 0x55);
    Row("digit", Qt::Key_1, None, 10, 0x31);
    Row("shift+1 by scan code", Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x2031);
    Row("shift+1 unshifted by US layout", Qt::Key_Exclam, Qt::ShiftModifier, 0, 0x2031);
    Row("digit row of another layout", Qt::Key_Ampersand, None, 10, 0x31);
    Row("semicolon", Qt::Key_Semicolon, None, 47, 0xBA);
    Row("colon", Qt::Key_Colon, Qt::ShiftModifier, 0, 0x20BA);
    Row("question mark", Qt::Key_Question, Qt::ShiftModifier, 0, 0x20BF);
    Row("backslash", Qt::Key_Backslash, None, 51, 0xDC);
    Row("pad digit", Qt::Key_5, Pad, 84, 0x65);
    Row("pad zero", Qt::Key_0, Pad, 0, 0x60);
    Row("pad multiply", Qt::Key_Asterisk, Pad, 0, 0x6A);
    Row("pad add", Qt::Key_Plus, Pad, 0, 0x6B);
    Row("pad subtract", Qt::Key_Minus, Pad, 0, 0x6D);
    Row("pad decimal", Qt::Key_Period, Pad, 0, 0x6E);
    Row("pad divide", Qt::Key_Slash, Pad, 0, 0x6F);
    Row("pad enter", Qt::Key_Enter, Pad, 0, 0x0D);
    Row("pad home without num lock", Qt::Key_Home, Pad, 0, 0x24);
    Row("pad 5 without num lock", Qt::Key_Clear, Pad, 0, 0x0C);
    Row("F1", Qt::Key_F1, None, 0, 0x70);
    Row("F24", Qt::Key_F24, None, 0, 0x87);
    Row("alt F4", Qt::Key_F4, Qt::AltModifier, 0, 0x8073);
    Row("ctrl alone", Qt::Key_Control, None, 37, 0x4011);
    Row("ctrl alone, flagged", Qt::Key_Control, Qt::ControlModifier, 37, 0x4011);
    Row("shift alone", Qt::Key_Shift, None, 50, 0x2010);
    Row("alt alone", Qt::Key_Alt, None, 64, 0x8012);
    Row("tab", Qt::Key_Tab, None, 23, 0x09);
    Row("shift tab", Qt::Key_Backtab, Qt::ShiftModifier, 23, 0x2009);
    Row("ctrl tab", Qt::Key_Tab, Qt::ControlModifier, 23, 0x4009);
    Row("escape", Qt::Key_Escape, None, 9, 0x1B);
    Row("return", Qt::Key_Return, None, 36, 0x0D);
    Row("space", Qt::Key_Space, None, 65, 0x20);
    Row("backspace", Qt::Key_Backspace, None, 22, 0x08);
    Row("page up", Qt::Key_PageUp, None, 0, 0x21);
    Row("insert", Qt::Key_Insert, None, 0, 0x2D);
    Row("super", Qt::Key_Super_L, None, 133, 0x5B);
    Row("menu", Qt::Key_Menu, None, 135, 0x5D);
    Row("print", Qt::Key_Print, None, 107, 0x2C);
    Row("pause", Qt::Key_Pause, None, 127, 0x13);
    Row("ctrl+break", Qt::Key_Pause, Qt::ControlModifier, 127, 0x4003);
    Row("caps lock", Qt::Key_CapsLock, None, 66, 0x14);
    Row("num lock", Qt::Key_NumLock, None, 77, 0x90);
    Row("scroll lock", Qt::Key_ScrollLock, None, 78, 0x91);
    // Wayland: no keypad flag, keypad 5 is the digit 5; only its symbol tells.
    SymbolRow("wayland pad 0", Qt::Key_0, None, 90, 0xFFB0, 0x60);
    SymbolRow("wayland pad 5", Qt::Key_5, None, 84, 0xFFB5, 0x65);
    SymbolRow("wayland pad 9", Qt::Key_9, None, 81, 0xFFB9, 0x69);
    SymbolRow("wayland pad multiply", Qt::Key_Asterisk, None, 63, 0xFFAA, 0x6A);
    SymbolRow("wayland pad add", Qt::Key_Plus, None, 86, 0xFFAB, 0x6B);
    SymbolRow("wayland ctrl+shift+pad add", Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier,
              86, 0xFFAB, 0x606B);
    SymbolRow("wayland pad separator", Qt::Key_Comma, None, 91, 0xFFAC, 0x6E);
    SymbolRow("wayland pad subtract", Qt::Key_Minus, None, 82, 0xFFAD, 0x6D);
    SymbolRow("wayland pad decimal", Qt::Key_Period, None, 91, 0xFFAE, 0x6E);
    SymbolRow("wayland pad divide", Qt::Key_Slash, None, 106, 0xFFAF, 0x6F);
    SymbolRow("wayland pad enter", Qt::Key_Enter, None, 104, 0xFF8D, 0x0D);
    SymbolRow("wayland pad 5 without num lock", Qt::Key_Clear, None, 84, 0xFF9D, 0x0C);
    SymbolRow("wayland pad home without num lock", Qt::Key_Home, None, 79, 0xFF95, 0x24);
    SymbolRow("x11 pad 5, flag and symbol", Qt::Key_5, Pad, 84, 0xFFB5, 0x65);
    SymbolRow("digit row 5 with its symbol", Qt::Key_5, None, 14, 0x35, 0x35);
    // A virtual keyboard gives made-up codes: a digit goes by its symbol, not its code.
    SymbolRow("digit 2 on the code of 1", Qt::Key_2, None, 10, 0x32, 0x32);
    SymbolRow("digit 1 on the code of 2", Qt::Key_1, None, 11, 0x31, 0x31);
    SymbolRow("digit 1 on the code of Esc", Qt::Key_1, None, 9, 0x31, 0x31);
    SymbolRow("shift+digit 1 on a made-up code", Qt::Key_1, Qt::ShiftModifier, 9, 0x31, 0x2031);
    SymbolRow("digit 0 on the code of 1", Qt::Key_0, None, 10, 0x30, 0x30);
    SymbolRow("digit 9 on the code of 1", Qt::Key_9, None, 10, 0x39, 0x39);
    SymbolRow("letter on a made-up code", Qt::Key_X, None, 10, 0x78, 0x58);
    // The French layout's digit row: symbols that are not digits go by position.
    SymbolRow("french &", Qt::Key_Ampersand, None, 10, 0x26, 0x31);
    SymbolRow("french shift+& is 1", Qt::Key_1, Qt::ShiftModifier, 10, 0x31, 0x2031);
    SymbolRow("french e acute", Qt::Key_Eacute, None, 11, 0xE9, 0x32);
    SymbolRow("us shift+1", Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x21, 0x2031);
    // Its comma lies on the US M key: a character of ASCII never goes by a letter's place.
    SymbolRow("french comma", Qt::Key_Comma, None, 58, 0x2C, 0xBC);
    // The first character past ASCII goes by its place, as a Cyrillic letter does; the last of
    // ASCII, which no US key types, has no key.
    Row("U+0080 on the place of A", 0x80, None, 38, 0x41);
    Row("U+007F on the place of A", 0x7F, None, 38, 0xFF);
    // Windows makes AltGr of Ctrl and Alt: alone, it arrives as Alt with Ctrl held.
    Row("altgr alone", Qt::Key_AltGr, None, 108, 0xC012);
    Row("pad decimal typing a comma", Qt::Key_Comma, Pad, 0, 0x6E);

    // Every letter key of a US keyboard: by its symbol, and by its X11 key code when the
    // layout's letter is not Latin (Cyrillic here).
    struct TLetter {
        char Letter;
        uint Scan;
    };
    const TLetter Letters[] = {
        {'A', 38}, {'B', 56}, {'C', 54}, {'D', 40}, {'E', 26}, {'F', 41}, {'G', 42},
        {'H', 43}, {'I', 31}, {'J', 44}, {'K', 45}, {'L', 46}, {'M', 58}, {'N', 57},
        {'O', 32}, {'P', 33}, {'Q', 24}, {'R', 27}, {'S', 39}, {'T', 28}, {'U', 30},
        {'V', 55}, {'W', 25}, {'X', 53}, {'Y', 29}, {'Z', 52},
    };
    for (const auto& [Letter, Scan] : Letters) {
        QTest::addRow("letter %c", Letter) << int(Letter) << None << Scan << 0u << uint(Letter);
        QTest::addRow("ctrl+letter %c", Letter)
            << int(Letter) << Qt::KeyboardModifiers(Qt::ControlModifier) << 0u << 0u
            << (0x4000u | uint(Letter));
        QTest::addRow("cyrillic on the place of %c", Letter)
            << 0x0416 << None << Scan << 0u << uint(Letter);
    }

    // Every digit and punctuation key of the US layout: its X11 key code, its two characters
    // and its virtual key. With the key code each character goes by the key's place; without
    // it (platforms other than xcb and wayland), by the US layout.
    struct TPunctuation {
        uint Scan;
        char Plain;
        char Shifted;
        uint Code;
    };
    const TPunctuation Keys[] = {
        {10, '1', '!', 0x31}, {11, '2', '@', 0x32},  {12, '3', '#', 0x33}, {13, '4', '$', 0x34},
        {14, '5', '%', 0x35}, {15, '6', '^', 0x36},  {16, '7', '&', 0x37}, {17, '8', '*', 0x38},
        {18, '9', '(', 0x39}, {19, '0', ')', 0x30},  {20, '-', '_', 0xBD}, {21, '=', '+', 0xBB},
        {34, '[', '{', 0xDB}, {35, ']', '}', 0xDD},  {47, ';', ':', 0xBA}, {48, '\'', '"', 0xDE},
        {49, '`', '~', 0xC0}, {51, '\\', '|', 0xDC}, {59, ',', '<', 0xBC}, {60, '.', '>', 0xBE},
        {61, '/', '?', 0xBF},
    };
    const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
    for (const auto& [Scan, Plain, Shifted, Code] : Keys) {
        QTest::addRow("key %u: %c", Scan, Plain) << int(Plain) << None << Scan << 0u << Code;
        QTest::addRow("key %u: %c", Scan, Shifted)
            << int(Shifted) << Shift << Scan << 0u << (0x2000u | Code);
        QTest::addRow("no key code: %c", Plain) << int(Plain) << None << 0u << 0u << Code;
        QTest::addRow("no key code: %c", Shifted)
            << int(Shifted) << Shift << 0u << 0u << (0x2000u | Code);
    }
    Row("the 102nd key", Qt::Key_Less, None, 94, 0xE2);
    // A character the US layout lacks (an e acute, as a French layout types on the digit row)
    // names its key by its X11 key code alone.
    for (const auto& [Scan, Plain, Shifted, Code] : Keys) {
        QTest::addRow("e acute on key %u", Scan)
            << int(Qt::Key_Eacute) << None << Scan << 0u << Code;
    }
    Row("e acute on the 102nd key", Qt::Key_Eacute, None, 94, 0xE2);

    // The keypad's digits, by Qt's keypad flag and by their X11 key symbols.
    struct TPadDigit {
        uint Scan;
        uint Code;
    };
    const TPadDigit PadDigits[] = {{90, 0x60}, {87, 0x61}, {88, 0x62}, {89, 0x63}, {83, 0x64},
                                   {84, 0x65}, {85, 0x66}, {79, 0x67}, {80, 0x68}, {81, 0x69}};
    for (int Digit = 0; Digit <= 9; ++Digit) {
        const auto& [Scan, Code] = PadDigits[Digit];
        QTest::addRow("pad %d flagged", Digit) << Qt::Key_0 + Digit << Pad << Scan << 0u << Code;
        QTest::addRow("pad %d by symbol", Digit)
            << Qt::Key_0 + Digit << None << Scan << 0xFFB0u + uint(Digit) << Code;
    }
    // The other named keys, each with the virtual key Windows gives it.
    const std::pair<int, uint> Named[] = {
        {Qt::Key_Cancel, 0x03},        {Qt::Key_Hangul, 0x15},
        {Qt::Key_Kanji, 0x19},         {Qt::Key_Hangul_Hanja, 0x19},
        {Qt::Key_Henkan, 0x1C},        {Qt::Key_Muhenkan, 0x1D},
        {Qt::Key_PageDown, 0x22},      {Qt::Key_End, 0x23},
        {Qt::Key_Right, 0x27},         {Qt::Key_Up, 0x26},
        {Qt::Key_Down, 0x28},          {Qt::Key_Select, 0x29},
        {Qt::Key_Printer, 0x2A},       {Qt::Key_Execute, 0x2B},
        {Qt::Key_SysReq, 0x2C},        {Qt::Key_Help, 0x2F},
        {Qt::Key_Meta, 0x5B},          {Qt::Key_Super_R, 0x5C},
        {Qt::Key_Sleep, 0x5F},         {Qt::Key_Back, 0xA6},
        {Qt::Key_Forward, 0xA7},       {Qt::Key_Refresh, 0xA8},
        {Qt::Key_Stop, 0xA9},          {Qt::Key_Search, 0xAA},
        {Qt::Key_Favorites, 0xAB},     {Qt::Key_HomePage, 0xAC},
        {Qt::Key_VolumeMute, 0xAD},    {Qt::Key_VolumeDown, 0xAE},
        {Qt::Key_VolumeUp, 0xAF},      {Qt::Key_MediaNext, 0xB0},
        {Qt::Key_MediaPrevious, 0xB1}, {Qt::Key_MediaStop, 0xB2},
        {Qt::Key_MediaPlay, 0xB3},     {Qt::Key_MediaTogglePlayPause, 0xB3},
        {Qt::Key_LaunchMail, 0xB4},    {Qt::Key_Play, 0xFA},
        {Qt::Key_Zoom, 0xFB},
    };
    for (const auto& [Key, Code] : Named) {
        QTest::addRow("named key 0x%x", Key) << Key << None << 0u << 0u << Code;
    }
    Row("key without a code", Qt::Key_unknown, None, 0, 0xFF);
    Row("F25 has no code", Qt::Key_F25, None, 0, 0xFF);
}

void QtKeysTest::MapsQtKeysToVirtualKeys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(uint, scanCode);
    QFETCH(uint, keySymbol);
    QFETCH(uint, expected);
    const auto Press = KeyPressFromQt(key, modifiers, scanCode, keySymbol);
    QCOMPARE(uint(ShortCutFromKey(Press.Key, Press.Shift)), expected);
}

// Keys pressed with AltGr, as the xcb platform gives them (Qt's group-switch flag, the key's
// first level read from the X server) and the wayland one (no flag, first level unknown).
void QtKeysTest::ReadsAltGrAsCtrlAlt_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<uint>("keySymbol");
    QTest::addColumn<int>("levelOneKey");
    QTest::addColumn<uint>("levelOneSymbol");
    QTest::addColumn<uint>("expected");

    const Qt::KeyboardModifiers X = Qt::GroupSwitchModifier;
    const Qt::KeyboardModifiers None;
    const auto Row = [](const char* Name, int Key, Qt::KeyboardModifiers Modifiers, uint Scan,
                        uint Symbol, int LevelOne, uint LevelOneSymbol, uint Expected) {
        QTest::newRow(Name) << Key << Modifiers << Scan << Symbol << LevelOne << LevelOneSymbol
                            << Expected;
    };
    // The key of the first level, not the character AltGr types ("@" would be the 2 key).
    Row("german altgr+q (@)", Qt::Key_At, X, 24, 0x40, Qt::Key_Q, 0x71, 0xC051);
    Row("german altgr+e (euro)", 0x20AC, X, 26, 0x20AC, Qt::Key_E, 0x65, 0xC045);
    Row("german altgr+m (micro)", 0x39C, X, 58, 0x7EC, Qt::Key_M, 0x6D, 0xC04D);
    Row("german altgr+2 (superscript 2)", 0xB2, X, 11, 0xB2, Qt::Key_2, 0x32, 0xC032);
    Row("german shift+altgr+q (omega)", 0x3A9, X | Qt::ShiftModifier, 24, 0x7D9, Qt::Key_Q, 0x71,
        0xE051);
    // On the French layout the digit row types no digits and the letters lie elsewhere.
    Row("french altgr+0 (@)", Qt::Key_At, X, 19, 0x40, Qt::Key_Agrave, 0xE0, 0xC030);
    Row("french altgr+e (euro)", 0x20AC, X, 26, 0x20AC, Qt::Key_E, 0x65, 0xC045);
    Row("french q key is q, not its place's a", 0x0000, X, 38, 0, Qt::Key_Q, 0x71, 0xC051);
    Row("french a key is a, not its place's q", Qt::Key_AE, X, 24, 0xE6, Qt::Key_A, 0x61, 0xC041);
    // Keys without a character keep their own codes.
    Row("altgr alone on x", Qt::Key_AltGr, X, 92, 0xFE03, 0, 0, 0xC012);
    Row("altgr+left", Qt::Key_Left, X, 113, 0xFF51, 0, 0xFF51, 0xC025);
    Row("altgr+f4", Qt::Key_F4, X, 70, 0xFFC1, 0, 0xFFC1, 0xC073);
    Row("altgr+keypad 5", Qt::Key_5, X, 84, 0xFFB5, Qt::Key_5, 0xFFB5, 0xC065);
    Row("altgr+space", Qt::Key_Space, X, 65, 0x20, Qt::Key_Space, 0x20, 0xC020);
    // Without the first level the key's place decides; a virtual keyboard's letter is itself.
    Row("wayland altgr+q (@) by place", Qt::Key_At, None, 24, 0x40, 0, 0, 0xC051);
    Row("wayland altgr+0 (}) by place", Qt::Key_BraceRight, None, 19, 0x7D, 0, 0, 0xC030);
    Row("virtual keyboard q on a made-up code", Qt::Key_Q, None, 9, 0x71, 0, 0, 0xC051);
    Row("virtual keyboard @ on a made-up code", Qt::Key_At, None, 9, 0x40, 0, 0, 0xC032);
    Row("virtual keyboard a on the code of q", Qt::Key_A, None, 24, 0x61, 0, 0, 0xC041);
    Row("virtual keyboard z on the code of y", Qt::Key_Z, None, 29, 0x7A, 0, 0, 0xC05A);
    Row("virtual keyboard 0 on the code of 1", Qt::Key_0, None, 10, 0x30, 0, 0, 0xC030);
    Row("virtual keyboard 9 on the code of 1", Qt::Key_9, None, 10, 0x39, 0, 0, 0xC039);
}

void QtKeysTest::ReadsAltGrAsCtrlAlt() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(uint, scanCode);
    QFETCH(uint, keySymbol);
    QFETCH(int, levelOneKey);
    QFETCH(uint, levelOneSymbol);
    QFETCH(uint, expected);
    const auto Press = KeyPressFromQt(key, modifiers, scanCode, keySymbol,
                                      TAltGr{true, levelOneKey, levelOneSymbol});
    QCOMPARE(uint(ShortCutFromKey(Press.Key, Press.Shift)), expected);
}

// A key event where no X server or compositor gives codes (here no platform at all): AltGr is
// Qt's group-switch flag, and the key is the one Qt names.
void QtKeysTest::ReadsAltGrOffAnyDesktop() {
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        uint Expected;
    } Cases[] = {
        {Qt::Key_Q, Qt::GroupSwitchModifier, 0xC051},
        {Qt::Key_Q, Qt::GroupSwitchModifier | Qt::ShiftModifier, 0xE051},
        {Qt::Key_AltGr, Qt::NoModifier, 0xC012},
        {Qt::Key_Q, Qt::NoModifier, 0x0051},
    };
    for (const auto& Case : Cases) {
        const QKeyEvent Event(QEvent::KeyPress, Case.Key, Case.Modifiers);
        const auto Press = KeyPressFromQt(Event);
        QCOMPARE(uint(ShortCutFromKey(Press.Key, Press.Shift)), Case.Expected);
    }
}

QTEST_GUILESS_MAIN(QtKeysTest)
#include "QtKeysTest.moc"
