#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace keymap::win32 {

// Shows the message of an exception that a handler let out. Tests replace it; by default a
// message box owned by Owner.
inline std::function<void(const std::string&)> ShowException;

// Runs Handler; an exception it lets out is shown and goes no further, so none passes through
// the system's message dispatch.
template <class THandler> void Guarded(HWND Owner, THandler&& Handler) noexcept;

// Reports the exception being handled; call from a catch block.
void HandleException(HWND Owner) noexcept;

// Runs the message loop until the application is asked to terminate; the exit code.
int RunMessageLoop();

template <class THandler> void Guarded(HWND Owner, THandler&& Handler) noexcept {
    try {
        Handler();
    } catch (...) {
        HandleException(Owner);
    }
}

} // namespace keymap::win32
