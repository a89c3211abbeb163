#pragma once

#include "FormWindow.h"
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
class TForm1 : public TFormWindow, private TForm1Keys {
public:
    TForm1();
    ~TForm1();

    void Show(int CmdShow);

    HWND ButtonClose = nullptr;

    // The text the last key press shows; empty before the first.
    [[nodiscard]] const std::string& Feedback() const { return FFeedback; }

    void FormKeyDown(void* Sender, WORD& Key, TShiftState Shift);

private:
    LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) override;

    void FormCreate(void* Sender);
    void ButtonCloseClick(void* Sender);
    void Close();
    void Paint(HDC Canvas);
    [[nodiscard]] RECT FeedbackRect() const;
    [[nodiscard]] int Scaled(int DesignPixels) const;

    HFONT FFont = nullptr;
    int FPixelsPerInch = 96;
    std::string FFeedback;
    std::unique_ptr<TFeedbackAccessible> FFeedbackAccessible;
};

} // namespace keymap::win32
