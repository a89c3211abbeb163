/*
 * Reports exceptions that handlers let out and runs the Win32 message loop.
 */
#include "Application.h"

#include <exception>

namespace keymap::win32 {

void HandleException(HWND Owner) noexcept {
    std::string Message = "Unknown error";
    try {
        // Rethrows the exception in flight to learn its type; with none in flight this would end
        // the program.
        throw;
    } catch (const std::exception& Error) {
        Message = Error.what();
    } catch (...) {
    }
    try {
        if (ShowException) {
            ShowException(Message);
            return;
        }
    } catch (...) {
    }
    MessageBoxA(Owner, Message.c_str(), "keymap-demo", MB_OK | MB_ICONERROR);
}

int RunMessageLoop() {
    MSG Message;
    // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
    while (GetMessageA(&Message, nullptr, 0, 0) > 0) {
        TranslateMessage(&Message);
        DispatchMessageA(&Message);
    }
    return static_cast<int>(Message.wParam);
}

} // namespace keymap::win32
