#include "actions/KeyboardActions.h"

#include "ModulePath.h"
#include "keymap/KeyStringList.h"

#include <new>

namespace keymap {

std::optional<std::string> BesideExecutable(std::string_view FileName) {
    auto Folder = ExecutableDirectory(FileName.size());
    if (Folder) {
        Folder->append(FileName);
    }
    return Folder;
}

TKeyboardActions LoadKeyboardActions(const std::optional<std::string>& FileName) {
    // Without the program's folder there is no map to read: a bare name would be looked up
    // somewhere else (the current folder, or the system's).
    if (!FileName) {
        return {};
    }
    try {
        TKeyStringList Map;
        Map.IniFileAndSectionName(*FileName, KeyboardMapSection);
        return {Map.ShortCutOf(MoveUpAction), Map.ShortCutOf(CloseAction)};
    } catch (const std::bad_alloc&) {
        // A file can be made to need more memory than there is; the user is told what that
        // means for the program, not the exception's name.
        throw Exception("The keyboard map (" + std::string(KeyboardMapFileName) +
                        ") could not be read: there was not enough memory. The program runs with "
                        "no shortcuts.");
    }
}

TKeyResponse RespondToKey(const TKeyboardActions& Actions, TShortCut Pressed) {
    const bool Fires = Pressed != 0;
    return {Fires && Pressed == Actions.Close,
            Fires && Pressed == Actions.MoveUp ? MoveUpFeedback : UnimplementedFeedback};
}

bool IsFocusNavigation(TShortCut Pressed) {
    return (Pressed & ~ShortCutShift) == VkTab;
}

bool IsSystemClose(TShortCut Pressed) {
    return (Pressed & ~ShortCutShift) == (ShortCutAlt | VkF4);
}

void TForm1Keys::LoadKeyboardMap() {
    FIniFileName = KeyboardMapFileName;
    // Until the map has loaded, neither action has a shortcut: so it stays when memory runs out.
    FMoveUpKey = 0;
    FCloseKey = 0;
    const TKeyboardActions Actions = LoadKeyboardActions(BesideExecutable(FIniFileName));
    FMoveUpKey = Actions.MoveUp;
    FCloseKey = Actions.Close;
}

} // namespace keymap
