#pragma once

// What a child process of a test wrote to its end of a pipe, once it has ended.

#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keymap::testing {

// Reads Fd to its end and closes it, then waits for Child; Status gets its wait status.
inline std::string ChildAnswer(int Fd, pid_t Child, int& Status) {
    std::string Answer;
    char Chunk[256];
    for (ssize_t Got; (Got = ::read(Fd, Chunk, sizeof Chunk)) > 0;) {
        Answer.append(Chunk, static_cast<std::size_t>(Got));
    }
    ::close(Fd);
    Status = 0;
    ::waitpid(Child, &Status, 0);
    return Answer;
}

} // namespace keymap::testing
