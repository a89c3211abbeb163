// The memory of a load, measured in a child process of its own: its peak resident memory
// (VmHWM) before and after one load of a file, so that nothing else the tests do counts.

#include "keymap/KeyStringList.h"
#include "tests/ChildAnswer.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace keymap {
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

constexpr std::string_view Map = "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";

long long PeakResidentBytes() {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        if (Line.starts_with("VmHWM:")) {
            return std::stoll(Line.substr(6)) * 1024;
        }
    }
    return -1;
}

struct TLoad {
    bool Mapped = false;       // MoveUp and Close read as Ctrl+U and Esc
    long long PeakGrowth = -1; // bytes the peak resident memory grew by during the load
    std::string Failure;       // what the load threw, if it threw
};

// Loads File in a child process, under an address-space limit when one is given.
TLoad LoadInAChild(const std::string& File, rlim_t AddressSpaceLimit = RLIM_INFINITY) {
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
        try {
            if (AddressSpaceLimit != RLIM_INFINITY) {
                const rlimit Limit{AddressSpaceLimit, AddressSpaceLimit};
                ::setrlimit(RLIMIT_AS, &Limit);
            }
            const long long Before = PeakResidentBytes();
            TKeyStringList Loaded;
            Loaded.IniFileAndSectionName(File, "KeyboardMap");
            const bool Mapped =
                Loaded.ShortCutOf("MoveUp") == 0x4055 && Loaded.ShortCutOf("Close") == 0x1B;
            Length = std::snprintf(Out, sizeof Out, "%d %lld", Mapped ? 1 : 0,
                                   PeakResidentBytes() - Before);
        } catch (const std::exception& Error) {
            Length = std::snprintf(Out, sizeof Out, "0 -1 %s", Error.what());
        }
        (void)!::write(Pipe[1], Out, static_cast<std::size_t>(Length));
        ::_exit(0);
    }
    ::close(Pipe[1]);
    int Status = 0;
    const std::string Answer = testing::ChildAnswer(Pipe[0], Child, Status);
    TLoad Load;
    int Mapped = 0;
    char Failure[200] = {};
    if (std::sscanf(Answer.c_str(), "%d %lld %199[^\n]", &Mapped, &Load.PeakGrowth, Failure) < 2) {
        ADD_FAILURE() << "the child answered \"" << Answer << "\", status " << Status;
    }
    Load.Mapped = Mapped == 1;
    Load.Failure = Failure;
    return Load;
}

// Size bytes of small sections of three or four lines, then the map; written a megabyte at a
// time.
std::string WriteSmallSections(const testing::TTempDir& Dir, long long Size) {
    std::string Chunk;
    for (int Section = 0; Chunk.size() < (1u << 20); ++Section) {
        Chunk += "[Tool" + std::to_string(Section) + "]\nName=Tool\nKey=Ctrl+F1\n";
        if (Section % 2 == 0) {
            Chunk += "Enabled=1\n";
        }
    }
    const std::string File = Dir.Write("big.ini", "");
    std::ofstream Out(File, std::ios::binary);
    for (long long Written = 0; Written < Size; Written += static_cast<long long>(Chunk.size())) {
        Out << Chunk;
    }
    Out << Map;
    return File;
}

TEST(LoadMemory, ThePeakOfALoadDoesNotGrowWithTheFile) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer's own memory hides the load's";
    }
    testing::TTempDir Dir;
    const TLoad Small = LoadInAChild(Dir.Write("small.ini", Map));
    const TLoad Big = LoadInAChild(WriteSmallSections(Dir, 300LL << 20));
    EXPECT_TRUE(Small.Mapped);
    EXPECT_TRUE(Big.Mapped) << Big.Failure;
    std::printf("peak memory of a load grew by %lld bytes for a 3-line file, by %lld bytes for "
                "a 300 MB file\n",
                Small.PeakGrowth, Big.PeakGrowth);
    EXPECT_LT(Big.PeakGrowth - Small.PeakGrowth, 16LL << 20);
}

// The map, then Size bytes more of the same section: short entries of names of their own, a
// line without "=" among them now and then; written a megabyte at a time.
std::string WriteWantedSection(const testing::TTempDir& Dir, long long Size) {
    const std::string File = Dir.Write("wanted.ini", "");
    std::ofstream Out(File, std::ios::binary);
    Out << Map;
    std::string Chunk;
    char Line[32];
    for (long long Written = 0, Entry = 0; Written < Size;
         Written += static_cast<long long>(Chunk.size())) {
        Chunk.clear();
        while (Chunk.size() < (1u << 20)) {
            std::snprintf(Line, sizeof Line, Entry % 16 == 0 ? "W%08llx\n" : "E%08llx=Ctrl+F%lld\n",
                          Entry, Entry % 12 + 1);
            Chunk += Line;
            ++Entry;
        }
        Out << Chunk;
    }
    return File;
}

