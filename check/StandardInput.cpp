#include "check/StandardInput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace keymap::check {
namespace {

// Deletes the copy whatever happens.
struct TTemporaryFile {
    std::filesystem::path Path;
    ~TTemporaryFile() {
        std::error_code Ignored;
        std::filesystem::remove(Path, Ignored);
    }
};

} // namespace

TReport CheckStandardInput() {
#ifdef _WIN32
    // The bytes as they come: a UTF-16 file holds bytes that text mode would change.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::string Text;
    char Buffer[65536];
    for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, stdin)) != 0;) {
        Text.append(Buffer, Read);
    }
    if (std::ferror(stdin)) {
        throw std::runtime_error("standard input cannot be read");
    }
    std::random_device Random;
    char Name[48];
    std::snprintf(Name, sizeof Name, "keymap-check-%u.ini", static_cast<unsigned>(Random()));
    TTemporaryFile Copy{std::filesystem::temp_directory_path() / Name};
    {
        std::ofstream Out(Copy.Path, std::ios::binary | std::ios::trunc);
        Out.write(Text.data(), static_cast<std::streamsize>(Text.size()));
        if (!Out.flush()) {
            throw std::runtime_error("no room for a copy of standard input");
        }
    }
    TReport Report = CheckFile(Copy.Path.string());
    // Not = "-": GCC 12 warns falsely (-Wrestrict) of assigning that literal here.
    Report.File.assign(1, '-');
    return Report;
}

} // namespace keymap::check
