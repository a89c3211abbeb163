// The checker's memory against the size of the file: each run in a child process of its own,
// its peak resident memory (VmHWM) measured around the run, and the big run under a limit on
// its address space, so that a checker that keeps its rows fails to finish.

#include "check/KeymapCheck.h"
#include "keymap/KeyStringList.h"
#include "tests/ChildAnswer.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keymap::check {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

constexpr long long MiB = 1 << 20;

long long StatusBytes(std::string_view Field) {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        if (Line.starts_with(Field)) {
            return std::stoll(Line.substr(Field.size())) * 1024;
        }
    }
    return -1;
}

// The text report, kept as far as its first 64 KiB: what the program's own writer holds,
// without the cost of the bytes.
class TNowhere final : public TOutput {
public:
    void Write(std::string_view Text) override {
        FText.append(Text.substr(0, std::min(Text.size(), Kept - std::min(Kept, FText.size()))));
    }
    static constexpr std::size_t Kept = 64 * 1024;
    std::string FText;
};

struct TRun {
    long long PeakGrowth = -1; // bytes the peak resident memory grew by during the run
    int Status = -1;           // the checker's exit status, or the loader's 1 for mapped
    TShortCut MoveUp = 0;
    std::string Failure;
    std::string Text; // the report's beginning
};

// Runs the checker (or, with Loader, the program's loader) on File in a child process,
// under an address-space limit of Headroom bytes above what the child maps when it starts.
TRun RunInAChild(const std::string& File, bool Loader, long long Headroom = -1) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        char Out[256];
        int Length = 0;
        std::string Text;
        try {
            if (Headroom >= 0) {
                const auto Limit = static_cast<rlim_t>(StatusBytes("VmSize:") + Headroom);
                const rlimit Bound{Limit, Limit};
                ::setrlimit(RLIMIT_AS, &Bound);
            }
            // The peak so far is the parent's: start it again from what the child holds.
            std::ofstream("/proc/self/clear_refs") << "5";
            const long long Before = StatusBytes("VmHWM:");
            int Status = 0;
            TShortCut MoveUp = 0;
            if (Loader) {
                TKeyStringList Loaded;
                Loaded.IniFileAndSectionName(File, "KeyboardMap");
                MoveUp = Loaded.ShortCutOf("MoveUp");
                Status = 1;
            } else {
                TNowhere Nowhere;
                const auto Report = TextReport(Nowhere, File);
                const TSummary Summary = CheckFile(File, *Report);
                Status = Summary.ExitStatus();
                MoveUp = Summary.MoveUp;
                Text = std::move(Nowhere.FText);
            }
            Length = std::snprintf(Out, sizeof Out, "%d %u %lld\n", Status, unsigned{MoveUp},
                                   StatusBytes("VmHWM:") - Before);
        } catch (const std::exception& Error) {
            Length = std::snprintf(Out, sizeof Out, "-1 0 -1 %s\n", Error.what());
        }
        Text.insert(0, Out, static_cast<std::size_t>(Length));
        for (std::size_t Done = 0; Done < Text.size();) {
            const ssize_t Put = ::write(Pipe[1], Text.data() + Done, Text.size() - Done);
            if (Put <= 0) {
                break;
            }
            Done += static_cast<std::size_t>(Put);
        }
        ::_exit(0);
    }
    ::close(Pipe[1]);
    int Status = 0;
    const std::string Answer = testing::ChildAnswer(Pipe[0], Child, Status);
    TRun Run;
    unsigned MoveUp = 0;
    char Failure[200] = {};
    if (std::sscanf(Answer.c_str(), "%d %u %lld %199[^\n]", &Run.Status, &MoveUp, &Run.PeakGrowth,
                    Failure) < 3) {
        Run.Failure = "the child answered \"" + Answer + "\", status " + std::to_string(Status);
    } else {
        Run.Failure = Failure;
        Run.Text = Answer.substr(std::min(Answer.find('\n'), Answer.size() - 1) + 1);
    }
    Run.MoveUp = static_cast<TShortCut>(MoveUp);
    return Run;
}

