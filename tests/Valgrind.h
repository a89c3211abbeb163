#pragma once

// Whether the test runs under the memory checker, where some tests cannot run as they are
// meant to.

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

namespace keymap::testing {

inline bool RunningOnValgrind() {
#if __has_include(<valgrind/valgrind.h>)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

} // namespace keymap::testing
