// keymap-startup-probe PROGRAM: starts PROGRAM, waits until its message loop first waits for
// input, closes its window as a user would and waits for it to end. Prints the milliseconds to
// that first idle and to the end; exits non-zero when the program does not come up or end.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct TFound {
    DWORD ProcessId = 0;
    HWND Window = nullptr;
};

BOOL CALLBACK FindWindowOf(HWND Window, LPARAM Param) {
    auto& Found = *reinterpret_cast<TFound*>(Param);
    DWORD ProcessId = 0;
    GetWindowThreadProcessId(Window, &ProcessId);
    if (ProcessId == Found.ProcessId && IsWindowVisible(Window)) {
        Found.Window = Window;
        return FALSE;
    }
    return TRUE;
}

double MillisecondsSince(const LARGE_INTEGER& Start) {
    LARGE_INTEGER Now;
    LARGE_INTEGER Frequency;
    QueryPerformanceCounter(&Now);
    QueryPerformanceFrequency(&Frequency);
    return double(Now.QuadPart - Start.QuadPart) * 1000.0 / double(Frequency.QuadPart);
}

} // namespace

int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: keymap-startup-probe PROGRAM\n");
        return 2;
    }
    std::string CommandLine = std::string("\"") + Argv[1] + "\"";
    STARTUPINFOA Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    LARGE_INTEGER Start;
    QueryPerformanceCounter(&Start);
    if (!CreateProcessA(Argv[1], CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &Startup, &Process)) {
        std::fprintf(stderr, "cannot start %s (error %lu)\n", Argv[1], GetLastError());
        return 1;
    }
    const DWORD Idle = WaitForInputIdle(Process.hProcess, 60000);
    const double ToIdle = MillisecondsSince(Start);
    TFound Found{Process.dwProcessId, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&Found));
    if (Idle != 0 || Found.Window == nullptr) {
        std::fprintf(stderr, "%s showed no window\n", Argv[1]);
        TerminateProcess(Process.hProcess, 1);
        return 1;
    }
    PostMessageA(Found.Window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(Process.hProcess, 60000) != WAIT_OBJECT_0) {
        std::fprintf(stderr, "%s did not end when closed\n", Argv[1]);
        TerminateProcess(Process.hProcess, 1);
        return 1;
    }
    std::printf("idle %.1f ms, ended %.1f ms\n", ToIdle, MillisecondsSince(Start));
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return 0;
}
