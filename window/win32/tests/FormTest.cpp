// The Windows form, driven by the key and mouse messages the system sends it.

#include "actions/KeyboardActions.h"
#include "window/win32/Application.h"
#include "window/win32/Unit1.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace keymap::win32 {
namespace {

const std::string MoveUp = "Move Up Key Pressed";
const std::string Unimplemented = "( unimplemented key )";

// Dispatches every waiting message; true when one of them asked the program to terminate.
bool QuitPosted() {
    bool Quit = false;
    MSG Message;
    while (PeekMessageA(&Message, nullptr, 0, 0, PM_REMOVE)) {
        if (Message.message == WM_QUIT) {
            Quit = true;
        } else {
            TranslateMessage(&Message);
            DispatchMessageA(&Message);
        }
    }
    return Quit;
}

// Sends a key-down as the system does: Shift and Ctrl in the key state, Alt in the context
// bit, and WM_SYSKEYDOWN when Alt is held.
void SendKey(HWND Window, WORD Key, TShiftState Shift = {}) {
    BYTE State[256] = {};
    if (Shift.Contains(TShiftFlag::Shift)) {
        State[VK_SHIFT] = 0x80;
    }
    if (Shift.Contains(TShiftFlag::Ctrl)) {
        State[VK_CONTROL] = 0x80;
    }
    const bool Alt = Shift.Contains(TShiftFlag::Alt);
    if (Alt) {
        State[VK_MENU] = 0x80;
    }
    SetKeyboardState(State);
    const LPARAM KeyData =
        1 | static_cast<LPARAM>(MapVirtualKeyA(Key, 0) << 16) | (Alt ? 1L << 29 : 0);
    SendMessageA(Window, Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, Key, KeyData);
    BYTE Released[256] = {};
    SetKeyboardState(Released);
}

struct TInk {
    int Blue = 0;
    int Black = 0;
    bool Shadowed = false; // some blue pixel has black one pixel right and down
    RECT BlueBounds{INT_MAX, INT_MAX, -1, -1};
    std::set<std::pair<int, int>> BluePixels;
    std::set<std::pair<int, int>> BlackPixels;
};

constexpr int InkWidth = 330;
constexpr int InkHeight = 130;

// The pixels of a canvas that Paint fills, left of and above the button.
template <class TPaint> TInk InkOfPainted(TPaint&& Paint) {
    constexpr int Width = InkWidth;
    constexpr int Height = InkHeight;
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof Info.bmiHeader;
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    const HDC Canvas = CreateCompatibleDC(nullptr);
    const HBITMAP Bitmap = CreateDIBSection(Canvas, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    const HGDIOBJ Previous = SelectObject(Canvas, Bitmap);
    Paint(Canvas);
    GdiFlush();
    const auto* Pixels = static_cast<const std::uint32_t*>(Bits);
    const auto At = [&](int X, int Y) { return Pixels[Y * Width + X] & 0xFFFFFF; };
    TInk Ink;
    for (int Y = 0; Y < Height; ++Y) {
        for (int X = 0; X < Width; ++X) {
            if (At(X, Y) == 0x0000FF) { // blue in a DIB's blue-green-red order
                ++Ink.Blue;
                Ink.BlueBounds = {std::min<LONG>(Ink.BlueBounds.left, X),
                                  std::min<LONG>(Ink.BlueBounds.top, Y),
                                  std::max<LONG>(Ink.BlueBounds.right, X),
                                  std::max<LONG>(Ink.BlueBounds.bottom, Y)};
                Ink.Shadowed =
                    Ink.Shadowed || (X + 1 < Width && Y + 1 < Height && At(X + 1, Y + 1) == 0);
                Ink.BluePixels.insert({X, Y});
            } else if (At(X, Y) == 0) {
                ++Ink.Black;
                Ink.BlackPixels.insert({X, Y});
            }
        }
    }
    SelectObject(Canvas, Previous);
    DeleteObject(Bitmap);
    DeleteDC(Canvas);
    return Ink;
}

// The feedback's pixels as the form paints its client area.
TInk InkOf(HWND Form) {
    return InkOfPainted([Form](HDC Canvas) {
        SendMessageA(Form, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Canvas),
                     PRF_CLIENT | PRF_ERASEBKGND);
    });
}

// The feedback's pixels as the screen shows the form's client area: what its own WM_PAINT and
// the system's erasing left there, not a painting of the test's own.
TInk InkOnScreen(HWND Form) {
    RedrawWindow(Form, nullptr, nullptr, RDW_UPDATENOW);
    return InkOfPainted([Form](HDC Canvas) {
        const HDC Window = GetDC(Form);
        BitBlt(Canvas, 0, 0, InkWidth, InkHeight, Window, 0, 0, SRCCOPY);
        ReleaseDC(Form, Window);
    });
}

// The colour at (X, Y) of the form's client area on the screen.
COLORREF PixelOnScreen(HWND Form, int X, int Y) {
    const HDC Window = GetDC(Form);
    const COLORREF Pixel = GetPixel(Window, X, Y);
    ReleaseDC(Form, Window);
    return Pixel;
}

// Text as the form must draw it in blue: the form's face, Height pixels high (14 points: 19
// at 96 pixels per inch), its top-left corner at (32, 32), on a white canvas.
TInk BlueTextAt32(const std::string& Text, int Height = 19) {
    return InkOfPainted([&Text, Height](HDC Canvas) {
        const RECT All{0, 0, InkWidth, InkHeight};
        FillRect(Canvas, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const HFONT Font =
            CreateFontA(-Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
        const HGDIOBJ Previous = SelectObject(Canvas, Font);
        SetBkMode(Canvas, TRANSPARENT);
        SetTextColor(Canvas, RGB(0, 0, 255));
        ExtTextOutA(Canvas, 32, 32, 0, nullptr, Text.c_str(), static_cast<UINT>(Text.size()),
                    nullptr);
        SelectObject(Canvas, Previous);
        DeleteObject(Font);
    });
}

class Win32Form : public ::testing::Test {
protected:
    void SetUp() override { RemoveMap(); }
    void TearDown() override {
        RemoveMap();
        (void)QuitPosted();
    }
    // The folder may have letters outside the ANSI code page: the path goes as UTF-8, then
    // wide.
    static std::filesystem::path MapPath() {
        const std::string Path = BesideExecutable("keyboard.ini").value();
        return std::u8string(Path.begin(), Path.end());
    }
    static void RemoveMap() {
        std::error_code Ignored;
        std::filesystem::remove(MapPath(), Ignored);
    }
    static void WriteMap(std::string_view Entries) {
        std::ofstream(MapPath(), std::ios::binary) << "[KeyboardMap]\r\n" << Entries;
    }
};

TEST_F(Win32Form, KeysFireTheirActions) {
    struct TCase {
        const char* Name;
        const char* Entries; // nullptr: no file
        WORD Key;
        TShiftState Shift;
        std::string Feedback;
        bool Closes;
    };
    const TShiftState None;
    const char* VkUp = "MoveUp=VK_UP\r\nClose=Esc\r\n";
    const char* CtrlU = "MoveUp=Ctrl+U\r\nClose=Alt+X\r\n";
    const TCase Cases[] = {
        {"VK_UP: up", VkUp, VK_UP, None, MoveUp, false},
        {"VK_UP: down", VkUp, VK_DOWN, None, Unimplemented, false},
        {"VK_UP: shift+up", VkUp, VK_UP, TShiftFlag::Shift, Unimplemented, false},
        {"Esc closes", VkUp, VK_ESCAPE, None, Unimplemented, true},
        {"Ctrl+U: U", CtrlU, 'U', None, Unimplemented, false},
        {"Ctrl+U: ctrl+U", CtrlU, 'U', TShiftFlag::Ctrl, MoveUp, false},
        {"Ctrl+U: ctrl+shift+U", CtrlU, 'U', TShiftFlag::Ctrl | TShiftFlag::Shift, Unimplemented,
         false},
        {"Alt+X closes", CtrlU, 'X', TShiftFlag::Alt, Unimplemented, true},
        {"ctrl alone", "MoveUp=VK_CONTROL\r\n", VK_CONTROL, TShiftFlag::Ctrl, Unimplemented, false},
        {"pad 5", "MoveUp=VK_NUMPAD5\r\n", VK_NUMPAD5, None, MoveUp, false},
        {"main row 5 is not pad 5", "MoveUp=VK_NUMPAD5\r\n", '5', None, Unimplemented, false},
        {"Tab never arrives", "MoveUp=Tab\r\nClose=Tab\r\n", VK_TAB, None, "", false},
        {"Shift+Tab never arrives", "MoveUp=Shift+Tab\r\n", VK_TAB, TShiftFlag::Shift, "", false},
        {"Ctrl+Tab arrives", "Close=Ctrl+Tab\r\n", VK_TAB, TShiftFlag::Ctrl, Unimplemented, true},
        {"one shortcut for both", "MoveUp=Esc\r\nClose=Esc\r\n", VK_ESCAPE, None, MoveUp, true},
        {"no file", nullptr, VK_ESCAPE, None, Unimplemented, false},
        {"Alt+F4 closes unmapped", VkUp, VK_F4, TShiftFlag::Alt, Unimplemented, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        RemoveMap();
        if (Case.Entries != nullptr) {
            WriteMap(Case.Entries);
        }
        TForm1 Form;
        Form.Show(SW_SHOWNORMAL);
        (void)QuitPosted();
        SendKey(Form.Handle(), Case.Key, Case.Shift);
        EXPECT_EQ(QuitPosted(), Case.Closes);
        EXPECT_EQ(Form.Feedback(), Case.Feedback);
    }
}

// Alt is the key data's context bit, whatever the key state says.
TEST_F(Win32Form, AltComesFromTheKeyData) {
    WriteMap("MoveUp=Alt+U\r\n");
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    BYTE State[256] = {};
    State[VK_MENU] = 0x80;
    SetKeyboardState(State);
    SendMessageA(Form.Handle(), WM_KEYDOWN, 'U', 1);
    EXPECT_EQ(Form.Feedback(), Unimplemented) << "Alt down, no context bit";
    BYTE Released[256] = {};
    SetKeyboardState(Released);
    SendMessageA(Form.Handle(), WM_SYSKEYDOWN, 'U', 1 | (1L << 29));
    EXPECT_EQ(Form.Feedback(), MoveUp) << "the context bit, Alt up";
    EXPECT_FALSE(QuitPosted());
}

TEST_F(Win32Form, ButtonCloses) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    SendMessageA(Form.ButtonClose, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(Form.ButtonClose, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    // The program's exit status is the quit message's: 0, a normal end.
    MSG Quit;
    ASSERT_TRUE(PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(Quit.wParam, 0u);
}

// The button looks pushed while the mouse holds it down over it, and only then.
TEST_F(Win32Form, ButtonLooksPushedWhileHeldOverIt) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    const HWND Button = Form.ButtonClose;
    const auto Pushed = [Button] {
        return (SendMessageA(Button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    };
    const struct {
        const char* Step;
        UINT Message;
        POINT At;
        bool Pushed;
    } Steps[] = {
        {"passing over it", WM_MOUSEMOVE, {10, 10}, false},
        {"pressed on it", WM_LBUTTONDOWN, {10, 10}, true},
        {"moved within it", WM_MOUSEMOVE, {20, 12}, true},
        {"moved off it", WM_MOUSEMOVE, {200, 200}, false},
        {"moved back", WM_MOUSEMOVE, {5, 5}, true},
        {"released off it", WM_LBUTTONUP, {200, 200}, false},
        {"passing over it again", WM_MOUSEMOVE, {10, 10}, false},
    };
    for (const auto& Step : Steps) {
        SendMessageA(Button, Step.Message, Step.Message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(Step.At.x, Step.At.y));
        EXPECT_EQ(Pushed(), Step.Pushed) << Step.Step;
    }
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(QuitPosted());
    // Pressed, then the capture taken away: no longer pushed.
    SendMessageA(Button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ASSERT_TRUE(Pushed());
    ReleaseCapture();
    EXPECT_FALSE(Pushed());
    EXPECT_FALSE(QuitPosted());
}

TEST_F(Win32Form, ButtonNeverKeepsTheFocus) {
    WriteMap("MoveUp=Enter\r\n");
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    SetForegroundWindow(Form.Handle());
    SetFocus(Form.Handle());
    (void)QuitPosted();
    // Pressed, then released outside it: no click, and the focus stays with the form.
    SendMessageA(Form.ButtonClose, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(Form.ButtonClose, WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
    EXPECT_FALSE(QuitPosted());
    EXPECT_NE(GetFocus(), Form.ButtonClose);
    SetFocus(Form.ButtonClose);
    (void)QuitPosted();
    EXPECT_NE(GetFocus(), Form.ButtonClose);
    SendKey(Form.Handle(), VK_RETURN);
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(Form.Feedback(), MoveUp);
}

// Only the button's click closes: its other notifications, and a click of another number,
// close nothing.
TEST_F(Win32Form, OnlyTheButtonsClickCloses) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    const auto Command = [&](WORD Id, WORD Notification) {
        SendMessageA(Form.Handle(), WM_COMMAND, MAKEWPARAM(Id, Notification),
                     reinterpret_cast<LPARAM>(Form.ButtonClose));
        MSG Quit;
        return PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
    };
    const WORD Id = static_cast<WORD>(GetDlgCtrlID(Form.ButtonClose));
    EXPECT_FALSE(Command(Id, BN_KILLFOCUS));
    EXPECT_FALSE(Command(Id, BN_DOUBLECLICKED));
    EXPECT_FALSE(Command(Id + 1, BN_CLICKED));
    EXPECT_TRUE(Command(Id, BN_CLICKED));
}

// Every canvas the form takes from the system it gives back, on the screen and in its own
// window: the next one asked for is then the one given back last.
TEST_F(Win32Form, GivesBackEveryCanvasItTakes) {
    const auto Lent = [](HWND Window) {
        const HDC Canvas = GetDC(Window);
        ReleaseDC(Window, Canvas);
        return Canvas;
    };
    const HDC Screen = Lent(nullptr);
    TForm1 Form;
    EXPECT_EQ(Lent(nullptr), Screen);
    Form.Show(SW_SHOWNORMAL);
    const HDC Own = Lent(Form.Handle());
    // Painted at once, and its text measured for its accessible.
    SendKey(Form.Handle(), VK_DOWN);
    ASSERT_EQ(Form.Feedback(), Unimplemented);
    EXPECT_EQ(Lent(Form.Handle()), Own);
}

// Shown, the form is painted at once: nothing of it waits for the next message.
TEST_F(Win32Form, IsPaintedAsSoonAsShown) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    EXPECT_FALSE(GetUpdateRect(Form.Handle(), nullptr, FALSE));
}

// On a canvas of another text colour and font, the shadow is black all the same, and the
// canvas keeps its own font.
TEST_F(Win32Form, PaintsOnACanvasAsItFoundIt) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    SendKey(Form.Handle(), 'A');
    const HGDIOBJ Own = GetStockObject(ANSI_FIXED_FONT);
    HGDIOBJ After = nullptr;
    const TInk Ink = InkOfPainted([&](HDC Canvas) {
        SetTextColor(Canvas, RGB(255, 0, 0));
        SelectObject(Canvas, Own);
        SendMessageA(Form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Canvas), PRF_CLIENT);
        After = GetCurrentObject(Canvas, OBJ_FONT);
    });
    EXPECT_EQ(After, Own);
    EXPECT_GT(Ink.Blue, 50);
    EXPECT_GT(Ink.Black, 10);
}

TEST_F(Win32Form, DrawsBlueTextWithABlackShadow) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    EXPECT_EQ(InkOf(Form.Handle()).Blue, 0);
    SendKey(Form.Handle(), 'A');
    const TInk Ink = InkOf(Form.Handle());
    EXPECT_GT(Ink.Blue, 50);
    EXPECT_GT(Ink.Black, 10);
    EXPECT_TRUE(Ink.Shadowed);
    EXPECT_GE(Ink.BlueBounds.left, 32);
    EXPECT_GE(Ink.BlueBounds.top, 32);
    EXPECT_LT(Ink.BlueBounds.left, 40);
    EXPECT_LT(Ink.BlueBounds.top, 50);
    EXPECT_LE(Ink.BlueBounds.bottom - Ink.BlueBounds.top, 21) << "14 points at 96 pixels per inch";
    const HDC Screen = GetDC(nullptr);
    const int PixelsPerInch = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    ASSERT_EQ(PixelsPerInch, 96);

    // Exactly: the blue where the face puts it, and the shadow that blue moved by (1, 1)
    // wherever the blue does not cover it.
    WriteMap("MoveUp=Up\r\n");
    for (const WORD Key : {WORD('A'), WORD(VK_UP)}) {
        TForm1 Pressed;
        Pressed.Show(SW_SHOWNORMAL);
        SendKey(Pressed.Handle(), Key);
        const std::string Text = Key == VK_UP ? MoveUp : Unimplemented;
        ASSERT_EQ(Pressed.Feedback(), Text);
        const TInk Drawn = InkOf(Pressed.Handle());
        const TInk Expected = BlueTextAt32(Text);
        EXPECT_GT(Expected.Blue, 50);
        EXPECT_TRUE(Drawn.BluePixels == Expected.BluePixels)
            << "blue ink " << Drawn.BlueBounds.left << "," << Drawn.BlueBounds.top << " to "
            << Drawn.BlueBounds.right << "," << Drawn.BlueBounds.bottom << ", expected "
            << Expected.BlueBounds.left << "," << Expected.BlueBounds.top << " to "
            << Expected.BlueBounds.right << "," << Expected.BlueBounds.bottom;
        std::set<std::pair<int, int>> Shadow;
        for (const auto& [X, Y] : Expected.BluePixels) {
            if (!Expected.BluePixels.contains({X + 1, Y + 1})) {
                Shadow.insert({X + 1, Y + 1});
            }
        }
        EXPECT_TRUE(Drawn.BlackPixels == Shadow)
            << Drawn.BlackPixels.size() << " black pixels, " << Shadow.size() << " expected";
    }
}

TEST_F(Win32Form, FeedbackSurvivesTheSystemsRepaint) {
    WriteMap("MoveUp=Up\r\n");
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    SendKey(Form.Handle(), VK_UP);
    const TInk Before = InkOf(Form.Handle());
    RedrawWindow(Form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    (void)QuitPosted();
    const TInk After = InkOf(Form.Handle());
    EXPECT_GT(After.Blue, 50);
    EXPECT_EQ(After.Blue, Before.Blue);
}

// On the screen, through the system's own paint: the background is the button face, and each
// key's text replaces the last one's, whose pixels are erased where the new text does not cover
// them.
TEST_F(Win32Form, EachKeyIsPaintedOverTheLastOnTheButtonFace) {
    WriteMap("MoveUp=Up\r\n");
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    EXPECT_TRUE(IsWindowVisible(Form.Handle()));
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    ASSERT_NE(Face, RGB(255, 255, 255));
    ASSERT_NE(Face, RGB(0, 0, 0));
    EXPECT_EQ(InkOnScreen(Form.Handle()).Blue, 0);
    EXPECT_EQ(InkOnScreen(Form.Handle()).Black, 0);
    for (const POINT At : {POINT{0, 0}, POINT{31, 31}, POINT{300, 100}, POINT{200, 150}}) {
        EXPECT_EQ(PixelOnScreen(Form.Handle(), At.x, At.y), Face) << At.x << "," << At.y;
    }

    const struct {
        WORD Key;
        std::string Text;
    } Keys[] = {{VK_UP, MoveUp}, {'A', Unimplemented}, {VK_UP, MoveUp}};
    for (const auto& Key : Keys) {
        SCOPED_TRACE(Key.Text);
        SendKey(Form.Handle(), Key.Key);
        const TInk Drawn = InkOnScreen(Form.Handle());
        const TInk Expected = BlueTextAt32(Key.Text);
        EXPECT_TRUE(Drawn.BluePixels == Expected.BluePixels)
            << Drawn.BluePixels.size() << " blue pixels, " << Expected.BluePixels.size()
            << " expected";
        EXPECT_GT(Drawn.Black, 10);
        EXPECT_EQ(PixelOnScreen(Form.Handle(), 31, 31), Face);
        EXPECT_EQ(PixelOnScreen(Form.Handle(), 300, 100), Face);
    }
}

// Access violations raised in this process, however handled (the system passes over one in a
// window procedure).
std::atomic<int> AccessViolations{0};

LONG CALLBACK CountAccessViolation(EXCEPTION_POINTERS* Exception) {
    if (Exception->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
        ++AccessViolations;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// A form gone takes its window and the button's font with it, and the window's last messages
// reach no part of the form.
TEST_F(Win32Form, ItsWindowGoesWithIt) {
    HWND Window = nullptr;
    HGDIOBJ Font = nullptr;
    const PVOID Counter = AddVectoredExceptionHandler(1, &CountAccessViolation);
    AccessViolations = 0;
    {
        TForm1 Form;
        Form.Show(SW_SHOWNORMAL);
        Window = Form.Handle();
        ASSERT_TRUE(IsWindow(Window));
        Font = reinterpret_cast<HGDIOBJ>(SendMessageA(Form.ButtonClose, WM_GETFONT, 0, 0));
        ASSERT_EQ(GetObjectType(Font), DWORD(OBJ_FONT));
    }
    RemoveVectoredExceptionHandler(Counter);
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_EQ(GetObjectType(Font), 0u);
    EXPECT_EQ(AccessViolations, 0);
}

// The fonts a painting makes, as a metafile records them, and those of them it deleted again.
struct TFontsRecorded {
    std::set<DWORD> Made;
    std::set<DWORD> Deleted;
};

int CALLBACK RecordFont(HDC, HANDLETABLE*, const ENHMETARECORD* Record, int, LPARAM Data) {
    auto& Fonts = *reinterpret_cast<TFontsRecorded*>(Data);
    if (Record->iType == EMR_EXTCREATEFONTINDIRECTW) {
        Fonts.Made.insert(Record->dParm[0]);
    } else if (Record->iType == EMR_DELETEOBJECT && Fonts.Made.count(Record->dParm[0]) != 0) {
        Fonts.Deleted.insert(Record->dParm[0]);
    }
    return 1;
}

TFontsRecorded FontsPaintedWith(HWND Form) {
    TFontsRecorded Fonts;
    const HDC Recorder = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    SendMessageA(Form, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Recorder), PRF_CLIENT);
    const HENHMETAFILE Recorded = CloseEnhMetaFile(Recorder);
    EnumEnhMetaFile(nullptr, Recorded, &RecordFont, &Fonts, nullptr);
    DeleteEnhMetaFile(Recorded);
    return Fonts;
}

// Each painting of the text deletes the font it made for it: a form repainted for hours keeps
// no more of the system's objects than at the start.
TEST_F(Win32Form, PaintingKeepsNoFontOfItsOwn) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    SendKey(Form.Handle(), VK_DOWN);
    ASSERT_EQ(Form.Feedback(), Unimplemented);
    const TFontsRecorded Fonts = FontsPaintedWith(Form.Handle());
    EXPECT_EQ(Fonts.Made.size(), 1u);
    EXPECT_EQ(Fonts.Deleted, Fonts.Made);
}

// An overlapped window as the system frames one: a caption with its menu and buttons, and a
// sizing border; the arrow over it, the application's icon.
TEST_F(Win32Form, IsAnOverlappedWindowOfTheSystemsLook) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    const LONG Style = GetWindowLongA(Form.Handle(), GWL_STYLE);
    const LONG Framed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    EXPECT_EQ(Style & Framed, Framed);
    EXPECT_EQ(Style & (WS_POPUP | WS_CHILD | WS_DISABLED), 0);
    EXPECT_EQ(GetWindowLongA(Form.Handle(), GWL_EXSTYLE), WS_EX_WINDOWEDGE);
    EXPECT_EQ(GetClassLongPtrA(Form.Handle(), GCL_STYLE), 0u)
        << "no CS_HREDRAW or CS_VREDRAW: a resize repaints only what it exposes";
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(Form.Handle(), GCLP_HCURSOR)),
              LoadCursor(nullptr, IDC_ARROW));
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrA(Form.Handle(), GCLP_HICON)),
              LoadIcon(nullptr, IDI_APPLICATION));
    EXPECT_EQ(GetWindowLongA(Form.ButtonClose, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | BS_TYPEMASK),
              WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
    EXPECT_EQ(GetWindowLongA(Form.ButtonClose, GWL_EXSTYLE), 0) << "a plain border";
}

TEST_F(Win32Form, QueuedKeysShowOnlyTheLatestText) {
    WriteMap("MoveUp=Up\r\n");
    TForm1 Queued;
    Queued.Show(SW_SHOWNORMAL);
    PostMessageA(Queued.Handle(), WM_KEYDOWN, VK_UP, 1);
    PostMessageA(Queued.Handle(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_FALSE(QuitPosted());
    EXPECT_EQ(Queued.Feedback(), Unimplemented);
    const TInk Latest = InkOf(Queued.Handle());

    TForm1 Single;
    Single.Show(SW_SHOWNORMAL);
    SendKey(Single.Handle(), VK_DOWN);
    EXPECT_EQ(InkOf(Single.Handle()).Blue, Latest.Blue);
}

TEST_F(Win32Form, HandlerExceptionsAreShownAndGoNoFurther) {
    std::vector<std::string> Shown;
    ShowException = [&Shown](const std::string& Message) { Shown.push_back(Message); };
    Guarded(nullptr, [] { throw std::runtime_error("thrown by a handler"); });
    ShowException = nullptr;
    EXPECT_EQ(Shown, std::vector<std::string>{"thrown by a handler"});
}

// What a message box of the program showed: its owner and the texts of its static controls.
struct TMessageBoxSeen {
    HWND Owner = nullptr;
    std::vector<std::string> Texts;
};

BOOL CALLBACK CollectText(HWND Child, LPARAM Seen) {
    char Class[16] = {};
    char Text[256] = {};
    GetClassNameA(Child, Class, sizeof Class);
    if (lstrcmpiA(Class, "Static") == 0 && GetWindowTextA(Child, Text, sizeof Text) > 0) {
        reinterpret_cast<TMessageBoxSeen*>(Seen)->Texts.emplace_back(Text);
    }
    return TRUE;
}

// Waits up to ten seconds for a message box of the program, notes what it shows and closes it
// as its OK button does.
DWORD WINAPI CloseMessageBox(LPVOID Seen) {
    for (int Tries = 0; Tries < 500; ++Tries) {
        if (const HWND Box = FindWindowA("#32770", "keymap-demo")) {
            auto& Shown = *static_cast<TMessageBoxSeen*>(Seen);
            Shown.Owner = GetWindow(Box, GW_OWNER);
            EnumChildWindows(Box, &CollectText, reinterpret_cast<LPARAM>(Seen));
            PostMessageA(Box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

// Where no test stands in for it, a message box of the program's name, owned by the form,
// shows the message until the user closes it.
TEST_F(Win32Form, HandlerExceptionsAreShownInAMessageBox) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    TMessageBoxSeen Seen;
    const HANDLE Closer = CreateThread(nullptr, 0, &CloseMessageBox, &Seen, 0, nullptr);
    ASSERT_NE(Closer, nullptr);
    Guarded(Form.Handle(), [] { throw std::runtime_error("thrown by a handler"); });
    WaitForSingleObject(Closer, INFINITE);
    CloseHandle(Closer);
    EXPECT_EQ(Seen.Owner, Form.Handle());
    EXPECT_EQ(Seen.Texts, std::vector<std::string>{"thrown by a handler"});
}

// The characters a window of the message loop's was sent.
std::wstring Typed;

LRESULT CALLBACK RecordTyped(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    if (Message == WM_CHAR) {
        Typed += static_cast<wchar_t>(WParam);
        return 0;
    }
    return DefWindowProcW(Window, Message, WParam, LParam);
}

// The program's message loop turns each key into its characters before it is dispatched (the
// system's handling of Alt+Space and the menu keys reads them), until it is asked to quit, whose
// code it answers.
TEST_F(Win32Form, TheMessageLoopTypesKeysUntilAskedToQuit) {
    WNDCLASSW Class{};
    Class.lpfnWndProc = &RecordTyped;
    Class.hInstance = GetModuleHandleW(nullptr);
    Class.lpszClassName = L"keymap-typed-test";
    ASSERT_NE(RegisterClassW(&Class), 0);
    const HWND Window = CreateWindowExW(0, Class.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10,
                                        nullptr, nullptr, Class.hInstance, nullptr);
    ASSERT_NE(Window, nullptr);
    Typed.clear();
    PostMessageW(Window, WM_KEYDOWN, 'A', 1 | static_cast<LPARAM>(MapVirtualKeyW('A', 0) << 16));
    PostQuitMessage(7);
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_EQ(Typed, L"a");
    DestroyWindow(Window);
    UnregisterClassW(Class.lpszClassName, Class.hInstance);
}

TEST_F(Win32Form, OddFilesLeaveTheProgramUsable) {
    const std::string Map = "[KeyboardMap]\r\nMoveUp=Up\r\nClose=Esc\r\n";
    std::string Binary(65536, '\0');
    unsigned Seed = 7;
    for (char& Byte : Binary) {
        Seed = Seed * 1103515245u + 12345u;
        Byte = static_cast<char>(Seed >> 24);
    }
    std::string Utf16 = "\xFF\xFE";
    for (const char C : Map) {
        Utf16 += C;
        Utf16 += '\0';
    }
    struct TCase {
        const char* Name;
        std::string Content; // empty: keyboard.ini is a directory
        bool Mapped;
    };
    const TCase Cases[] = {
        {"a directory", "", false},
        {"binary data", Binary, false},
        {"binary data, then the map", Binary + "\r\n" + Map, true},
        {"a 3 MB line",
         "[KeyboardMap]\r\nJunk=" + std::string(3 << 20, 'x') + "\r\n" + Map.substr(15), true},
        {"UTF-16 LE", Utf16, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (Case.Content.empty()) {
            std::filesystem::create_directory(MapPath());
        } else {
            std::ofstream(MapPath(), std::ios::binary) << Case.Content;
        }
        {
            TForm1 Form;
            Form.Show(SW_SHOWNORMAL);
            (void)QuitPosted();
            SendKey(Form.Handle(), VK_UP);
            EXPECT_EQ(Form.Feedback(), Case.Mapped ? MoveUp : Unimplemented);
            SendKey(Form.Handle(), VK_ESCAPE);
            EXPECT_EQ(QuitPosted(), Case.Mapped);
        }
        RemoveMap();
    }
}

// The form's design is for 96 pixels per inch: on another screen its window, its button and
// their font grow with the screen, and the feedback text keeps its 14 points, drawn from the
// same corner. Run at 96 with the others, and at 120 and 144 in Wine prefixes of their own.
TEST_F(Win32Form, FollowsTheScreensResolution) {
    struct TLook {
        int PixelsPerInch;
        SIZE Window;
        RECT Button;
        LONG FontHeight; // the window's font, as the button has it
        int TextHeight;  // the feedback's characters
    };
    const TLook Looks[] = {
        {96, {429, 224}, {336, 136, 411, 161}, -11, 19},
        {120, {536, 280}, {420, 170, 514, 201}, -14, 23},
        {144, {644, 336}, {504, 204, 617, 242}, -17, 28},
    };
    const HDC Screen = GetDC(nullptr);
    const int PixelsPerInch = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);
    const TLook* Look = nullptr;
    for (const TLook& Each : Looks) {
        Look = Each.PixelsPerInch == PixelsPerInch ? &Each : Look;
    }
    ASSERT_NE(Look, nullptr) << "no look written down for " << PixelsPerInch << " pixels per inch";

    WriteMap("MoveUp=Up\r\n");
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    (void)QuitPosted();
    RECT Window;
    GetWindowRect(Form.Handle(), &Window);
    EXPECT_EQ(Window.left, MulDiv(192, PixelsPerInch, 96));
    EXPECT_EQ(Window.top, MulDiv(107, PixelsPerInch, 96));
    EXPECT_EQ(Window.right - Window.left, Look->Window.cx);
    EXPECT_EQ(Window.bottom - Window.top, Look->Window.cy);
    RECT Button;
    GetWindowRect(Form.ButtonClose, &Button);
    MapWindowPoints(nullptr, Form.Handle(), reinterpret_cast<POINT*>(&Button), 2);
    EXPECT_EQ(Button.left, Look->Button.left);
    EXPECT_EQ(Button.top, Look->Button.top);
    EXPECT_EQ(Button.right, Look->Button.right);
    EXPECT_EQ(Button.bottom, Look->Button.bottom);
    LOGFONTA Font{};
    ASSERT_NE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Form.ButtonClose, WM_GETFONT, 0, 0)),
                         sizeof Font, &Font),
              0);
    EXPECT_EQ(Font.lfHeight, Look->FontHeight);
    EXPECT_STREQ(Font.lfFaceName, "MS Sans Serif");
    // No style: the face's own width, upright, of normal weight, in the default character set.
    EXPECT_EQ(Font.lfWidth, 0);
    EXPECT_EQ(Font.lfEscapement, 0);
    EXPECT_EQ(Font.lfOrientation, 0);
    EXPECT_EQ(Font.lfWeight, FW_NORMAL);
    EXPECT_EQ(Font.lfItalic | Font.lfUnderline | Font.lfStrikeOut, 0);
    EXPECT_EQ(Font.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(Font.lfQuality, NONANTIALIASED_QUALITY);

    SendKey(Form.Handle(), VK_UP);
    const TInk Expected = BlueTextAt32(MoveUp, Look->TextHeight);
    EXPECT_GT(Expected.Blue, 50);
    EXPECT_TRUE(InkOf(Form.Handle()).BluePixels == Expected.BluePixels);
    EXPECT_TRUE(InkOnScreen(Form.Handle()).BluePixels == Expected.BluePixels);
}

TEST_F(Win32Form, FollowsTheFormDescription) {
    TForm1 Form;
    Form.Show(SW_SHOWNORMAL);
    char Caption[64] = {};
    GetWindowTextA(Form.Handle(), Caption, sizeof Caption);
    EXPECT_STREQ(Caption, "Form1");
    RECT Window;
    GetWindowRect(Form.Handle(), &Window);
    EXPECT_EQ(Window.right - Window.left, 429);
    EXPECT_EQ(Window.bottom - Window.top, 224);
    RECT Button;
    GetWindowRect(Form.ButtonClose, &Button);
    MapWindowPoints(nullptr, Form.Handle(), reinterpret_cast<POINT*>(&Button), 2);
    EXPECT_EQ(Button.left, 336);
    EXPECT_EQ(Button.top, 136);
    EXPECT_EQ(Button.right - Button.left, 75);
    EXPECT_EQ(Button.bottom - Button.top, 25);
    char Text[16] = {};
    GetWindowTextA(Form.ButtonClose, Text, sizeof Text);
    EXPECT_STREQ(Text, "Close");
    EXPECT_EQ(GetWindowLongA(Form.ButtonClose, GWL_STYLE) & WS_TABSTOP, 0);
}

} // namespace
} // namespace keymap::win32
