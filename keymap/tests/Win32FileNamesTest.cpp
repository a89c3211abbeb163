// File names as the library's callers on Windows give them: UTF-8, or the ANSI code page's
// bytes where they are not UTF-8, each opening the file the system names with those letters.

#include "IniFile.h"
#include "RegularFile.h"
#include "keymap/KeyStringList.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace keymap {
namespace {

TEST(Win32FileNames, OpenTheFileByItsUtf8OrItsAnsiName) {
    testing::TTempDir Dir;
    const std::string Text = "[KeyboardMap]\r\nMoveUp=Ctrl+U\r\n";
    const std::wstring Wide = Dir.Path().wstring() + L"\\Tastatur-\u00e4.ini";
    const HANDLE File =
        CreateFileW(Wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(File, INVALID_HANDLE_VALUE);
    DWORD Written = 0;
    WriteFile(File, Text.data(), DWORD(Text.size()), &Written, nullptr);
    CloseHandle(File);

    const struct {
        const char* Encoding;
        const char* Name;
    } Cases[] = {
        {"UTF-8", "Tastatur-\xC3\xA4.ini"},
        // Not UTF-8: the byte of the letter in the ANSI code page.
        {"ANSI", "Tastatur-\xE4.ini"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Encoding);
        const std::string Name = Dir.Path().string() + "\\" + Case.Name;
        TRegularFile Regular(Name);
        ASSERT_EQ(Regular.Result().Status, TProfileFileStatus::Read);
        std::string Read(64, '\0');
        Read.resize(Regular.Read(Read.data(), Read.size()));
        EXPECT_EQ(Read, Text);

        TKeyStringList Map;
        Map.IniFileAndSectionName(Name, "KeyboardMap");
        EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x4055);
    }
}

// A file whose full path is Length characters long, in folders made for it under Dir; the
// path as the library's callers give it.
std::string FileOfPathLength(const testing::TTempDir& Dir, std::size_t Length,
                             const std::string& Text) {
    std::wstring Path = Dir.Path().wstring();
    const std::wstring Name = L"\\map.ini";
    // Folders of at most 200 characters, each leaving room for one more of a character.
    while (Path.size() + Name.size() < Length) {
        const std::size_t Left = Length - Path.size() - Name.size();
        const std::size_t Folder = Left <= 201 ? Left - 1 : std::min<std::size_t>(200, Left - 3);
        Path.append(L"\\").append(Folder, L'f');
        CreateDirectoryW(std::wstring(L"\\\\?\\").append(Path).c_str(), nullptr);
    }
    Path += Name;
    EXPECT_EQ(Path.size(), Length);
    const HANDLE File = CreateFileW(std::wstring(L"\\\\?\\").append(Path).c_str(), GENERIC_WRITE, 0,
                                    nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(File, INVALID_HANDLE_VALUE);
    DWORD Written = 0;
    WriteFile(File, Text.data(), DWORD(Text.size()), &Written, nullptr);
    CloseHandle(File);
    return std::string(Path.begin(), Path.end());
}

// The profile calls open no path of MAX_PATH (260) characters or more themselves: such a file
// is read through its short name, and one shorter as it is.
TEST(Win32FileNames, ReadTheProfileOfAPathOfAnyLength) {
    for (const std::size_t Length : {259u, 260u, 261u, 400u}) {
        SCOPED_TRACE(Length);
        testing::TTempDir Dir;
        const std::string Name =
            FileOfPathLength(Dir, Length, "[KeyboardMap]\r\nMoveUp=Ctrl+U\r\nClose=Esc\r\n");
        TIniFile Ini(Name);
        std::vector<char> Value(64);
        const std::uint32_t Count = Ini.ReadProfileString("KeyboardMap", "MoveUp", "", Value);
        EXPECT_EQ(std::string(Value.data(), Count), "Ctrl+U");
        // No room even for the NUL: nothing read.
        EXPECT_EQ(Ini.ReadProfileString("KeyboardMap", "MoveUp", "", std::span<char>()), 0u);
        const std::string_view Keys[] = {"MoveUp", "Close"};
        std::vector<std::string> Values;
        Ini.ReadProfileValues("KeyboardMap", Keys, 64, [&](std::size_t, std::string_view Read) {
            Values.emplace_back(Read);
        });
        EXPECT_EQ(Values, (std::vector<std::string>{"Ctrl+U", "Esc"}));
    }
}

// What opening a name gives: a file of its size, or why there is none.
TEST(Win32FileNames, OpenOnlyARegularFile) {
    testing::TTempDir Dir;
    const std::string Folder = Dir.Path().string();
    const std::string Regular = Dir.Write("map.ini", "[KeyboardMap]\r\nMoveUp=Ctrl+U\r\n");
    const std::string Locked = Dir.Write("locked.ini", "[KeyboardMap]\r\n");
    const std::wstring LockedWide = Dir.Path().wstring() + L"\\locked.ini";
    const HANDLE Lock =
        CreateFileW(LockedWide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Lock, INVALID_HANDLE_VALUE);
    const struct {
        const char* What;
        std::string Name;
        TProfileFileStatus Status;
        int Error;
    } Cases[] = {
        {"regular", Regular, TProfileFileStatus::Read, 0},
        {"no such file", Folder + "\\none.ini", TProfileFileStatus::Missing, ERROR_FILE_NOT_FOUND},
        {"no such folder", Folder + "\\none\\map.ini", TProfileFileStatus::Missing,
         ERROR_PATH_NOT_FOUND},
        {"a folder", Folder, TProfileFileStatus::NotRegular, 0},
        {"a device", "NUL", TProfileFileStatus::NotRegular, 0},
        {"opened by another without sharing", Locked, TProfileFileStatus::Unreadable,
         ERROR_SHARING_VIOLATION},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TRegularFile File(Case.Name);
        EXPECT_EQ(File.Result().Status, Case.Status);
        EXPECT_EQ(File.Result().Error.value(), Case.Error);
        // Only a file opened reads, or starts again.
        const bool Opened = Case.Status == TProfileFileStatus::Read;
        char Start[8];
        EXPECT_EQ(File.Read(Start, sizeof Start), Opened ? 8u : 0u);
        EXPECT_EQ(File.Rewind(), Opened);
    }
    CloseHandle(Lock);

    // A device is let go as soon as it is found: the system gives the next open the handle
    // freed last, which is the reader's.
    const auto OpenDevice = [] {
        return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    };
    const HANDLE Freed = OpenDevice();
    CloseHandle(Freed);
    { TRegularFile Device("NUL"); }
    const HANDLE Next = OpenDevice();
    EXPECT_EQ(Next, Freed);
    CloseHandle(Next);

    // Closed with the reader: anyone may then open the file for himself alone.
    { TRegularFile Closed(Regular); }
    const HANDLE Alone = CreateFileW((Dir.Path().wstring() + L"\\map.ini").c_str(), GENERIC_READ, 0,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(Alone, INVALID_HANDLE_VALUE);
    CloseHandle(Alone);

    // Read to its end, then again from its start, never past the size it had when opened.
    TRegularFile File(Regular);
    EXPECT_EQ(File.SizeBound(), 30u);
    const HANDLE Grow =
        CreateFileW((Dir.Path().wstring() + L"\\map.ini").c_str(), FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD Written = 0;
    WriteFile(Grow, "Close=Esc\r\n", 11, &Written, nullptr);
    CloseHandle(Grow);
    char Block[64];
    EXPECT_EQ(File.Read(Block, 10), 10u);
    EXPECT_EQ(File.Read(Block, sizeof Block), 20u);
    EXPECT_EQ(std::string(Block, 20), "ap]\r\nMoveUp=Ctrl+U\r\n");
    EXPECT_EQ(File.Read(Block, sizeof Block), 0u);
    ASSERT_TRUE(File.Rewind());
    EXPECT_EQ(File.Read(Block, sizeof Block), 30u);
    EXPECT_EQ(std::string(Block, 13), "[KeyboardMap]");
    // A byte at a time, to the last one.
    ASSERT_TRUE(File.Rewind());
    std::string Bytes;
    for (char Byte = 0; File.Read(&Byte, 1) == 1;) {
        Bytes += Byte;
    }
    EXPECT_EQ(Bytes, "[KeyboardMap]\r\nMoveUp=Ctrl+U\r\n");
    EXPECT_EQ(File.Result().Status, TProfileFileStatus::Read);

    // Cut shorter while read, it ends where it was cut, and stays ended though it grows again.
    TRegularFile Cut(Regular);
    const HANDLE Writer =
        CreateFileW((Dir.Path().wstring() + L"\\map.ini").c_str(), GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(Writer, INVALID_HANDLE_VALUE);
    SetFilePointer(Writer, 5, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(Writer));
    EXPECT_EQ(Cut.Read(Block, sizeof Block), 5u);
    EXPECT_EQ(Cut.Read(Block, sizeof Block), 0u);
    WriteFile(Writer, "Close", 5, &Written, nullptr);
    CloseHandle(Writer);
    EXPECT_EQ(Cut.Read(Block, sizeof Block), 0u);
}

} // namespace
} // namespace keymap
