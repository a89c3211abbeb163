// A program for the folder tests to copy, link and start: it prints the path of the
// keyboard.ini it finds beside itself and what that file holds, or "none".
//
// With the argument "replace", the file it was started from is first moved away and another
// file put in its place, as an update might do while the program runs. With "descriptors", it
// prints instead how many more descriptors it holds open after the lookup than before. With
// "form", it loads its map as the form does, with shortcuts left from an earlier load and
// little memory to spare, and prints what the load said and both shortcuts after it.

#include "actions/KeyboardActions.h"
#include "tests/AddressSpace.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <exception>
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

// The form's start-up work, with the memory the process has now and 4 MiB more.
class TProbeForm : public keymap::TForm1Keys {
public:
    void Load() {
        FMoveUpKey = 0x26;
        FCloseKey = 0x1B;
        keymap::testing::LimitAddressSpaceToRoom(4 << 20);
        try {
            LoadKeyboardMap();
            std::puts("loaded");
        } catch (const std::exception& Error) {
            std::puts(Error.what());
        }
        std::printf("%X %X\n", static_cast<unsigned>(FMoveUpKey), static_cast<unsigned>(FCloseKey));
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "replace") == 0) {
        if (std::rename(argv[0], "moved-away") != 0) {
            std::puts("cannot move the program away");
            return 3;
        }
        std::ofstream(argv[0]) << "not the program\n";
    }
    if (argc > 1 && std::strcmp(argv[1], "form") == 0) {
        TProbeForm().Load();
        return 0;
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
