// A window of the form's size and nothing else: the floor the program's start-up is measured
// against.

#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam) {
    // Closing the window gets here through DefWindowProcA, which destroys it on WM_CLOSE. Without
    // the quit message the loop in WinMain would keep waiting and the process would outlive its
    // window.
    if (Message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(Window, Message, WParam, LParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR, int CmdShow) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = WindowProc;
    Class.hInstance = Instance;
    Class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    Class.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    Class.lpszClassName = "BareWindow";
    RegisterClassA(&Class);
    const HWND Window = CreateWindowExA(0, Class.lpszClassName, "Form1", WS_OVERLAPPEDWINDOW, 192,
                                        107, 429, 224, nullptr, nullptr, Instance, nullptr);
    ShowWindow(Window, CmdShow);
    UpdateWindow(Window);
    MSG Message;
    // GetMessageA gives 0 for WM_QUIT but -1 for an error, so the test is for more than 0, not for
    // non-zero.
    while (GetMessageA(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
    return static_cast<int>(Message.wParam);
}
