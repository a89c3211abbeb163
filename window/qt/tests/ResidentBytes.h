#pragma once

#include <unistd.h>

#include <fstream>

// The resident memory of this process, in bytes.
inline long long ResidentBytes() {
    std::ifstream Statm("/proc/self/statm");
    long long Pages = 0;
    long long Resident = 0;
    Statm >> Pages >> Resident;
    return Resident * sysconf(_SC_PAGESIZE);
}
