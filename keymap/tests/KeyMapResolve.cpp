// keymap-resolve LIST: for each file named in LIST (one name a line, relative to LIST's
// folder), the shortcuts the key map resolves for MoveUp and Close, one line each:
// "0x4055 0x001B". Built for each platform, so that their key maps can be held against each
// other over the same files.

#include "keymap/KeyStringList.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: keymap-resolve LIST\n");
        return 2;
    }
    try {
        const std::filesystem::path List = std::filesystem::absolute(argv[1]);
        std::ifstream In(List, std::ios::binary);
        if (!In) {
            std::fprintf(stderr, "keymap-resolve: cannot read the list\n");
            return 2;
        }
        std::string Name;
        while (std::getline(In, Name)) {
            if (!Name.empty() && Name.back() == '\r') {
                Name.pop_back();
            }
            if (Name.empty()) {
                continue;
            }
            // A full path: the system's reader looks a bare name up in its own folder.
            keymap::TKeyStringList Map;
            Map.IniFileAndSectionName((List.parent_path() / Name).string(), "KeyboardMap");
            std::printf("0x%04X 0x%04X\n", static_cast<unsigned>(Map.ShortCutOf("MoveUp")),
                        static_cast<unsigned>(Map.ShortCutOf("Close")));
        }
        return std::fflush(stdout) == 0 ? 0 : 2;
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "keymap-resolve: %s\n", Error.what());
        return 2;
    }
}
