#pragma once

// Bounds the process's address space to what it maps now and Room bytes more, so that the
// next allocations past that fail as they would when memory runs out. Only the soft bound
// changes: the bound returned, the one before, may be set again (setrlimit) to lift it.

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace keymap::testing {

inline rlimit LimitAddressSpaceToRoom(std::size_t Room) {
    rlimit Before{};
    ::getrlimit(RLIMIT_AS, &Before);
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        if (Line.starts_with("VmSize:")) {
            const auto Limit = static_cast<rlim_t>(std::stoll(Line.substr(7)) * 1024 + Room);
            const rlimit Bound{Limit, Before.rlim_max};
            ::setrlimit(RLIMIT_AS, &Bound);
        }
    }
    return Before;
}

} // namespace keymap::testing
