#include "check/System.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace keymap::check::system {

std::vector<std::string> Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

std::FILE* BinaryStandardInput() {
    return stdin;
}

std::FILE* OpenScratchFile() {
    const char* Folder = std::getenv("TMPDIR");
    const std::string Dir = Folder != nullptr && *Folder != '\0' ? Folder : "/tmp";
    // A file without a name where the system makes one; otherwise a named one, unlinked at
    // once.
    int Fd = ::open(Dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (Fd < 0) {
        std::string Name = Dir + "/keymap-check-XXXXXX";
        Fd = ::mkostemp(Name.data(), O_CLOEXEC);
        if (Fd < 0) {
            return nullptr;
        }
        ::unlink(Name.c_str());
    }
    std::FILE* File = ::fdopen(Fd, "w+b");
    if (File == nullptr) {
        ::close(Fd);
    }
    return File;
}

} // namespace keymap::check::system
