// File names as the library's callers on Windows give them: UTF-8, or the ANSI code page's
// bytes where they are not UTF-8, each opening the file the system names with those letters.

#include "RegularFile.h"
#include "keymap/KeyStringList.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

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

} // namespace
} // namespace keymap
