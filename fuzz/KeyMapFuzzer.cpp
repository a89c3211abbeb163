// The key map over an arbitrary keyboard.ini: a load and look-ups of both actions and of
// every key the section names.

#include "keymap/KeyStringList.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& FilePath() {
    static const std::string Path = "/tmp/keymap-fuzz-" + std::to_string(::getpid()) + ".ini";
    return Path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    {
        std::ofstream Out(FilePath(), std::ios::binary | std::ios::trunc);
        Out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    }
    keymap::TKeyStringList Map;
    Map.IniFileAndSectionName(FilePath(), "KeyboardMap");
    (void)Map.ShortCutOf("MoveUp");
    (void)Map.ShortCutOf("Close");
    for (const std::string& Key : Map.SectionKeys()) {
        (void)Map.ShortCutOf(Key);
    }
    return 0;
}
