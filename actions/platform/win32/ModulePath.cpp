#include "../../ModulePath.h"

#include <windows.h>

namespace keymap {

std::string ExecutableDirectory() {
    char Path[MAX_PATH];
    const DWORD Length = GetModuleFileNameA(nullptr, Path, MAX_PATH);
    const std::string Full(Path, Length);
    // Cut after the last "\" or ":", so "C:keymap-demo.exe" keeps its drive.
    return Full.substr(0, Full.find_last_of("\\:") + 1);
}

} // namespace keymap
