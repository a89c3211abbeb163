#pragma once

#include <windows.h>

namespace keymap::win32 {

// A top-level window that an object serves: the object, given to CreateWindowEx through
// CreateParam, takes the window's handle at WM_NCCREATE and every later message through
// Dispatch. Messages before that get the default processing.
class TFormWindow {
public:
    TFormWindow(const TFormWindow&) = delete;
    TFormWindow& operator=(const TFormWindow&) = delete;

    [[nodiscard]] HWND Handle() const { return FHandle; }

protected:
    TFormWindow() = default;
    ~TFormWindow() = default;

    // Registers the window class Name once, for windows served so: the arrow cursor, the
    // application's icon, the buttons' face colour; no CS_HREDRAW or CS_VREDRAW, so a resize
    // repaints only what it exposes. A narrow name makes a window of the ANSI calls, a wide
    // one a window of the wide calls.
    static void RegisterFormClass(const char* Name);
    static void RegisterFormClass(const wchar_t* Name);

    // CreateWindowEx's last argument for Form.
    [[nodiscard]] static LPVOID CreateParam(TFormWindow* Form) { return Form; }

    // Destroys the window, whose messages no longer reach this object; a destructor's first
    // step, while the rest of the object is whole.
    void DestroyForm();

    virtual LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) = 0;

    HWND FHandle = nullptr;

private:
    static TFormWindow* Served(HWND Window, UINT Message, LPARAM LParam);
    static LRESULT CALLBACK WindowProcA(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    static LRESULT CALLBACK WindowProcW(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
};

} // namespace keymap::win32
