#include "check/System.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <iterator>
#include <memory>

namespace keymap::check::system {
namespace {

std::string Utf8(const wchar_t* Text) {
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    if (Size <= 1) {
        return {};
    }
    std::string Out(static_cast<std::size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Out.data(), Size, nullptr, nullptr);
    Out.pop_back(); // the NUL
    return Out;
}

struct TLocalFree {
    void operator()(wchar_t** Block) const { LocalFree(Block); }
};

} // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    // The ANSI arguments lose every letter outside the code page; the wide ones keep all.
    int Count = 0;
    const std::unique_ptr<wchar_t*, TLocalFree> Wide(CommandLineToArgvW(GetCommandLineW(), &Count));
    if (!Wide || Count != argc) {
        return {argv, argv + argc};
    }
    std::vector<std::string> Out;
    for (int I = 0; I < Count; ++I) {
        Out.push_back(Utf8(Wide.get()[I]));
    }
    return Out;
}

std::FILE* BinaryStandardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    return stdin;
}

std::FILE* OpenScratchFile() {
    // Room for a folder of MAX_PATH - 14 characters, its "\" included, and the NUL: the most
    // GetTempFileNameW takes. Windows refuses a longer one; Wine takes it and writes a name
    // longer than MAX_PATH. Both stay empty where a call fails without writing them.
    wchar_t Folder[MAX_PATH - 13] = {};
    wchar_t Name[MAX_PATH] = {};
    const DWORD Length = GetTempPathW(DWORD(std::size(Folder)), Folder);
    if (Length == 0 || Length >= std::size(Folder) ||
        GetTempFileNameW(Folder, L"kmc", 0, Name) == 0) {
        return nullptr;
    }
    const HANDLE File = CreateFileW(Name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        DeleteFileW(Name);
        return nullptr;
    }
    const int Fd = _open_osfhandle(reinterpret_cast<intptr_t>(File), _O_RDWR | _O_BINARY);
    if (Fd < 0) {
        CloseHandle(File);
        return nullptr;
    }
    std::FILE* Stream = _fdopen(Fd, "w+b");
    if (Stream == nullptr) {
        _close(Fd);
    }
    return Stream;
}

} // namespace keymap::check::system
