/*
 * Creates the form and its button, turns key presses into feedback text and paints that text. A
 * key-down passes from Dispatch to FormKeyDown, which stores the text in FFeedback, repaints at
 * once and then announces it to screen readers; Paint and FeedbackRect both work from that string.
 * The button reports its click as WM_COMMAND, which ends, like WM_CLOSE and the Close shortcut, in
 * a posted quit message. Handlers run inside Guarded, so their exceptions do not pass through the
 * window procedure.
 */
#include "Unit1.h"

#include "Application.h"
#include "FeedbackAccessible.h"
#include "Win32Keys.h"
#include "actions/FormDescription.h"

namespace keymap::win32 {
namespace {

constexpr const char* ClassName = "TForm1";
constexpr int ButtonCloseId = 1;
constexpr COLORREF ColorBlack = RGB(0, 0, 0);
constexpr COLORREF ColorBlue = RGB(0, 0, 255);
constexpr UINT WmTakeFocus = WM_APP + 1;

// A negative Height asks for the character height, a positive one for the whole cell. The caller
// owns the font and must delete it.
HFONT CreateFormFont(int Height) {
    return CreateFontA(Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, Form1Description.FontName);
}

// The push button clicks as usual but never takes the keyboard focus, which stays with the
// form so that every key reaches its handler.
LRESULT CALLBACK ButtonProc(HWND Button, UINT Message, WPARAM WParam, LPARAM LParam) {
    // The constructor left the button's former procedure in its user data.
    const auto Original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Button, GWLP_USERDATA));
    // Signed, because under capture the mouse may be left of or above the button: a low word of
    // 0xFFFB is -5, not 65531.
    const POINT Point{static_cast<short>(LOWORD(LParam)), static_cast<short>(HIWORD(LParam))};
    RECT Client;
    GetClientRect(Button, &Client);
    switch (Message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Capture brings the moves and the release here even from outside the button, and marks a
        // press in progress for the cases below.
        SetCapture(Button);
        SendMessageA(Button, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == Button) {
            SendMessageA(Button, BM_SETSTATE, PtInRect(&Client, Point), 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == Button) {
            SendMessageA(Button, BM_SETSTATE, FALSE, 0);
            // Released before the click is reported, so the form's handler runs with the mouse
            // free.
            ReleaseCapture();
            if (PtInRect(&Client, Point)) {
                SendMessageA(GetParent(Button), WM_COMMAND,
                             MAKEWPARAM(GetDlgCtrlID(Button), BN_CLICKED),
                             reinterpret_cast<LPARAM>(Button));
            }
        }
        return 0;
    // Also comes when the capture is taken away in mid-press; the button rises, and a later
    // release is no click.
    case WM_CAPTURECHANGED:
        SendMessageA(Button, BM_SETSTATE, FALSE, 0);
        return 0;
    case WM_SETFOCUS:
        // Posted rather than sent, so the focus moves back only after the present change of focus
        // is complete.
        PostMessageA(GetParent(Button), WmTakeFocus, 0, 0);
        return 0;
    default:
        return CallWindowProcA(Original, Button, Message, WParam, LParam);
    }
}

} // namespace

TForm1::TForm1() {
    const HINSTANCE Instance = GetModuleHandleA(nullptr);
    RegisterFormClass(ClassName);
    const HDC Screen = GetDC(nullptr);
    // Needed before the first call of Scaled, which the window's creation makes.
    FPixelsPerInch = GetDeviceCaps(Screen, LOGPIXELSY);
    ReleaseDC(nullptr, Screen);

    const auto& Form = Form1Description.Form;
    // Messages sent during this call already reach Dispatch, when the font, the button and the
    // accessible do not exist yet.
    FHandle = CreateWindowExA(0, ClassName, Form.Caption, WS_OVERLAPPEDWINDOW, Scaled(Form.Left),
                              Scaled(Form.Top), Scaled(Form.Width), Scaled(Form.Height), nullptr,
                              nullptr, Instance, CreateParam(this));

    FFont = CreateFormFont(Scaled(Form1Description.FontHeight));
    const auto& Button = Form1Description.ButtonClose;
    // Not a tab stop: activating the form leaves the focus with the form itself.
    ButtonClose = CreateWindowExA(
        0, "BUTTON", Button.Caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Scaled(Button.Left),
        Scaled(Button.Top), Scaled(Button.Width), Scaled(Button.Height), FHandle,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ButtonCloseId)), Instance, nullptr);
    SendMessageA(ButtonClose, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    // The inner call installs ButtonProc and returns the procedure it replaces; the outer one
    // stores that for ButtonProc to forward to.
    SetWindowLongPtrA(
        ButtonClose, GWLP_USERDATA,
        SetWindowLongPtrA(ButtonClose, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));

    FFeedbackAccessible = std::make_unique<TFeedbackAccessible>(FHandle);
    Guarded(FHandle, [this] { FormCreate(this); });
}

TForm1::~TForm1() {
    // The window goes first, and its button with it, so nothing still uses the font when it is
    // deleted.
    DestroyForm();
    if (FFont != nullptr) {
        DeleteObject(FFont);
    }
}

// Converts design pixels to the screen's, rounded to the nearest: a width of 75 designed at 96 per
// inch becomes 93.75, so 94, at 120.
int TForm1::Scaled(int DesignPixels) const {
    return MulDiv(DesignPixels, FPixelsPerInch, Form1Description.PixelsPerInch);
}

