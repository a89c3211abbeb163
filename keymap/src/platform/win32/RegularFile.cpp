/*
 * Reads a disk file by name, never past the size it had when opened. The constructor makes the
 * checks and leaves its outcome in FResult; it stores the handle only once they have passed, and
 * the other methods take -1 in FHandle to mean that no file is open. Read counts FLeft down from
 * FSize, and Rewind sets it back for another pass.
 */
#include "RegularFile.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>

namespace keymap {
namespace {

// A missing folder counts as a missing file; other errors, such as access denied, give Unreadable.
TProfileFileResult Failure(DWORD Error) {
    const auto Status = (Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND)
                            ? TProfileFileStatus::Missing
                            : TProfileFileStatus::Unreadable;
    return {Status, std::error_code(static_cast<int>(Error), std::system_category())};
}

HANDLE AsHandle(std::intptr_t Handle) {
    return reinterpret_cast<HANDLE>(Handle);
}

} // namespace

TRegularFile::TRegularFile(std::string_view FileName) {
    const std::wstring Wide = win32::WideFileName(FileName);
    const DWORD Attributes = GetFileAttributesW(Wide.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        FResult = Failure(GetLastError());
        return;
    }
    if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        FResult = {TProfileFileStatus::NotRegular, {}};
        return;
    }
    const HANDLE File = CreateFileW(Wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        FResult = Failure(GetLastError());
        return;
    }
    // A name can pass the attribute check and still open something other than a disk file, such as
    // a device.
    if (GetFileType(File) != FILE_TYPE_DISK) {
        FResult = {TProfileFileStatus::NotRegular, {}};
        CloseHandle(File);
        return;
    }
    LARGE_INTEGER Size{};
    if (!GetFileSizeEx(File, &Size)) {
        // The error is taken before CloseHandle, which may overwrite it.
        FResult = Failure(GetLastError());
        CloseHandle(File);
        return;
    }
    FResult = {TProfileFileStatus::Read, {}};
    FHandle = reinterpret_cast<std::intptr_t>(File);
    FSize = FLeft = static_cast<std::uint64_t>(Size.QuadPart);
}

TRegularFile::~TRegularFile() {
    if (FHandle != -1) {
        CloseHandle(AsHandle(FHandle));
    }
}

std::size_t TRegularFile::Read(char* Buffer, std::size_t Size) {
    if (FHandle == -1 || FLeft == 0) {
        return 0;
    }
    DWORD Got = 0;
    // ReadFile takes a 32-bit count, hence MAXDWORD; with Size 4096 and FLeft 100 it asks for 100.
    const DWORD Want = static_cast<DWORD>(std::min<std::uint64_t>({Size, FLeft, MAXDWORD}));
    if (!ReadFile(AsHandle(FHandle), Buffer, Want, &Got, nullptr)) {
        // A failure returns 0 just as the end does; FResult tells them apart.
        FResult = Failure(GetLastError());
        return 0;
    }
    // A file cut shorter while read ends where it ends.
    FLeft = Got == 0 ? 0 : FLeft - Got;
    return Got;
}

bool TRegularFile::Rewind() {
    LARGE_INTEGER Start{};
    if (FHandle == -1 || !SetFilePointerEx(AsHandle(FHandle), Start, nullptr, FILE_BEGIN)) {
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