// The key map keeps the names its list holds and their values: a section of 100 MB peaks as a
// 3-line file does, give or take the blocks the reader reads in.
TEST(LoadMemory, AHugeWantedSectionPeaksAsASmallFileDoes) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer's own memory hides the load's";
    }
    testing::TTempDir Dir;
    if (std::filesystem::space(Dir.Path()).available < (300LL << 20)) {
        GTEST_SKIP() << "less than 300 MB free for the 100 MB file";
    }
    const TLoad Small = LoadInAChild(Dir.Write("small.ini", Map));
    const TLoad Big = LoadInAChild(WriteWantedSection(Dir, 100LL << 20), 512LL << 20);
    EXPECT_TRUE(Small.Mapped);
    EXPECT_TRUE(Big.Mapped) << Big.Failure;
    std::printf("peak memory of a load grew by %lld bytes for a 3-line file, by %lld bytes for "
                "a 100 MB wanted section\n",
                Small.PeakGrowth, Big.PeakGrowth);
    EXPECT_LT(Big.PeakGrowth - Small.PeakGrowth, 16LL << 20);
}

// One line of 100 MB, written a megabyte at a time between Before and After.
std::string WriteHugeLine(const testing::TTempDir& Dir, std::string_view Before, char Fill,
                          std::string_view After) {
    const std::string File = Dir.Write("huge.ini", "");
    std::ofstream Out(File, std::ios::binary);
    Out << Before;
    const std::string Chunk(1u << 20, Fill);
    for (int Megabyte = 0; Megabyte < 100; ++Megabyte) {
        Out << Chunk;
    }
    Out << After;
    return File;
}

// The reader keeps of a line what the key map can read of it: a value to the 2,047 bytes it
// answers, a name to the 16,384 bytes of the list, a header's name only as far as it compares
// with the section's. So one line of 100 MB, whatever it holds and wherever it stands, peaks
// as a 3-line file does.
TEST(LoadMemory, AHugeLinePeaksAsASmallFileDoes) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer's own memory hides the load's";
    }
    testing::TTempDir Dir;
    if (std::filesystem::space(Dir.Path()).available < (300LL << 20)) {
        GTEST_SKIP() << "less than 300 MB free for the 100 MB file";
    }
    const std::string Other = "[Other]\nA=1\n";
    struct TShape {
        const char* Name;
        std::string Before;
        char Fill;
        std::string After;
    };
    const std::vector<TShape> Shapes = {
        {"a value in the section", std::string(Map) + "Huge=", 'v', "\n"},
        {"a quoted value in the section", std::string(Map) + "Huge=\"", 'v', "\"\n"},
        {"a name in the section", std::string(Map), 'k', "=1\n"},
        {"a line without \"=\" in the section", std::string(Map), 'k', "\n"},
        {"a header ending the section", std::string(Map) + "[", 'h', "]\nClose=F1\n"},
        {"a header before the section", "[", 'h', "]\n" + std::string(Map)},
        {"a header without its \"]\" before the section", "[", 'h', "\n" + std::string(Map)},
        {"a value before the section", Other + "Huge=", 'v', "\n" + std::string(Map)},
        {"a name before the section", Other, 'k', "=1\n" + std::string(Map)},
    };
    const TLoad Small = LoadInAChild(Dir.Write("small.ini", Map));
    EXPECT_TRUE(Small.Mapped);
    for (const TShape& Shape : Shapes) {
        SCOPED_TRACE(Shape.Name);
        const TLoad Big =
            LoadInAChild(WriteHugeLine(Dir, Shape.Before, Shape.Fill, Shape.After), 512LL << 20);
        EXPECT_TRUE(Big.Mapped) << Big.Failure;
        std::printf("peak memory of a load grew by %lld bytes for a 3-line file, by %lld bytes "
                    "for a 100 MB line, %s\n",
                    Small.PeakGrowth, Big.PeakGrowth, Shape.Name);
        EXPECT_LT(Big.PeakGrowth - Small.PeakGrowth, 16LL << 20);
    }
}

// A file of 3 GB, nearly all of it one line of NULs (a hole), with the map at its end.
TEST(LoadMemory, AHugeSparseFileLoadsUnderAnAddressSpaceLimit) {
    if (Sanitized) {
        GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
    }
    testing::TTempDir Dir;
    const std::string File = Dir.Write("sparse.ini", "");
    const int Fd = ::open(File.c_str(), O_WRONLY);
    ASSERT_GE(Fd, 0);
    const std::string Tail = "\n" + std::string(Map);
    const off_t Size = off_t{3} << 30;
    ASSERT_EQ(::pwrite(Fd, Tail.data(), Tail.size(), Size), static_cast<ssize_t>(Tail.size()));
    ::close(Fd);
    // As "ulimit -v 1000000" sets it.
    const TLoad Load = LoadInAChild(File, 1'000'000LL * 1024);
    EXPECT_TRUE(Load.Mapped) << Load.Failure;
}

} // namespace
} // namespace keymap
