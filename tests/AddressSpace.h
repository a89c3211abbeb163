#pragma once

// Bounds the process's address space to what it maps now and Room bytes more, so that the
// next allocations past that fail as they would when memory runs out.

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace keymap::testing {

inline void LimitAddressSpaceToRoom(std::size_t Room) {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        if (Line.starts_with("VmSize:")) {
            const auto Limit = static_cast<rlim_t>(std::stoll(Line.substr(7)) * 1024 + Room);
            const rlimit Bound{Limit, Limit};
            ::setrlimit(RLIMIT_AS, &Bound);
        }
    }
}

} // namespace keymap::testing
