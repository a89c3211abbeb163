// keymap-check.exe as a user starts it: a wide command line, files named in any script, and
// a file with a name too long for one system call, each answered as on Linux.

#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keymap::check {
namespace {

// The checker's path in the build, as the build gives it (a Unix path when Wine runs it).
std::wstring CheckerPath() {
    std::string Path = KEYMAP_CHECK_EXE;
    if (Path.starts_with("/")) {
        Path = "Z:" + Path;
    }
    for (char& C : Path) {
        C = C == '/' ? '\\' : C;
    }
    return {Path.begin(), Path.end()};
}

std::string Utf8(std::wstring_view Text) {
    const int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Size,
                        nullptr, nullptr);
    return Out;
}

// Writes Parts one after the other to the file Name in Folder.
void WriteTestFile(const std::wstring& Folder, const std::wstring& Name,
                   std::initializer_list<std::string_view> Parts) {
    const HANDLE File = CreateFileW((Folder + L"\\" + Name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(File, INVALID_HANDLE_VALUE);
    for (const std::string_view Part : Parts) {
        DWORD Written = 0;
        ASSERT_TRUE(
            WriteFile(File, Part.data(), static_cast<DWORD>(Part.size()), &Written, nullptr));
    }
    CloseHandle(File);
}

struct TRun {
    DWORD Status = 0xFFFFFFFF;
    std::string Out; // line ends as LF
};

// Runs the checker in Folder with Arguments, its standard output read through a pipe, its
// standard input the test's own or Input. Watch, where given, sees the output read so far after
// each read, while the checker waits for the pipe to take more.
TRun RunChecker(const std::wstring& Folder, const std::wstring& Arguments, HANDLE Input = nullptr,
                const std::function<void(std::string_view)>& Watch = {}) {
    TRun Run;
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    HANDLE Read = nullptr;
    HANDLE Write = nullptr;
    if (!CreatePipe(&Read, &Write, &Inherit, 0)) {
        ADD_FAILURE() << "no pipe";
        return Run;
    }
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = Input != nullptr ? Input : GetStdHandle(STD_INPUT_HANDLE);
    Startup.hStdOutput = Write;
    Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring Command = L"\"" + CheckerPath() + L"\" " + Arguments;
    PROCESS_INFORMATION Process{};
    const BOOL Started = CreateProcessW(nullptr, Command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        Folder.c_str(), &Startup, &Process);
    CloseHandle(Write);
    if (!Started) {
        CloseHandle(Read);
        ADD_FAILURE() << "the checker did not start: error " << GetLastError();
        return Run;
    }
    char Chunk[4096];
    for (DWORD Got = 0; ReadFile(Read, Chunk, sizeof Chunk, &Got, nullptr) && Got != 0;) {
        for (DWORD I = 0; I < Got; ++I) {
            if (Chunk[I] != '\r') {
                Run.Out += Chunk[I];
            }
        }
        if (Watch) {
            Watch(Run.Out);
        }
    }
    CloseHandle(Read);
    WaitForSingleObject(Process.hProcess, INFINITE);
    GetExitCodeProcess(Process.hProcess, &Run.Status);
    CloseHandle(Process.hProcess);
    CloseHandle(Process.hThread);
    return Run;
}

std::wstring Wide(const std::filesystem::path& Path) {
    return Path.wstring();
}

constexpr std::string_view Map = "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";

// Letters of the ANSI code page, of none of it, and of no alphabet at all.
TEST(CheckProgram, ReadsAndShowsFilesNamedInAnyScript) {
    testing::TTempDir Dir;
    const std::wstring Names[] = {
        L"Tastatur-\u00e4.ini", L"\u043a\u043b\u0430\u0432\u0438\u0430\u0442\u0443\u0440\u0430.ini",
        L"\u952e\u76d8.ini"};
    for (const std::wstring& Name : Names) {
        SCOPED_TRACE(Utf8(Name));
        WriteTestFile(Wide(Dir.Path()), Name, {Map});
        const TRun Text = RunChecker(Wide(Dir.Path()), L"\"" + Name + L"\"");
        EXPECT_EQ(Text.Status, 0u) << Text.Out;
        // After the line that names the keyboard layout.
        // Appended to, not prefixed: "\n" + a temporary makes the MinGW build of GCC 12 warn
        // (-Wrestrict) about an overlap that cannot happen.
        std::string FileLine = "\n";
        FileLine.append(Utf8(Name)).append(", section [KeyboardMap]\n");
        EXPECT_NE(Text.Out.find(FileLine), std::string::npos) << Text.Out;
        EXPECT_NE(Text.Out.find("\nMoveUp  0x4055  Ctrl+U\nClose   0x001B  Esc\n"),
                  std::string::npos)
            << Text.Out;
        const TRun Json = RunChecker(Wide(Dir.Path()), L"--json \"" + Name + L"\"");
        EXPECT_EQ(Json.Status, 0u) << Json.Out;
        EXPECT_NE(Json.Out.find("\n  \"file\": \"" + Utf8(Name) + "\",\n"), std::string::npos)
            << Json.Out;
    }
}

// Where the C runtime and the system split the command line into other numbers of words (a
// doubled quote inside quotes: the runtime stays inside them, the system's wide reading leaves
// them), the runtime's words stand, as the ANSI ones they are.
TEST(CheckProgram, TakesTheRuntimesWordsWhereTheSystemCountsOthers) {
    testing::TTempDir Dir;
    const TRun Run = RunChecker(Wide(Dir.Path()), L"--text \"a\"\"b c\"");
    EXPECT_EQ(Run.Status, 1u);
    const std::string Report = Run.Out.substr(std::min(Run.Out.find('\n') + 1, Run.Out.size()));
    EXPECT_EQ(Report, "text   shortcut  canonical\n"
                      "a\"b c  0x0000    -          names no key: spaces are part of the text\n");
}

// The answer the Linux checker gives for the same file, word for word.
TEST(CheckProgram, AHundredMegabyteNameIsReportedAsOnLinux) {
    testing::TTempDir Dir;
    const std::string Block(1 << 20, 'K');
    const std::string Rest(100'000'000 - 95 * Block.size(), 'K');
    {
        const HANDLE File = CreateFileW((Wide(Dir.Path()) + L"\\huge.ini").c_str(), GENERIC_WRITE,
                                        0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(File, INVALID_HANDLE_VALUE);
        const auto Put = [&](std::string_view Part) {
            DWORD Written = 0;
            return WriteFile(File, Part.data(), static_cast<DWORD>(Part.size()), &Written,
                             nullptr) &&
                   Written == Part.size();
        };
        bool Written = Put("[KeyboardMap]\nMoveUp=Ctrl+U\n");
        for (int I = 0; I < 95; ++I) {
            Written = Written && Put(Block);
        }
        Written = Written && Put(Rest) && Put("=Esc\nClose=Esc\n");
        CloseHandle(File);
        ASSERT_TRUE(Written) << "the 100 MB file could not be written";
    }
    const TRun Run = RunChecker(Wide(Dir.Path()), L"huge.ini");
    EXPECT_EQ(Run.Status, 1u);
    // After the line that names the keyboard layout.
    const std::string Report = Run.Out.substr(std::min(Run.Out.find('\n') + 1, Run.Out.size()));
    EXPECT_EQ(Report, "huge.ini, section [KeyboardMap]\n"
                      "\n"
                      "line  key               value             shortcut  text\n"
                      "   2  MoveUp            Ctrl+U            0x4055    Ctrl+U        MoveUp\n"
                      "   3  KKKKKKKKKKKKKKKKKKKK...(100000000 bytes)  Esc  0x001B  Esc\n"
                      "   4  Close             Esc               0x001B    Esc           Close, "
                      "unseen: past the key name limit\n"
                      "\n"
                      "MoveUp  0x4055  Ctrl+U\n"
                      "Close   0x0000  -\n"
                      "\n"
                      "warnings:\n"
                      "  line 3: \"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK...\" "
                      "(100000000 bytes) is cut to its first 16375 bytes by the 16384 bytes of key "
                      "names the reader lists: the program reads that name instead\n"
                      "  line 4: this entry is past the 16384 bytes of key names the reader lists: "
                      "the program never sees it\n");
}

// The checker given "-" with the file as its standard input: the report it gives for the file.
TRun RunOnStandardInput(const testing::TTempDir& Dir, std::string_view Bytes,
                        const std::function<void(std::string_view)>& Watch = {}) {
    WriteTestFile(Wide(Dir.Path()), L"input.ini", {Bytes});
    SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
    const HANDLE Input = CreateFileW((Wide(Dir.Path()) + L"\\input.ini").c_str(), GENERIC_READ,
                                     FILE_SHARE_READ, &Inherit, OPEN_EXISTING, 0, nullptr);
    if (Input == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "the input file could not be opened";
        return {};
    }
    TRun Run = RunChecker(Wide(Dir.Path()), L"-", Input, Watch);
    CloseHandle(Input);
    return Run;
}

// Read as bytes, as a file is: a carriage return stays a line's end and a Ctrl+Z (the end of
// a text stream) is one more byte of a comment.
TEST(CheckProgram, ReadsStandardInputAsBytes) {
    testing::TTempDir Dir;
    const TRun Run = RunOnStandardInput(
        Dir, "[KeyboardMap]\r\nMoveUp=Ctrl+U\r\n;\x1A stops no reader\r\nClose=Esc\r\n");
    EXPECT_EQ(Run.Status, 0u) << Run.Out;
    const std::string Report = Run.Out.substr(std::min(Run.Out.find('\n') + 1, Run.Out.size()));
    EXPECT_EQ(Report, "standard input, section [KeyboardMap]\n"
                      "\n"
                      "line  key               value             shortcut  text\n"
                      "   2  MoveUp            Ctrl+U            0x4055    Ctrl+U        MoveUp\n"
                      "   4  Close             Esc               0x001B    Esc           Close\n"
                      "\n"
                      "MoveUp  0x4055  Ctrl+U\n"
                      "Close   0x001B  Esc\n");
}

struct TFound {
    std::wstring Name;
    std::uint64_t Size = 0;
};

// The files in Folder, "." and ".." left out.
std::vector<TFound> FilesIn(const std::wstring& Folder) {
    std::vector<TFound> Files;
    WIN32_FIND_DATAW Found{};
    const HANDLE Search = FindFirstFileW((Folder + L"\\*").c_str(), &Found);
    for (BOOL More = Search != INVALID_HANDLE_VALUE; More; More = FindNextFileW(Search, &Found)) {
        if (std::wstring_view(Found.cFileName) != L"." &&
            std::wstring_view(Found.cFileName) != L"..") {
            Files.push_back(
                {Found.cFileName, std::uint64_t{Found.nFileSizeHigh} << 32 | Found.nFileSizeLow});
        }
    }
    if (Search != INVALID_HANDLE_VALUE) {
        FindClose(Search);
    }
    return Files;
}

// More warnings than the checker holds in memory: the rest wait in a scratch file of the
// temporary folder while the report is written, and come back whole and in order after the
// table. In a temporary folder too long for the system to name a file in (past MAX_PATH - 14
// characters, its "\" included) they stay in memory, and are written out the same.
TEST(CheckProgram, WritesOutWarningsPastWhatItHoldsInMemory) {
    testing::TTempDir Dir;
    std::string File = "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";
    for (int I = 0; I < 20000; ++I) {
        File.append("[KeyboardMap]\n");
    }
    constexpr std::string_view Again =
        ": [KeyboardMap] again: the reader ignores this section, only the first counts\n";
    std::string Expected = "\nwarnings:\n";
    for (int Line = 4; Line < 20004; ++Line) {
        Expected.append("  line ").append(std::to_string(Line)).append(Again);
    }
    const struct {
        const char* Name;
        std::size_t Length; // of the folder's path with its "\"; 0: as short as it comes
        bool Scratch;
    } Cases[] = {
        {"a short folder", 0, true},
        {"the longest folder the system names a file in", 246, true},
        {"a folder one character longer", 247, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A temporary folder of the run's own, which it leaves as it found it.
        std::wstring Scratch = Wide(Dir.Path()) + L"\\s";
        if (Case.Length != 0) {
            Scratch.append(Case.Length - 1 - Scratch.size(), L'x');
        }
        ASSERT_TRUE(CreateDirectoryW(Scratch.c_str(), nullptr));
        wchar_t Saved[2][MAX_PATH] = {};
        const DWORD SavedTmp = GetEnvironmentVariableW(L"TMP", Saved[0], MAX_PATH);
        const DWORD SavedTemp = GetEnvironmentVariableW(L"TEMP", Saved[1], MAX_PATH);
        SetEnvironmentVariableW(L"TMP", Scratch.c_str());
        SetEnvironmentVariableW(L"TEMP", Scratch.c_str());
        std::optional<std::vector<TFound>> WhileWritten;
        const TRun Run = RunOnStandardInput(Dir, File, [&](std::string_view Out) {
            if (!WhileWritten && Out.find("\nwarnings:\n") != std::string_view::npos) {
                WhileWritten = FilesIn(Scratch);
            }
        });
        SetEnvironmentVariableW(L"TMP", SavedTmp != 0 ? Saved[0] : nullptr);
        SetEnvironmentVariableW(L"TEMP", SavedTemp != 0 ? Saved[1] : nullptr);
        ASSERT_TRUE(WhileWritten) << Run.Out.substr(0, 2000);
        if (Case.Scratch) {
            // It holds every warning, as the report lists them after its heading.
            ASSERT_EQ(WhileWritten->size(), 1u);
            const std::string Name = Utf8(WhileWritten->front().Name);
            EXPECT_TRUE(Name.starts_with("kmc") && Name.ends_with(".tmp")) << Name;
            EXPECT_EQ(WhileWritten->front().Size, Expected.size() - 11);
        } else {
            EXPECT_EQ(WhileWritten->size(), 0u) << Utf8(WhileWritten->front().Name);
        }
        const std::vector<TFound> Left = FilesIn(Scratch);
        EXPECT_EQ(Left.size(), 0u) << Utf8(Left.empty() ? L"" : Left.front().Name);
        EXPECT_EQ(Run.Status, 1u) << Run.Out.substr(0, 2000);
        const std::size_t Warnings = Run.Out.find("\nwarnings:\n");
        ASSERT_NE(Warnings, std::string::npos) << Run.Out.substr(0, 2000);
        const std::string_view Listed = std::string_view(Run.Out).substr(Warnings);
        EXPECT_EQ(Listed.size(), Expected.size());
        EXPECT_TRUE(Listed == Expected) << Listed.substr(0, 300);
    }
}

// What the console of the process Id shows, a line for each row up to its cursor's, and then
// the characters Typed typed on it, each as its key (Ctrl with a control character).
std::string OnConsoleOf(DWORD Id, std::wstring_view Typed = L"") {
    ::FreeConsole();
    if (!::AttachConsole(Id)) {
        return "(no console to attach to)";
    }
    const HANDLE Out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO Info{};
    std::string Text;
    if (GetConsoleScreenBufferInfo(Out, &Info)) {
        std::wstring Row(static_cast<std::size_t>(Info.dwSize.X), L' ');
        for (SHORT Y = 0; Y <= Info.dwCursorPosition.Y; ++Y) {
            DWORD Read = 0;
            ReadConsoleOutputCharacterW(Out, Row.data(), DWORD(Row.size()), {0, Y}, &Read);
            const std::size_t End = Row.find_last_not_of(L' ', Read == 0 ? 0 : Read - 1);
            Text += Utf8(std::wstring_view(Row).substr(0, End == std::wstring::npos ? 0 : End + 1));
            Text += '\n';
        }
    }
    CloseHandle(Out);
    if (!Typed.empty()) {
        const HANDLE In =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        std::vector<INPUT_RECORD> Keys;
        for (const wchar_t Char : Typed) {
            for (const bool Down : {true, false}) {
                INPUT_RECORD Key{};
                Key.EventType = KEY_EVENT;
                Key.Event.KeyEvent.bKeyDown = Down;
                Key.Event.KeyEvent.wRepeatCount = 1;
                Key.Event.KeyEvent.wVirtualKeyCode =
                    Char == L'\r' ? VK_RETURN : WORD(Char < 0x20 ? Char + L'@' : Char);
                Key.Event.KeyEvent.dwControlKeyState =
                    Char < 0x20 && Char != L'\r' ? LEFT_CTRL_PRESSED : 0;
                Key.Event.KeyEvent.uChar.UnicodeChar = Char;
                Keys.push_back(Key);
            }
        }
        DWORD Written = 0;
        WriteConsoleInputW(In, Keys.data(), DWORD(Keys.size()), &Written);
        CloseHandle(In);
    }
    ::FreeConsole();
    return Text;
}

struct TConsoleCase {
    const char* Name;
    bool OutputToPipe;
    bool InputFromPipe;
    std::wstring_view Typed = L"\r"; // on a console of its own, to end the wait
};

// On a console of its own, as from Explorer, the report stays until Enter is pressed, or the
// console's input ends (Ctrl+Z); with its output or its input elsewhere, as from a script, it
// ends at once.
TEST(CheckProgram, WaitsForEnterOnlyOnAConsoleOfItsOwn) {
    const TConsoleCase Cases[] = {
        {"all on the console", false, false},
        {"all on the console, its input ended", false, false, L"\x1A\r"},
        {"output to a pipe", true, false},
        {"input from a pipe", false, true},
    };
    for (const TConsoleCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SECURITY_ATTRIBUTES Inherit{sizeof Inherit, nullptr, TRUE};
        HANDLE OutRead = nullptr;
        HANDLE OutWrite = nullptr;
        HANDLE InRead = nullptr;
        HANDLE InWrite = nullptr;
        ASSERT_TRUE(CreatePipe(&OutRead, &OutWrite, &Inherit, 0));
        ASSERT_TRUE(CreatePipe(&InRead, &InWrite, &Inherit, 0));
        SetHandleInformation(OutRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(InWrite, HANDLE_FLAG_INHERIT, 0);
        // The handles left empty are the new console's.
        STARTUPINFOW Startup{};
        Startup.cb = sizeof Startup;
        Startup.dwFlags = STARTF_USESTDHANDLES;
        Startup.hStdOutput = Case.OutputToPipe ? OutWrite : nullptr;
        Startup.hStdInput = Case.InputFromPipe ? InRead : nullptr;
        std::wstring Command = L"\"" + CheckerPath() + L"\" --version";
        PROCESS_INFORMATION Process{};
        ASSERT_TRUE(CreateProcessW(nullptr, Command.data(), nullptr, nullptr, TRUE,
                                   CREATE_NEW_CONSOLE, nullptr, nullptr, &Startup, &Process))
            << GetLastError();
        CloseHandle(OutWrite);
        CloseHandle(InRead);
        std::string Shown;
        if (!Case.OutputToPipe && !Case.InputFromPipe) {
            // The checker first asks which processes share its console, and a reader attached
            // by then would be counted among them: it is left alone until it must be waiting.
            EXPECT_EQ(WaitForSingleObject(Process.hProcess, 5000), DWORD(WAIT_TIMEOUT))
                << "it ended without waiting for Enter";
            // Shown while it waits; the console's text is polled until it is written.
            for (int I = 0; I < 200 && Shown.find("window.") == std::string::npos; ++I) {
                Sleep(50);
                Shown = OnConsoleOf(Process.dwProcessId);
            }
            EXPECT_EQ(Shown, "keymap-check 1.0.0\n\nPress Enter to close this window.\n");
            EXPECT_EQ(WaitForSingleObject(Process.hProcess, 2000), DWORD(WAIT_TIMEOUT))
                << "it ended without waiting for Enter";
            OnConsoleOf(Process.dwProcessId, Case.Typed);
        }
        const bool Ended = WaitForSingleObject(Process.hProcess, 20000) == WAIT_OBJECT_0;
        EXPECT_TRUE(Ended) << "it did not end";
        if (!Ended) {
            TerminateProcess(Process.hProcess, 99);
        }
        DWORD Status = 0;
        GetExitCodeProcess(Process.hProcess, &Status);
        EXPECT_EQ(Status, 0u);
        std::string Out;
        char Chunk[256];
        for (DWORD Got = 0; ReadFile(OutRead, Chunk, sizeof Chunk, &Got, nullptr) && Got != 0;) {
            Out.append(Chunk, Got);
        }
        EXPECT_EQ(Out, Case.OutputToPipe ? "keymap-check 1.0.0\r\n" : "");
        CloseHandle(OutRead);
        CloseHandle(InWrite);
        CloseHandle(Process.hProcess);
        CloseHandle(Process.hThread);
    }
}

} // namespace
} // namespace keymap::check
