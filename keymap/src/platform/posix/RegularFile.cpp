#include "RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace keymap {
namespace {

TProfileFileResult Failure(int Error) {
    const auto Status = (Error == ENOENT || Error == ENOTDIR) ? TProfileFileStatus::Missing
                                                              : TProfileFileStatus::Unreadable;
    return {Status, std::error_code(Error, std::generic_category())};
}

} // namespace

TRegularFile::TRegularFile(std::string_view FileName) {
    // The system takes the name ended by a NUL: a short one is copied onto the stack.
    std::array<char, 256> Short;
    std::string Long;
    const char* Path = Short.data();
    if (FileName.size() < Short.size()) {
        std::copy_n(FileName.data(), FileName.size(), Short.data());
        Short.at(FileName.size()) = '\0';
    } else {
        Long = FileName;
        Path = Long.c_str();
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer; regular files ignore it.
    const int Fd = ::open(Path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        FResult = Failure(errno);
        return;
    }
    struct stat Info {};
    if (::fstat(Fd, &Info) != 0) {
        FResult = Failure(errno);
        ::close(Fd);
        return;
    }
    if (!S_ISREG(Info.st_mode)) {
        FResult = {TProfileFileStatus::NotRegular, {}};
        ::close(Fd);
        return;
    }
    FResult = {TProfileFileStatus::Read, {}};
    FHandle = Fd;
    FSize = FLeft = static_cast<std::uint64_t>(Info.st_size);
}

TRegularFile::~TRegularFile() {
    if (FHandle >= 0) {
        ::close(static_cast<int>(FHandle));
    }
}

std::size_t TRegularFile::Read(char* Buffer, std::size_t Size) {
    if (FHandle < 0 || FLeft == 0) {
        return 0;
    }
    Size = static_cast<std::size_t>(std::min<std::uint64_t>(Size, FLeft));
    for (;;) {
        const ssize_t Got = ::read(static_cast<int>(FHandle), Buffer, Size);
        if (Got >= 0) {
            // A file cut shorter while read ends where it ends.
            FLeft = Got == 0 ? 0 : FLeft - static_cast<std::uint64_t>(Got);
            return static_cast<std::size_t>(Got);
        }
        if (errno != EINTR) {
            FResult = Failure(errno);
            return 0;
        }
    }
}

bool TRegularFile::Rewind() {
    if (FHandle < 0 || ::lseek(static_cast<int>(FHandle), 0, SEEK_SET) != 0) {
        return false;
    }
    FLeft = FSize;
    return true;
}

std::size_t TRegularFile::SizeBound() const {
    // Reads never go past the size the file had when opened.
    return static_cast<std::size_t>(std::min<std::uint64_t>(FSize, SIZE_MAX));
}

} // namespace keymap
