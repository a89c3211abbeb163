// The profile reader where the system has none: the file is read once, on the first request,
// and parsed by TProfileText.

#include "IniFile.h"
#include "ProfileText.h"
#include "RegularFile.h"

namespace keymap {

struct TIniFile::TImpl {
    // Anything but a regular file that reads (missing, a folder, a FIFO, a device) reads as
    // empty.
    static std::string Bytes(const std::string& FileName) {
        std::string Bytes;
        ReadRegularFile(FileName, Bytes);
        return Bytes;
    }
    explicit TImpl(const std::string& FileName) : Text(Bytes(FileName)) {}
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
