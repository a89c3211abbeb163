/*
 * Reads the /proc/self/exe link and keeps the path up to its last slash.
 */
#include "../../ModulePath.h"

#include <unistd.h>

#include <vector>

namespace keymap {

std::string ExecutableDirectory() {
    std::vector<char> Path(4096);
    for (;;) {
        const ssize_t Length = ::readlink("/proc/self/exe", Path.data(), Path.size());
        if (Length < 0) {
            return {};
        }
        // readlink cuts silently: 4096 bytes in a 4096-byte buffer may be a cut path.
        if (static_cast<std::size_t>(Length) < Path.size()) {
            const std::string Full(Path.data(), static_cast<std::size_t>(Length));
            return Full.substr(0, Full.rfind('/') + 1);
        }
        Path.resize(Path.size() * 2);
    }
}

} // namespace keymap