void TForm1::Show(int CmdShow) {
    ShowWindow(FHandle, CmdShow);
    UpdateWindow(FHandle);
}

void TForm1::FormCreate(void* /*Sender*/) {
    LoadKeyboardMap();
}

void TForm1::FormKeyDown(void* /*Sender*/, WORD& Key, TShiftState Shift) {
    const TKeyResponse Response =
        RespondToKey({FMoveUpKey, FCloseKey}, ShortCutFromKey(Key, Shift));
    // Close only posts the quit message, so the closing key's text is still stored, painted and
    // announced below.
    if (Response.Close) {
        Close();
    }
    FFeedback = Response.Feedback;
    // Repaint now, without dispatching other messages, so a queued key cannot run this
    // handler again before this one's text is shown.
    InvalidateRect(FHandle, nullptr, TRUE);
    UpdateWindow(FHandle);
    // The text is only painted: screen readers learn it from its accessible.
    FFeedbackAccessible->Announce(FFeedback, FeedbackRect());
}

void TForm1::ButtonCloseClick(void* /*Sender*/) {
    Close();
}

void TForm1::Close() {
    // The form stays as it is; the message loop ends once the current handler returns.
    PostQuitMessage(0);
}

void TForm1::Paint(HDC Canvas) {
    if (FFeedback.empty()) {
        return;
    }
    const auto& [Left, Top, Points] = FeedbackDescription;
    // The size follows the canvas's resolution while the corner stays fixed: 14 points at 96 per
    // inch are 18.67, so 19 pixels.
    const HFONT Font = CreateFormFont(-PixelsOfPoints(Points, GetDeviceCaps(Canvas, LOGPIXELSY)));
    const HGDIOBJ Previous = SelectObject(Canvas, Font);
    SetBkMode(Canvas, TRANSPARENT);
    const UINT Length = static_cast<UINT>(FFeedback.size());
    // The shadow is drawn first, one pixel right and down, so that the blue covers it where they
    // overlap.
    SetTextColor(Canvas, ColorBlack);
    ExtTextOutA(Canvas, Left + 1, Top + 1, 0, nullptr, FFeedback.c_str(), Length, nullptr);
    SetTextColor(Canvas, ColorBlue);
    ExtTextOutA(Canvas, Left, Top, 0, nullptr, FFeedback.c_str(), Length, nullptr);
    // The font must be out of the canvas before it can be deleted.
    SelectObject(Canvas, Previous);
    DeleteObject(Font);
}

// Measures with the same font as Paint, so the rectangle announced matches the text drawn.
RECT TForm1::FeedbackRect() const {
    const HDC Canvas = GetDC(FHandle);
    const auto& [Left, Top, Points] = FeedbackDescription;
    const HFONT Font = CreateFormFont(-PixelsOfPoints(Points, GetDeviceCaps(Canvas, LOGPIXELSY)));
    const HGDIOBJ Previous = SelectObject(Canvas, Font);
    SIZE Extent{};
    GetTextExtentPoint32A(Canvas, FFeedback.c_str(), static_cast<int>(FFeedback.size()), &Extent);
    SelectObject(Canvas, Previous);
    DeleteObject(Font);
    ReleaseDC(FHandle, Canvas);
    // One pixel more each way for the shadow.
    return {Left, Top, Left + Extent.cx + 1, Top + Extent.cy + 1};
}

// A case that returns has consumed its message; one that breaks leaves it to the default
// processing as well.
LRESULT TForm1::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        TKeyPress Press = KeyPressFromMessage(WParam, LParam);
        // Tab and Shift+Tab belong to focus navigation and never reach the handler.
        if (!IsFocusNavigation(Press.Key, Press.Shift)) {
            Guarded(FHandle, [&] { FormKeyDown(this, Press.Key, Press.Shift); });
        }
        // The key goes on to the default processing: Alt+F4 closes, F10 and Alt enter menu
        // mode, as the system makes them.
        break;
    }
    case WM_COMMAND:
        if (LOWORD(WParam) == ButtonCloseId && HIWORD(WParam) == BN_CLICKED) {
            Guarded(FHandle, [this] { ButtonCloseClick(this); });
            return 0;
        }
        break;
    case WmTakeFocus:
        SetFocus(FHandle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT Paint;
        const HDC Canvas = BeginPaint(FHandle, &Paint);
        Guarded(FHandle, [&] { this->Paint(Canvas); });
        // Reached even when painting throws, since Guarded keeps the exception.
        EndPaint(FHandle, &Paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        const auto Canvas = reinterpret_cast<HDC>(WParam);
        RECT Client;
        GetClientRect(FHandle, &Client);
        // The caller's canvas has not been erased, whereas BeginPaint has the class brush fill the
        // background.
        FillRect(Canvas, &Client, GetSysColorBrush(COLOR_BTNFACE));
        Guarded(FHandle, [&] { Paint(Canvas); });
        return 0;
    }
    case WM_CLOSE:
        // The default processing would destroy the window here; instead it lives until the form's
        // destructor.
        Close();
        return 0;
    case WM_GETOBJECT: {
        LRESULT Result = 0;
        // Null while the constructor is still creating the windows, when the system may already
        // ask.
        if (FFeedbackAccessible != nullptr && FFeedbackAccessible->Answer(WParam, LParam, Result)) {
            return Result;
        }
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(FHandle, Message, WParam, LParam);
}

} // namespace keymap::win32
