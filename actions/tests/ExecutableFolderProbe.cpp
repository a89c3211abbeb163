// A program for the folder tests to copy, link and start: it prints the path of the
// keyboard.ini it finds beside itself and what that file holds, or "none".
//
// With the argument "replace", the file it was started from is first moved away and another
// file put in its place, as an update might do while the program runs. With "descriptors", it
// prints instead how many more descriptors it holds open after the lookup than before.

#include "actions/KeyboardActions.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

int OpenDescriptors() {
    int Open = 0;
    if (DIR* List = ::opendir("/proc/self/fd")) {
        while (const dirent* Entry = ::readdir(List)) {
            Open += Entry->d_name[0] != '.';
        }
        ::closedir(List);
    }
    return Open;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "replace") == 0) {
        if (std::rename(argv[0], "moved-away") != 0) {
            std::puts("cannot move the program away");
            return 3;
        }
        std::ofstream(argv[0]) << "not the program\n";
    }
    const int OpenBefore = OpenDescriptors();
    const auto Path = keymap::BesideExecutable("keyboard.ini");
    if (argc > 1 && std::strcmp(argv[1], "descriptors") == 0) {
        std::printf("%d\n", OpenDescriptors() - OpenBefore);
        return 0;
    }
    if (!Path) {
        std::puts("none");
        return 0;
    }
    std::ifstream In(*Path, std::ios::binary);
    const std::string Map((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::printf("%s\n%s", Path->c_str(), In ? Map.c_str() : "(unreadable)\n");
    return 0;
}
