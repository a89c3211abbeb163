#include "ModulePath.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <utility>

namespace keymap {
namespace {

// An open file descriptor, closed with its owner; none (-1) by default.
class TDescriptor {
public:
    TDescriptor() = default;
    explicit TDescriptor(int Handle) : FHandle(Handle) {}
    TDescriptor(TDescriptor&& Other) noexcept : FHandle(std::exchange(Other.FHandle, -1)) {}
    TDescriptor& operator=(TDescriptor&& Other) noexcept {
        std::swap(FHandle, Other.FHandle);
        return *this;
    }
    ~TDescriptor() {
        if (FHandle >= 0) {
            ::close(FHandle);
        }
    }

    [[nodiscard]] int Get() const { return FHandle; }
    [[nodiscard]] explicit operator bool() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

std::string FolderOf(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The path /proc/self/exe names, every link resolved; none when the kernel will not name it,
// as for a path longer than a page.
std::optional<std::string> ExecutablePath() {
    std::string Path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Path.data(), Path.size());
        if (Length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(Length) < Path.size()) {
            Path.resize(static_cast<std::size_t>(Length));
            return Path;
        }
        Path.resize(Path.size() * 2);
    }
}

// An open folder that holds the running executable, found from the name it was started by
// (short enough for the system, though its full path may not be, and relative to the folder
// it was started from). Links are followed to the executable itself, and the file found must
// be the one running; none when it is not.
TDescriptor OpenExecutableFolder() {
    struct stat Running {};
    const auto* Started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (Started == nullptr || ::stat("/proc/self/exe", &Running) != 0) {
        return {};
    }
    std::string Name = Started;
    TDescriptor Folder;
    // The name started by, then as many links as the system itself follows.
    constexpr int MostLinks = 40;
    for (int Links = 0; Links <= MostLinks; ++Links) {
        const std::string FolderPart = FolderOf(Name);
        const std::string Base = Name.substr(FolderPart.size());
        Folder = TDescriptor(::openat(Folder ? Folder.Get() : AT_FDCWD,
                                      FolderPart.empty() ? "." : FolderPart.c_str(),
                                      O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!Folder) {
            return {};
        }
        char Target[PATH_MAX];
        const ssize_t Length = ::readlinkat(Folder.Get(), Base.c_str(), Target, sizeof Target);
        if (Length < 0) {
            struct stat Found {};
            const bool IsRunning = ::fstatat(Folder.Get(), Base.c_str(), &Found, 0) == 0 &&
                                   Found.st_dev == Running.st_dev && Found.st_ino == Running.st_ino;
            return IsRunning ? std::move(Folder) : TDescriptor();
        }
        Name.assign(Target, static_cast<std::size_t>(Length));
    }
    return {};
}

} // namespace

std::optional<std::string> ExecutableDirectory(std::size_t NameLength) {
    // A named folder serves while the name beside it still fits a path the system opens.
    if (auto Path = ExecutablePath()) {
        std::string Folder = FolderOf(*Path);
        if (Folder.size() + NameLength < PATH_MAX) {
            return Folder;
        }
    }
    // Its /proc name is the only short path to the folder, so the folder stays open, found
    // once, for the life of the program.
    static const TDescriptor Folder = OpenExecutableFolder();
    if (!Folder) {
        return std::nullopt;
    }
    return "/proc/self/fd/" + std::to_string(Folder.Get()) + "/";
}

} // namespace keymap
