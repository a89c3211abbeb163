// The README's library example, as a user compiles it: prints MoveUp's shortcut in FILE and
// whether Ctrl+U fires it.

#include "keymap/KeyStringList.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: consumer FILE\n");
        return 2;
    }
    keymap::TKeyStringList Map;
    Map.IniFileAndSectionName(argv[1], "KeyboardMap");
    keymap::TShortCut MoveUp = Map.ShortCutOf("MoveUp");
    keymap::TShortCut Pressed = keymap::ShortCutFromKey(0x55, keymap::TShiftFlag::Ctrl);
    bool Fires = MoveUp != 0 && Pressed == MoveUp;
    std::printf("MoveUp=0x%04X fires=%d\n", unsigned(MoveUp), int(Fires));
    return 0;
}
