// The key map over an arbitrary keyboard.ini: a load and look-ups of both actions and of
// every key the section names.

#include "PrivateFile.h"

#include "keymap/KeyStringList.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const keymap::fuzz::TPrivateFile File(Data, Size);
    keymap::TKeyStringList Map;
    Map.IniFileAndSectionName(File.Path(), "KeyboardMap");
    (void)Map.ShortCutOf("MoveUp");
    (void)Map.ShortCutOf("Close");
    for (const std::string& Key : Map.SectionKeys()) {
        (void)Map.ShortCutOf(Key);
    }
    return 0;
}
