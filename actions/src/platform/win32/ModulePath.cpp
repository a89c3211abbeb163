#include "ModulePath.h"

#include "actions/win32/Utf8Text.h"

#include <windows.h>

#include <vector>

namespace keymap {
namespace {

// The module's own path in full: the wide call has no MAX_PATH limit and no code page that
// could turn letters into "?".
std::optional<std::wstring> ModuleFileName() {
    std::vector<wchar_t> Path(MAX_PATH);
    for (;;) {
        const DWORD Length = GetModuleFileNameW(nullptr, Path.data(), DWORD(Path.size()));
        if (Length == 0) {
            return std::nullopt;
        }
        // A cut path fills the buffer exactly.
        if (Length < Path.size()) {
            return std::wstring(Path.data(), Length);
        }
        if (Path.size() >= 32768) {
            return std::nullopt;
        }
        Path.resize(Path.size() * 2);
    }
}

} // namespace

// The profile calls reach a long path through its short name themselves.
std::optional<std::string> ExecutableDirectory(std::size_t /*NameLength*/) {
    const auto Full = ModuleFileName();
    if (!Full) {
        return std::nullopt;
    }
    // Cut after the last "\" or ":", so "C:keymap-demo.exe" keeps its drive.
    const std::size_t Cut = Full->find_last_of(L"\\:");
    if (Cut == std::wstring::npos) {
        return std::nullopt;
    }
    return win32::Utf8FromWide(std::wstring_view(*Full).substr(0, Cut + 1));
}

} // namespace keymap
