#pragma once

// The form's feedback text as screen readers find it: the form's client answers WM_GETOBJECT
// with the system's own client object plus one child of its own, a static text whose name is
// the text shown. The text is only painted, so nothing else tells of it.

#include <windows.h>

#include <string>

namespace keymap::win32 {

// Windows 8's event for a live region's change, which screen readers speak unasked; older
// systems ignore it.
inline constexpr DWORD EventLiveRegionChanged = 0x8019;

class TFeedbackAccessible {
public:
    explicit TFeedbackAccessible(HWND Form);
    ~TFeedbackAccessible();
    TFeedbackAccessible(const TFeedbackAccessible&) = delete;
    TFeedbackAccessible& operator=(const TFeedbackAccessible&) = delete;

    // The text now shown, in the form's client pixels at Place; tells the screen readers of a
    // change (the name, and the live region where the system has one).
    void Announce(const std::string& Text, const RECT& Place);

    // The answer to WM_GETOBJECT; false when the form leaves it to the system.
    bool Answer(WPARAM WParam, LPARAM LParam, LRESULT& Result);

private:
    bool Connect();

    HWND FForm;
    struct TClient;
    TClient* FClient = nullptr;
    std::string FText;
    RECT FPlace{};
    friend struct TClient;
};

} // namespace keymap::win32
