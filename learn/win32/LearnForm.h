#pragma once

#include "actions/KeyPress.h"
#include "window/win32/FormWindow.h"

#include <windows.h>

#include <string>

namespace keymap::learn::win32 {

// The window of keymap-learn on the system's own windows: every key message that reaches it,
// Tab and Shift+Tab too, is turned into a shortcut value by the main form's own conversion,
// shown with the text to write for it, and written as a line to Output when there is one. No
// key goes on to the default processing, so Alt, F10 and Alt+F4 are learnt like any other;
// its Close button and its frame close it.
class TLearnForm : public keymap::win32::TFormWindow {
public:
    explicit TLearnForm(HANDLE Output);
    ~TLearnForm();

    void Show(int CmdShow);

    HWND ButtonCopy = nullptr;
    HWND ButtonClose = nullptr;

    // What the window shows (UTF-8): the last key's value, text and note, and the entries.
    [[nodiscard]] std::string Shown() const;
    [[nodiscard]] std::string MoveUpLine() const;
    [[nodiscard]] std::string CloseLine() const;

    // Shows Press and writes its line.
    void Learn(TKeyPress Press);

private:
    LRESULT Dispatch(UINT Message, WPARAM WParam, LPARAM LParam) override;
    void ButtonCopyClick();

    HANDLE FOutput;
    HWND FShown = nullptr;
    HWND FMoveUpLine = nullptr;
    HWND FCloseLine = nullptr;
    HFONT FFont = nullptr;
    HFONT FShownFont = nullptr;
};

} // namespace keymap::learn::win32
