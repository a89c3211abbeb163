#pragma once

// What the main window decides, whatever toolkit draws it: which shortcuts the two actions
// have, and what a key press does.

#include "keymap/ShortCut.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keymap {

inline constexpr std::string_view KeyboardMapFileName = "keyboard.ini";
inline constexpr std::string_view KeyboardMapSection = "KeyboardMap";
inline constexpr std::string_view MoveUpAction = "MoveUp";
inline constexpr std::string_view CloseAction = "Close";

inline constexpr std::string_view MoveUpFeedback = "Move Up Key Pressed";
inline constexpr std::string_view UnimplementedFeedback = "( unimplemented key )";

struct TKeyboardActions {
    TShortCut MoveUp = 0;
    TShortCut Close = 0;
};

// The path of FileName in the folder of the running program (on Windows, UTF-8); none when
// the system cannot say where the program lies.
[[nodiscard]] std::optional<std::string> BesideExecutable(std::string_view FileName);

// Loads the keyboard map section of FileName and resolves both actions; a missing file or
// entry, or no file name at all, leaves that action without a shortcut (0).
// When memory runs out it throws keymap::Exception with a sentence for the user.
[[nodiscard]] TKeyboardActions LoadKeyboardActions(const std::optional<std::string>& FileName);

struct TKeyResponse {
    bool Close = false;
    std::string_view Feedback;
};

// What pressing the key with shortcut value Pressed does. A value of 0 never matches, so an
// action without a shortcut never fires.
[[nodiscard]] TKeyResponse RespondToKey(const TKeyboardActions& Actions, TShortCut Pressed);

inline constexpr std::uint16_t VkTab = 0x09;
inline constexpr std::uint16_t VkF4 = 0x73;

// Tab and Shift+Tab alone belong to focus navigation and never reach the key handler. Decided
// on the key press itself (Key with Shift), or on a shortcut value.
[[nodiscard]] constexpr bool IsFocusNavigation(std::uint16_t Key, TShiftState Shift) {
    return Key == VkTab && !Shift.Contains(TShiftFlag::Ctrl) && !Shift.Contains(TShiftFlag::Alt);
}
[[nodiscard]] bool IsFocusNavigation(TShortCut Pressed);

// Alt+F4, with Shift or without, which the system's default processing turns into closing the
// window. Decided on the key press itself, or on a shortcut value.
[[nodiscard]] constexpr bool IsSystemClose(std::uint16_t Key, TShiftState Shift) {
    return Key == VkF4 && Shift.Contains(TShiftFlag::Alt) && !Shift.Contains(TShiftFlag::Ctrl);
}
[[nodiscard]] bool IsSystemClose(TShortCut Pressed);

// What the main form keeps from its start-up, whichever toolkit draws it: the fields that its
// start-up handler sets. Both forms derive from it.
class TForm1Keys {
protected:
    // The start-up handler's work: names the keyboard map file, loads it from the program's
    // folder and keeps the shortcuts of both actions (0 for those it cannot resolve). When
    // memory runs out during the load, both stay 0 and an Exception whose message says so
    // goes on to the form, whose application object shows it.
    void LoadKeyboardMap();

    std::string FIniFileName;
    TShortCut FMoveUpKey = 0;
    TShortCut FCloseKey = 0;
};

} // namespace keymap