bool TooLittleDisk(const testing::TTempDir& Dir) {
    struct statvfs Disk {};
    return ::statvfs(Dir.Path().c_str(), &Disk) != 0 ||
           static_cast<long long>(Disk.f_bavail) * static_cast<long long>(Disk.f_frsize) <
               256 * MiB;
}

// A wanted section of 100 MB of short entries, a map at its head: the checker writes a row for
// each of them, and must keep none.
TEST(CheckMemory, AHundredMegabyteSectionTakesNoMoreThanItsOwnFixedMemory) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer's own memory hides the checker's";
    }
    testing::TTempDir Dir;
    if (TooLittleDisk(Dir)) {
        GTEST_SKIP() << "less than 256 MiB free in the temporary folder for a 100 MB file";
    }
    const std::string Small = Dir.Write("small.ini", "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n");
    const std::string Big = Dir.Write("big.ini", "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n");
    {
        std::ofstream Out(Big, std::ios::binary | std::ios::app);
        std::string Chunk;
        for (long long Written = 0, I = 0; Written < 100'000'000; ++I) {
            Chunk.append("k").append(std::to_string(I)).append("=Up\n");
            if (Chunk.size() >= MiB) {
                Out << Chunk;
                Written += static_cast<long long>(Chunk.size());
                Chunk.clear();
            }
        }
        ASSERT_TRUE(Out.flush()) << "the 100 MB file could not be written";
    }
    const TRun Three = RunInAChild(Small, false);
    ASSERT_EQ(Three.Status, 0) << Three.Failure;
    // What the program's own loader holds of the section is the loader's to bound; the
    // checker's part is what it holds beyond.
    const TRun Loaded = RunInAChild(Big, true);
    ASSERT_EQ(Loaded.MoveUp, 0x4055) << Loaded.Failure;
    const long long Allowed = 64 * MiB + Loaded.PeakGrowth;
    // The address space a run takes is more than its resident peak (freed blocks, growth by
    // doubling): twice the loader's, and the checker's own 64 MiB.
    const TRun Checked = RunInAChild(Big, false, 2 * Loaded.PeakGrowth + 64 * MiB + 64 * MiB);
    EXPECT_EQ(Checked.Status, 1) << "the entries past the name limit are warned of; "
                                 << Checked.Failure;
    EXPECT_EQ(Checked.MoveUp, 0x4055);
    std::printf("peak memory grew by %lld bytes for the checker on a 3-line file, by %lld for the "
                "loader and %lld for the checker on a 100 MB section\n",
                Three.PeakGrowth, Loaded.PeakGrowth, Checked.PeakGrowth);
    EXPECT_LE(Checked.PeakGrowth - Three.PeakGrowth, Allowed);
}

// A name of 100 MB: the program lists its beginning, up to the reader's buffer, and the report
// says so in lines of their usual length. The Windows checker's test expects the same text.
TEST(CheckMemory, AHundredMegabyteNameIsReportedAsTheProgramListsIt) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer's own memory hides the checker's";
    }
    testing::TTempDir Dir;
    if (TooLittleDisk(Dir)) {
        GTEST_SKIP() << "less than 256 MiB free in the temporary folder for a 100 MB file";
    }
    const std::string File = Dir.Write("huge.ini", "[KeyboardMap]\nMoveUp=Ctrl+U\n");
    {
        std::ofstream Out(File, std::ios::binary | std::ios::app);
        const std::string Chunk(MiB, 'K');
        for (int I = 0; I < 95; ++I) {
            Out << Chunk;
        }
        Out << std::string(100'000'000 - 95 * MiB, 'K') << "=Esc\nClose=Esc\n";
        ASSERT_TRUE(Out.flush()) << "the 100 MB file could not be written";
    }
    // The reader's own copies of the line are the reader's to bound; the checker makes none.
    const TRun Run = RunInAChild(File, false, 3 * 100 * MiB + 64 * MiB);
    EXPECT_EQ(Run.Status, 1) << Run.Failure;
    const std::string Shown = Run.Text.substr(std::min(Run.Text.find('\n'), Run.Text.size()));
    EXPECT_EQ(Shown, "\n"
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

} // namespace
} // namespace keymap::check
