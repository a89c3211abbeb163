#pragma once

// A file of one fuzz input's bytes for the targets that read a file by name: made private with
// mkstemp in the system's temporary folder, so that no other process can read it or put a link
// in its place, and removed when the input is done.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace keymap::fuzz {

class TPrivateFile {
public:
    TPrivateFile(const std::uint8_t* Data, std::size_t Size) {
        FPath = (std::filesystem::temp_directory_path() / "keymap-fuzz-XXXXXX").string();
        const int Fd = ::mkstemp(FPath.data());
        if (Fd < 0) {
            std::abort();
        }
        for (std::size_t Done = 0; Done < Size;) {
            const ::ssize_t Wrote = ::write(Fd, Data + Done, Size - Done);
            if (Wrote <= 0) {
                std::abort();
            }
            Done += static_cast<std::size_t>(Wrote);
        }
        ::close(Fd);
    }
    ~TPrivateFile() { ::unlink(FPath.c_str()); }
    TPrivateFile(const TPrivateFile&) = delete;
    TPrivateFile& operator=(const TPrivateFile&) = delete;

    [[nodiscard]] const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace keymap::fuzz
