/*
 * Ties a window to the C++ object that serves it. The object's pointer travels through
 * CreateWindowEx to WM_NCCREATE, where it is stored in the window's user data; both window
 * procedures fetch it there for each message and call Dispatch. While the user data is zero,
 * before WM_NCCREATE and after DestroyForm, the default processing answers instead.
 */
#include "FormWindow.h"

namespace keymap::win32 {
namespace {

template <class TClass, class TChar>
void RegisterClassOnce(const TChar* Name, WNDPROC WindowProc,
                       BOOL(WINAPI* GetInfo)(HINSTANCE, const TChar*, TClass*),
                       ATOM(WINAPI* Register)(const TClass*)) {
    const HINSTANCE Instance = GetModuleHandleW(nullptr);
    TClass Class{};
    // A class already registered under this name is kept, so a second form registers nothing.
    if (GetInfo(Instance, Name, &Class) == 0) {
        Class.lpfnWndProc = WindowProc;
        Class.hInstance = Instance;
        Class.hCursor = LoadCursor(nullptr, IDC_ARROW);
        Class.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
        // A system colour stands in for a brush as its index plus one.
        Class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        Class.lpszClassName = Name;
        Register(&Class);
    }
}

} // namespace

void TFormWindow::RegisterFormClass(const char* Name) {
    RegisterClassOnce<WNDCLASSA>(Name, &WindowProcA, &GetClassInfoA, &RegisterClassA);
}

void TFormWindow::RegisterFormClass(const wchar_t* Name) {
    RegisterClassOnce<WNDCLASSW>(Name, &WindowProcW, &GetClassInfoW, &RegisterClassW);
}

TFormWindow* TFormWindow::Served(HWND Window, UINT Message, LPARAM LParam) {
    if (Message == WM_NCCREATE) {
        // The creation parameters lead CREATESTRUCTA and CREATESTRUCTW alike.
        const auto* Create = reinterpret_cast<const CREATESTRUCTW*>(LParam);
        auto* Created = static_cast<TFormWindow*>(Create->lpCreateParams);
        // Set here because Dispatch already runs for this very message, before CreateWindowEx has
        // returned the handle.
        Created->FHandle = Window;
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Created));
    }
    return reinterpret_cast<TFormWindow*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

LRESULT CALLBACK TFormWindow::WindowProcA(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    TFormWindow* Form = Served(Window, Message, LParam);
    return Form != nullptr ? Form->Dispatch(Message, WParam, LParam)
                           : DefWindowProcA(Window, Message, WParam, LParam);
}

LRESULT CALLBACK TFormWindow::WindowProcW(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    TFormWindow* Form = Served(Window, Message, LParam);
    return Form != nullptr ? Form->Dispatch(Message, WParam, LParam)
                           : DefWindowProcW(Window, Message, WParam, LParam);
}

void TFormWindow::DestroyForm() {
    if (FHandle != nullptr) {
        // Cleared first: DestroyWindow sends its last messages before it returns, and they must
        // not reach an object being destroyed.
        SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
        DestroyWindow(FHandle);
        FHandle = nullptr;
    }
}

} // namespace keymap::win32
