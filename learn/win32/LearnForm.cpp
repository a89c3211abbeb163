#include "LearnForm.h"

#include "actions/KeyboardActions.h"
#include "actions/win32/Utf8Text.h"
#include "learn/LearntKey.h"
#include "window/win32/Application.h"
#include "window/win32/FeedbackAccessible.h"
#include "window/win32/Win32Keys.h"

#include <vector>

namespace keymap::learn::win32 {
namespace {

using keymap::win32::EventLiveRegionChanged;
using keymap::win32::Guarded;
using keymap::win32::Utf8FromWide;
using keymap::win32::WideFromUtf8;

constexpr const wchar_t* ClassName = L"TLearnForm";
constexpr int FormWidth = 560;
constexpr int FormHeight = 270;
constexpr int Margin = 32;
constexpr int ButtonCopyId = 1;
constexpr int ButtonCloseId = 2;

std::string TextOf(HWND Window) {
    std::wstring Text(std::size_t(GetWindowTextLengthW(Window)) + 1, L'\0');
    Text.resize(std::size_t(GetWindowTextW(Window, Text.data(), int(Text.size()))));
    return Utf8FromWide(Text);
}

// Static text, which the system's accessibility proxies expose with the text as its name;
// an "&" in a key's name is shown as it is, not as the next letter's underline.
HWND MakeStatic(HWND Form, RECT Place, HFONT Font) {
    const HWND Static =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                        Place.left, Place.top, Place.right - Place.left, Place.bottom - Place.top,
                        Form, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(Static, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Static;
}

HWND MakeButton(HWND Form, const wchar_t* Caption, RECT Place, int Id, HFONT Font) {
    const HWND Button = CreateWindowExW(
        0, L"BUTTON", Caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, Place.left, Place.top,
        Place.right - Place.left, Place.bottom - Place.top, Form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(Button, WM_SETFONT, reinterpret_cast<WPARAM>(Font), FALSE);
    return Button;
}

void SetText(HWND Window, const std::string& Text) {
    SetWindowTextW(Window, WideFromUtf8(Text).c_str());
    // What a screen reader follows to read a changed text.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, Window, OBJID_CLIENT, CHILDID_SELF);
}

} // namespace

TLearnForm::TLearnForm(HANDLE Output) : FOutput(Output) {
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    RegisterFormClass(ClassName);
    FHandle = CreateWindowExW(0, ClassName, L"Learn a key",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                              CW_USEDEFAULT, CW_USEDEFAULT, FormWidth, FormHeight, nullptr, nullptr,
                              Instance, CreateParam(this));
    FFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    FShownFont = CreateFontW(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, L"MS Sans Serif");
    const int Width = FormWidth - 2 * Margin - 16;
    FShown = MakeStatic(FHandle, {Margin, 24, Margin + Width, 112}, FShownFont);
    FMoveUpLine = MakeStatic(FHandle, {Margin, 120, Margin + Width, 140}, FFont);
    FCloseLine = MakeStatic(FHandle, {Margin, 144, Margin + Width, 164}, FFont);
    ButtonCopy = MakeButton(FHandle, L"Copy the MoveUp line", {Margin, 180, Margin + 170, 205},
                            ButtonCopyId, FFont);
    ButtonClose = MakeButton(FHandle, L"Close", {Margin + Width - 75, 180, Margin + Width, 205},
                             ButtonCloseId, FFont);
    EnableWindow(ButtonCopy, FALSE);
    SetText(FShown, "Press a key to see what to write for it.");
}

TLearnForm::~TLearnForm() {
    DestroyForm();
    if (FShownFont != nullptr) {
        DeleteObject(FShownFont);
    }
}

void TLearnForm::Show(int CmdShow) {
    ShowWindow(FHandle, CmdShow);
    UpdateWindow(FHandle);
    SetFocus(FHandle);
}

std::string TLearnForm::Shown() const {
    return TextOf(FShown);
}

std::string TLearnForm::MoveUpLine() const {
    return TextOf(FMoveUpLine);
}

std::string TLearnForm::CloseLine() const {
    return TextOf(FCloseLine);
}

void TLearnForm::Learn(TKeyPress Press) {
    const TLearntKey Learnt = LearnKey(Press);
    if (FOutput != nullptr && FOutput != INVALID_HANDLE_VALUE) {
        // One write a line, which reaches a pipe or a file whole; a program without a console
        // and without a redirection has nowhere to write, and the call then fails harmlessly.
        const std::string Line = Learnt.Line() + "\n";
        DWORD Written = 0;
        WriteFile(FOutput, Line.data(), DWORD(Line.size()), &Written, nullptr);
    }
    // The static control draws a tab as a gap, and a line break as one.
    std::string Shown = Learnt.Shown();
    for (std::size_t At = 0; (At = Shown.find('\n', At)) != std::string::npos; At += 2) {
        Shown.replace(At, 1, "\r\n");
    }
    SetText(FMoveUpLine, Learnt.Entry(MoveUpAction));
    SetText(FCloseLine, Learnt.Entry(CloseAction));
    EnableWindow(ButtonCopy, Learnt.Text.empty() ? FALSE : TRUE);
    SetText(FShown, Shown);
    // As the main form's feedback: the shown text is spoken whatever holds the focus.
    NotifyWinEvent(EventLiveRegionChanged, FShown, OBJID_CLIENT, CHILDID_SELF);
    UpdateWindow(FHandle);
}

void TLearnForm::ButtonCopyClick() {
    const std::wstring Text = WideFromUtf8(MoveUpLine());
    if (OpenClipboard(FHandle) == 0) {
        return;
    }
    EmptyClipboard();
    const std::size_t Bytes = (Text.size() + 1) * sizeof(wchar_t);
    if (const HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes); Memory != nullptr) {
        CopyMemory(GlobalLock(Memory), Text.c_str(), Bytes);
        GlobalUnlock(Memory);
        if (SetClipboardData(CF_UNICODETEXT, Memory) == nullptr) {
            GlobalFree(Memory);
        }
    }
    CloseClipboard();
}

LRESULT TLearnForm::Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) {
    switch (Message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The main form's own conversion, so that the value shown is the one it would match.
        Guarded(FHandle, [&] { Learn(keymap::win32::KeyPressFromMessage(WParam, LParam)); });
        return 0;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // Neither the menu mode of Alt and F10 nor the window menu of Alt+Space.
        return 0;
    case WM_COMMAND:
        if (HIWORD(WParam) == BN_CLICKED) {
            // The keys stay with the window, not with the button clicked.
            SetFocus(FHandle);
            if (LOWORD(WParam) == ButtonCopyId) {
                Guarded(FHandle, [this] { ButtonCopyClick(); });
            } else if (LOWORD(WParam) == ButtonCloseId) {
                PostQuitMessage(0);
            }
            return 0;
        }
        break;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(FHandle, Message, WParam, LParam);
}

} // namespace keymap::learn::win32
