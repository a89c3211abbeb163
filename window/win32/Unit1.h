#pragma once

#include "actions/KeyboardActions.h"
#include "keymap/ShortCut.h"

#include <windows.h>

#include <memory>
#include <string>

namespace keymap::win32 {

class TFeedbackAccessible;

// The program's one window, on the system's own windows. At start-up it resolves the
// shortcuts of MoveUp and Close from keyboard.ini beside the executable; every key press then
// shows whether it was MoveUp's, and Close's closes the window, which ends the message loop.
class TForm1 : private TForm1Keys {
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    void Show(int CmdShow);

    [[nodiscard]] HWND Handle() const { return FHandle; }
    HWND ButtonClose = nullptr;

    // The text the last key press shows; empty before the first.
    [[nodiscard]] const std::string& Feedback() const { return FFeedback; }

    void FormKeyDown(void* Sender, WORD& Key, TShiftState Shift);

private:
    static LRESULT CALLBACK WindowProc(HWND Window, UINT Message, WPARAM WParam, LPARAM LParam);
    LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam);

    void FormCreate(void* Sender);
    void ButtonCloseClick(void* Sender);
    void Close();
    void Paint(HDC Canvas);
    [[nodiscard]] RECT FeedbackRect() const;
    [[nodiscard]] int Scaled(int DesignPixels) const;

    HWND FHandle = nullptr;
    HFONT FFont = nullptr;
    int FPixelsPerInch = 96;
    std::string FFeedback;
    std::unique_ptr<TFeedbackAccessible> FFeedbackAccessible;
};

} // namespace keymap::win32
