// The profile reader where the system has none: the file is read once, on the first request,
// and parsed by TProfileText.

#include "../../IniFile.h"
#include "../../ProfileText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keymap {
namespace {

// The bytes of a regular file; anything else (missing, unreadable, a directory, a FIFO or a
// device, which could block or never end) reads as empty.
std::string ReadRegularFile(const std::string& FileName) {
    const int Fd = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0) {
        return {};
    }
    std::string Bytes;
    struct stat Info {};
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode)) {
        Bytes.resize(static_cast<std::size_t>(Info.st_size));
        std::size_t Done = 0;
        while (Done < Bytes.size()) {
            const ssize_t Got = ::read(Fd, Bytes.data() + Done, Bytes.size() - Done);
            if (Got < 0 && errno == EINTR) {
                continue;
            }
            if (Got <= 0) {
                break;
            }
            Done += static_cast<std::size_t>(Got);
        }
        // A file that shrank while being read keeps what was there.
        Bytes.resize(Done);
    }
    ::close(Fd);
    return Bytes;
}

} // namespace

struct TIniFile::TImpl {
    explicit TImpl(const std::string& FileName) : Text(ReadRegularFile(FileName)) {}
    TProfileText Text;
};

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() = default;

std::uint32_t TIniFile::ReadProfileString(std::string_view Section,
                                          std::optional<std::string_view> Key,
                                          std::string_view Default, std::span<char> Buffer) {
    if (!FImpl) {
        FImpl = std::make_unique<TImpl>(FFileName);
    }
    return FImpl->Text.ReadProfileString(Section, Key, Default, Buffer);
}

} // namespace keymap
