// The private temporary file that holds the warnings past a megabyte: where it is made, that
// no name of it stays in the folder, that it is closed with its report, and what a failure
// to write it says.

#include "check/KeymapCheck.h"
#include "check/System.h"
#include "tests/ChildAnswer.h"
#include "tests/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace keymap::check {
namespace {

// Sets TMPDIR (or unsets it, for nullopt) until the end of the scope.
class TTmpDir {
public:
    explicit TTmpDir(const std::optional<std::string>& Value) {
        if (const char* Old = std::getenv("TMPDIR")) {
            FOld = Old;
        }
        if (Value) {
            ::setenv("TMPDIR", Value->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    ~TTmpDir() {
        if (FOld) {
            ::setenv("TMPDIR", FOld->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TTmpDir(const TTmpDir&) = delete;
    TTmpDir& operator=(const TTmpDir&) = delete;

private:
    std::optional<std::string> FOld;
};

std::size_t OpenDescriptors() {
    const std::filesystem::directory_iterator Fds("/proc/self/fd");
    // The iterator's own descriptor is one of them.
    return static_cast<std::size_t>(std::distance(Fds, std::filesystem::directory_iterator())) - 1;
}

// The descriptors of this process on files in Folder, those without a name there included.
std::size_t OpenIn(const std::filesystem::path& Folder) {
    std::size_t Count = 0;
    for (const auto& Fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code Error;
        const std::string Target = std::filesystem::read_symlink(Fd.path(), Error).string();
        Count += !Error && Target.starts_with(Folder.string() + "/") ? 1 : 0;
    }
    return Count;
}

std::string Where(std::FILE* File) {
    std::error_code Error;
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(::fileno(File)), Error)
        .string();
}

TEST(ScratchFile, IsAPrivateFileWithoutANameInTheTemporaryFolder) {
    const testing::TTempDir Dir;
    struct TCase {
        const char* Name;
        std::optional<std::string> TmpDir;
        std::string Folder; // the folder the file is in, with its "/"
    };
    const TCase Cases[] = {
        {"TMPDIR set", Dir.Path().string(), Dir.Path().string() + "/"},
        {"TMPDIR empty", "", "/tmp/"},
        {"TMPDIR unset", std::nullopt, "/tmp/"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::size_t Before = OpenDescriptors();
        const TTmpDir Set(Case.TmpDir);
        std::FILE* File = system::OpenScratchFile();
        ASSERT_NE(File, nullptr);
        const std::string At = Where(File);
        EXPECT_TRUE(At.starts_with(Case.Folder) && At.ends_with(" (deleted)")) << At;
        EXPECT_TRUE(std::filesystem::is_empty(Dir.Path()));
        struct stat Status {};
        ASSERT_EQ(::fstat(::fileno(File), &Status), 0);
        EXPECT_EQ(Status.st_mode & 07777, 0600u);
        char Back[4] = {};
        EXPECT_EQ(std::fwrite("abc", 1, 3, File), 3u);
        std::rewind(File);
        EXPECT_EQ(std::fread(Back, 1, 3, File), 3u);
        EXPECT_STREQ(Back, "abc");
        std::fclose(File);
        EXPECT_EQ(OpenDescriptors(), Before);
    }
}

// A process whose standard input is closed gets descriptor 0 for its next file, which is as
// good as any other.
TEST(ScratchFile, KeepsOneDescriptorWhenStandardInputIsClosed) {
    const testing::TTempDir Dir;
    const TTmpDir Set(Dir.Path().string());
    const int Input = ::dup(0);
    ASSERT_GE(Input, 0);
    ::close(0);
    std::FILE* File = system::OpenScratchFile();
    const std::size_t Open = OpenIn(Dir.Path());
    if (File != nullptr) {
        std::fclose(File);
    }
    ::dup2(Input, 0);
    ::close(Input);
    EXPECT_EQ(Open, 1u);
}

// Warnings as the text report holds them: each "  " + message + "\n", 64 KiB here.
constexpr std::size_t MessageSize = 64 * 1024 - 3;

TEST(ScratchFile, HoldsTheWarningsPastAMegabyteAndClosesWithTheReport) {
    const testing::TTempDir Dir;
    const TTmpDir Set(Dir.Path().string());
    const std::string Message(MessageSize, 'w');
    struct TCase {
        int Warnings;
        std::size_t Files; // open in the folder once the warnings are in
    };
    // Sixteen make a megabyte exactly, which memory holds.
    for (const TCase Case : {TCase{1, 0}, TCase{16, 0}, TCase{17, 1}}) {
        SCOPED_TRACE(Case.Warnings);
        const std::size_t Before = OpenDescriptors();
        std::string Text;
        {
            class TKept final : public TOutput {
            public:
                explicit TKept(std::string& Text) : FText(Text) {}
                void Write(std::string_view Part) override { FText.append(Part); }
                std::string& FText;
            } Out(Text);
            const auto Sink = TextReport(Out, "map.ini");
            for (int I = 0; I < Case.Warnings; ++I) {
                Sink->Warning({0, 0, Message});
            }
            EXPECT_EQ(OpenIn(Dir.Path()), Case.Files);
            Sink->Finish({});
        }
        EXPECT_EQ(OpenDescriptors(), Before);
        EXPECT_EQ(Text.size(), 42 + std::size_t(Case.Warnings) * 64 * 1024);
        EXPECT_TRUE(Text.starts_with("map.ini, section [KeyboardMap]\n\nwarnings:\n  www"));
        EXPECT_TRUE(Text.ends_with("www\n"));
    }
}

// A file system that takes no more of the file: the report says why it stopped, and where.
TEST(ScratchFile, AFailedWriteIsAnOutputError) {
    const testing::TTempDir Dir;
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        ::setenv("TMPDIR", Dir.Path().c_str(), 1);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit Limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        std::string Said = "no error";
        try {
            class TNowhere final : public TOutput {
            public:
                void Write(std::string_view) override {}
            } Out;
            const auto Sink = TextReport(Out, "map.ini");
            for (int I = 0; I < 17; ++I) {
                Sink->Warning({0, 0, std::string(MessageSize, 'w')});
            }
            Sink->Finish({});
        } catch (const TOutputError& Error) {
            Said = Error.what();
        }
        [[maybe_unused]] const ssize_t Put = ::write(Pipe[1], Said.data(), Said.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    int Status = 0;
    EXPECT_EQ(testing::ChildAnswer(Pipe[0], Child, Status),
              "cannot keep the warnings in a temporary file: File too large");
}

} // namespace
} // namespace keymap::check
