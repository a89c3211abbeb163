/*
 * Pins down how key presses are answered, which presses are left to the system, how point sizes
 * become pixels, and how the two shortcuts are read from an INI file. The key and pixel checks are
 * tables walked by a loop, each row labelled so that a failure names its case. The loading checks
 * write real files into a temporary folder, and the one about memory runs its load in a forked
 * child.
 */
#include "actions/KeyboardActions.h"
#include "actions/FormDescription.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#ifndef _WIN32
#include "tests/AddressSpace.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace keymap {
namespace {

TEST(RespondToKey, ClosesAndPicksTheFeedback) {
    struct TCase {
        const char* Name;
        TKeyboardActions Actions;
        TShortCut Pressed;
        bool Close;
        std::string_view Feedback;
    };
    // The first number in the braces is MoveUp, the second Close. The two answers are independent:
    // a key set for both closes and still gives the move-up text. Zero means no shortcut, so a
    // press of 0 must not match an unset action.
    const TCase Cases[] = {
        {"move up", {0x26, 0x1B}, 0x26, false, "Move Up Key Pressed"},
        {"close", {0x26, 0x1B}, 0x1B, true, "( unimplemented key )"},
        {"other key", {0x26, 0x1B}, 0x28, false, "( unimplemented key )"},
        {"modifiers must match", {0x26, 0x1B}, 0x2026, false, "( unimplemented key )"},
        {"one key for both", {0x1B, 0x1B}, 0x1B, true, "Move Up Key Pressed"},
        {"no shortcut never fires", {0, 0}, 0, false, "( unimplemented key )"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TKeyResponse Response = RespondToKey(Case.Actions, Case.Pressed);
        EXPECT_EQ(Response.Close, Case.Close);
        EXPECT_EQ(Response.Feedback, Case.Feedback);
    }
}

// A shortcut is a key code in the low byte plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for
// Alt. Shift changes neither answer, so 0xA073 (Shift+Alt+F4) still closes, while adding Ctrl
// turns both off.
TEST(RespondToKey, KnowsWhatTheSystemTakes) {
    EXPECT_TRUE(IsFocusNavigation(0x0009));
    EXPECT_TRUE(IsFocusNavigation(0x2009));
    EXPECT_FALSE(IsFocusNavigation(0x4009));
    EXPECT_FALSE(IsFocusNavigation(0x8009));
    EXPECT_TRUE(IsSystemClose(0x8073));
    EXPECT_TRUE(IsSystemClose(0xA073));
    EXPECT_FALSE(IsSystemClose(0xC073));
    EXPECT_FALSE(IsSystemClose(0x0073));
}

TEST(RespondToKey, KnowsWhatTheSystemTakesFromTheKeyPress) {
    struct TCase {
        const char* Name;
        std::uint16_t Key;
        TShiftState Shift;
        bool FocusNavigation;
        bool SystemClose;
    };
    // The same rules from a raw key and shift state. A held mouse button is no modifier and must
    // not hide Tab. 0x0109 would pass for Tab (0x09) if the code were cut to its low byte.
    const TCase Cases[] = {
        {"Tab", 0x09, {}, true, false},
        {"Shift+Tab", 0x09, TShiftFlag::Shift, true, false},
        {"Ctrl+Tab", 0x09, TShiftFlag::Ctrl, false, false},
        {"Alt+Tab", 0x09, TShiftFlag::Alt, false, false},
        {"Tab with a mouse button held", 0x09, TShiftFlag::Left, true, false},
        {"a key code past a byte", 0x0109, {}, false, false},
        {"Alt+F4", 0x73, TShiftFlag::Alt, false, true},
        {"Shift+Alt+F4", 0x73, TShiftFlag::Shift | TShiftFlag::Alt, false, true},
        {"Ctrl+Alt+F4", 0x73, TShiftFlag::Ctrl | TShiftFlag::Alt, false, false},
        {"F4", 0x73, {}, false, false},
        {"Alt+F5", 0x74, TShiftFlag::Alt, false, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(IsFocusNavigation(Case.Key, Case.Shift), Case.FocusNavigation);
        EXPECT_EQ(IsSystemClose(Case.Key, Case.Shift), Case.SystemClose);
    }
}

// The feedback text's height in pixels: its size in points at the screen's resolution, to
// the nearest pixel, a half pixel up.
TEST(PixelsOfPoints, RoundsToTheNearestPixel) {
    // A point is 1/72 inch, so 11 points at 108 pixels per inch is 11 * 108 / 72 = 16.5, which
    // goes up to 17.
    const struct {
        int Points, PixelsPerInch, Pixels;
    } Cases[] = {
        {14, 96, 19},  // 18.67
        {14, 120, 23}, // 23.33
        {14, 192, 37}, // 37.33
        {11, 108, 17}, // 16.5
        {7, 77, 7},    // 7.49
        {0, 96, 0},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(PixelsOfPoints(Case.Points, Case.PixelsPerInch), Case.Pixels)
            << Case.Points << " points at " << Case.PixelsPerInch;
    }
}

TEST(LoadKeyboardActions, ResolvesBothActions) {
    testing::TTempDir Dir;
    // The lower-case "close" still sets Close: entry names match whatever their case.
    const auto Actions = LoadKeyboardActions(
        Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=VK_UP\nclose=Ctrl+Tab\n"));
    EXPECT_EQ(Actions.MoveUp, 0x26);
    EXPECT_EQ(Actions.Close, 0x4009);

    // A missing file is no error: both actions stay 0, just as with no path at all.
    const auto None = LoadKeyboardActions((Dir.Path() / "missing.ini").string());
    EXPECT_EQ(None.MoveUp, 0);
    EXPECT_EQ(None.Close, 0);

    const auto Nowhere = LoadKeyboardActions(std::nullopt);
    EXPECT_EQ(Nowhere.MoveUp, 0);
    EXPECT_EQ(Nowhere.Close, 0);
}

#ifndef _WIN32
// More values than the memory left holds: the program tells its user in words what that means.
TEST(LoadKeyboardActions, OutOfMemoryIsToldInASentence) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer stops the process when memory runs out";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "a sanitizer stops the process when memory runs out";
#endif
#endif
    testing::TTempDir Dir;
    std::string Map = "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n";
    // About 16 MB of values, against the 4 MiB of room the child is given.
    for (int I = 0; I < 8000; ++I) {
        Map += "k" + std::to_string(I) + "=" + std::string(2000, 'x') + "\n";
    }
    const std::string File = Dir.Write("keyboard.ini", Map);
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    // The limit is set in the child alone, so the test process keeps its memory. The child leaves
    // through _exit, which keeps it from running the remaining tests.
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        std::string Said = "no exception";
        testing::LimitAddressSpaceToRoom(4 << 20);
        try {
            (void)LoadKeyboardActions(File);
        } catch (const std::runtime_error& Error) {
            // std::bad_alloc is not a runtime_error, so one that escaped untranslated would land
            // in the next handler and fail the comparison.
            Said = Error.what();
        } catch (const std::exception& Error) {
            Said = std::string("another exception: ") + Error.what();
        }
        (void)!::write(Pipe[1], Said.data(), Said.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Said;
    char Chunk[256];
    // Reading ends only when no write end is open, hence the parent closes its own first. A child
    // that dies early leaves the text empty, which also fails.
    for (ssize_t Got; (Got = ::read(Pipe[0], Chunk, sizeof Chunk)) > 0;) {
        Said.append(Chunk, static_cast<std::size_t>(Got));
    }
    ::close(Pipe[0]);
    ::waitpid(Child, nullptr, 0);
    EXPECT_EQ(Said, "The keyboard map (keyboard.ini) could not be read: there was not enough "
                    "memory. The program runs with no shortcuts.");
}
#endif

TEST(BesideExecutable, NamesAFileInTheProgramsDirectory) {
    const auto Beside = BesideExecutable("keyboard.ini");
    ASSERT_TRUE(Beside);
    // The path comes back as UTF-8, so it is decoded as such. Only its directory has to exist, not
    // the file.
    const std::filesystem::path Path = std::filesystem::u8path(*Beside);
    EXPECT_EQ(Path.filename(), "keyboard.ini");
    EXPECT_TRUE(Path.is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(Path.parent_path()));
}

} // namespace
} // namespace keymap
