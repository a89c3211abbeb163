/*
 * Looks up both actions' shortcuts in the map file once, then judges each key press by comparing
 * shortcut values, keeping no state between calls.
 */
#include "actions/KeyboardActions.h"

#include "ModulePath.h"
#include "keymap/KeyStringList.h"

namespace keymap {
namespace {

constexpr TShortCut VkTab = 0x09;
constexpr TShortCut VkF4 = 0x73;

} // namespace

std::string BesideExecutable(std::string_view FileName) {
    return ExecutableDirectory() + std::string(FileName);
}

TKeyboardActions LoadKeyboardActions(const std::string& FileName) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(FileName, KeyboardMapSection);
    return {Map.ShortCutOf(MoveUpAction), Map.ShortCutOf(CloseAction)};
}

TKeyResponse RespondToKey(const TKeyboardActions& Actions, TShortCut Pressed) {
    const bool Fires = Pressed != 0;
    // If both actions share one shortcut, the press closes and still carries the move-up text.
    return {Fires && Pressed == Actions.Close,
            Fires && Pressed == Actions.MoveUp ? MoveUpFeedback : UnimplementedFeedback};
}

bool IsFocusNavigation(TShortCut Pressed) {
    // Clearing the Shift bit makes Shift+Tab equal Tab; Ctrl or Alt leaves a bit that fails the
    // comparison.
    return (Pressed & ~ShortCutShift) == VkTab;
}

bool IsSystemClose(TShortCut Pressed) {
    return (Pressed & ~ShortCutShift) == (ShortCutAlt | VkF4);
}

} // namespace keymap
