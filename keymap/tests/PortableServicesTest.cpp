// What the portable services give where the system offers none.

#include "IniFile.h"
#include "Platform.h"
#include "RegularFile.h"
#include "keymap/KeyStringList.h"
#include "keymap/ProfileSection.h"
#include "keymap/ShortCut.h"
#include "tests/TempDir.h"
#include "tests/Valgrind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace keymap {
namespace {

using testing::RunningOnValgrind;

// The US names stand in while no layout is set: the Windows build's on a US layout, Pause
// on Num Lock's code and "/" on the keypad's divide key, which the search meets first, included.
TEST(PortableKeyNames, NameTheUsKeysOutsideTheFixedTable) {
    const std::pair<std::string_view, TShortCut> Cases[] = {
        {"Shift", 0x10},     {"Ctrl", 0x11},      {"Alt", 0x12},         {"ctrl+alt", 0x4012},
        {"Pause", 0x90},     {"Caps Lock", 0x14}, {"Num 5", 0x0C},       {"Scroll Lock", 0x91},
        {"Num *", 0x6A},     {"Num +", 0x6B},     {"Num -", 0x6D},       {"Num Del", 0x6E},
        {";", 0xBA},         {"=", 0xBB},         {",", 0xBC},           {"-", 0xBD},
        {".", 0xBE},         {"/", 0x6F},         {"`", 0xC0},           {"[", 0xDB},
        {"\\", 0xDC},        {"]", 0xDD},         {"'", 0xDE},           {"Ctrl+;", 0x40BA},
        {"Shift+=", 0x20BB}, {"Sys Req", 0x2C},   {"Right Shift", 0xA1}, {"Caps  Lock", 0},
        {"Num/", 0},         {"Num Lock", 0},
    };
    for (const auto& [Text, Expected] : Cases) {
        SCOPED_TRACE(std::string(Text));
        EXPECT_EQ(ShortCutFromText(Text), Expected);
    }
    EXPECT_EQ(KeyText(0xA1), "Right Shift");
    EXPECT_EQ(KeyText(0x40A3), "Ctrl+Ctrl");
    EXPECT_EQ(KeyText(0x6F), "/");
    EXPECT_EQ(KeyText(0xDF), "");
}

TEST(PortableTextCompare, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(platform::SameText("Ctrl+U", "cTRL+u"));
    EXPECT_FALSE(platform::SameText("\xC9", "\xE9"));
    EXPECT_FALSE(platform::SameText("[", "{"));
    EXPECT_FALSE(platform::SameText("a", "ab"));
    EXPECT_FALSE(platform::SameText(std::string_view("U\0", 2), "U"));
    EXPECT_EQ(platform::CaseKey("MoveUp"), platform::CaseKey("MOVEUP"));
}

// A line "=value" is an entry without a name; listing it would end the list of names there.
// (The system's reader elsewhere has its own answer.)
TEST(PortableIniFile, AnEntryWithoutANameHidesNoOtherEntry) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("keyboard.ini", "[KeyboardMap]\nClose=Esc\n=x\nMoveUp=Up\n");
    TIniFile Ini(File);
    std::vector<char> Buffer(64, '\x7F');
    ASSERT_EQ(Ini.ReadProfileString("KeyboardMap", std::nullopt, "", Buffer), 13u);
    EXPECT_EQ(std::string(Buffer.data(), 14), std::string("Close\0MoveUp\0", 14));
    TKeyStringList Map;
    Map.IniFileAndSectionName(File, "KeyboardMap");
    EXPECT_EQ(Map.ShortCutOf("MoveUp"), 0x26);
    EXPECT_EQ(Map.ShortCutOf("Close"), 0x1B);
}

// The name indexes hash by CaseHash, which reads eight bytes at a time and a shorter rest in
// one or two loads: texts equal but for case hash alike at every length and place, and the bytes
// beside the letters, or with their high bit set, are not folded with them.
TEST(PortableTextCompare, HashesAlikeWhatComparesEqual) {
    const THashKey Key{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    for (std::size_t Size = 1; Size <= 25; ++Size) {
        const std::string Lower = std::string("abcdefghijklmnopqrstuvwxyz").substr(0, Size);
        for (std::size_t At = 0; At < Size; ++At) {
            std::string Upper = Lower;
            Upper[At] = static_cast<char>(Upper[At] - 'a' + 'A');
            EXPECT_EQ(platform::CaseHash(Upper, Key), platform::CaseHash(Lower, Key)) << Upper;
        }
        EXPECT_EQ(platform::CaseHash(std::string(Size, 'Z'), Key),
                  platform::CaseHash(std::string(Size, 'z'), Key));
    }
    const std::pair<std::string_view, std::string_view> Different[] = {
        {"@", "`"},
        {"[", "{"},
        {"\xC1", "\xE1"},
        {"K\xDA", "K\xFA"},
        {"K0001", "K1"},
        {"abcdefgh@", "abcdefgh`"},
        {"", std::string_view("\0", 1)},
        {"ab", "abab"},
    };
    for (const auto& [A, B] : Different) {
        EXPECT_NE(platform::CaseHash(A, Key), platform::CaseHash(B, Key)) << A << " " << B;
    }
}

// The letters fold, and the bytes just beside them ('@' and '[', '`' and '{') and those with
// the high bit set do not, at every place of a word of eight and of the rest after it.
TEST(PortableTextCompare, FoldsOnlyLettersAtEveryPlace) {
    const THashKey Key{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    const std::pair<char, char> Alike[] = {{'A', 'a'}, {'M', 'm'}, {'Z', 'z'}};
    const std::pair<char, char> Apart[] = {{'@', '`'},       {'[', '{'}, {'\xC1', '\xE1'},
                                           {'\xDA', '\xFA'}, {'Y', 'Z'}, {'A', 'B'}};
    for (std::size_t At = 0; At < 12; ++At) {
        const std::string Text(12, '0');
        const auto With = [&](char C) {
            std::string Out = Text;
            Out[At] = C;
            return platform::CaseHash(Out, Key);
        };
        for (const auto& [A, B] : Alike) {
            EXPECT_EQ(With(A), With(B)) << A << B << " at " << At;
        }
        for (const auto& [A, B] : Apart) {
            EXPECT_NE(With(A), With(B)) << A << B << " at " << At;
        }
    }
}

// The hash reads no byte outside its text: texts of every length end just before, and begin
// just after, memory that may not be read.
TEST(PortableTextCompare, HashReadsNoByteOutsideTheText) {
    const auto Page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* const Mapped =
        ::mmap(nullptr, Page * 3, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(Mapped, MAP_FAILED);
    char* const Middle = static_cast<char*>(Mapped) + Page;
    ASSERT_EQ(::mprotect(Mapped, Page, PROT_NONE), 0);
    ASSERT_EQ(::mprotect(Middle + Page, Page, PROT_NONE), 0);
    std::fill_n(Middle, Page, 'a');
    const THashKey Key{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    for (std::size_t Size = 1; Size <= 25; ++Size) {
        const std::string Text(Size, 'a');
        EXPECT_EQ(platform::CaseHash({Middle, Size}, Key), platform::CaseHash(Text, Key));
        EXPECT_EQ(platform::CaseHash({Middle + Page - Size, Size}, Key),
                  platform::CaseHash(Text, Key));
    }
    ::munmap(Mapped, Page * 3);
}

// Every byte of a text, at every length and place, reaches its hash, and no byte beside it
// does: a name that differs in one byte hashes apart, and one cut from a longer line hashes as
// it does on its own.
TEST(PortableTextCompare, HashesEveryByteOfTheTextAndNoOther) {
    const THashKey Key{0x0123456789ABCDEFULL, 0xFEDCBA9876543210ULL};
    const std::string_view Letters = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t Size = 1; Size <= 25; ++Size) {
        const std::string Text(Letters.substr(0, Size));
        for (std::size_t At = 0; At < Size; ++At) {
            std::string Other = Text;
            Other[At] = '#';
            EXPECT_NE(platform::CaseHash(Other, Key), platform::CaseHash(Text, Key)) << Other;
        }
        const std::string Before = "[[[[" + Text + "]]]]";
        const std::string After = "((((" + Text + "))))";
        EXPECT_EQ(platform::CaseHash(std::string_view(Before).substr(4, Size), Key),
                  platform::CaseHash(Text, Key))
            << Text;
        EXPECT_EQ(platform::CaseHash(std::string_view(After).substr(4, Size), Key),
                  platform::CaseHash(Text, Key))
            << Text;
    }
}

// Only regular files are read: a FIFO or a device would block or never end.
TEST(PortableIniFile, ReadsOnlyRegularFiles) {
    testing::TTempDir Dir;
    const auto Fifo = (Dir.Path() / "fifo.ini").string();
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const auto Link = Dir.Path() / "zero.ini";
    std::filesystem::create_symlink("/dev/zero", Link);
    const auto Loop = Dir.Path() / "loop.ini";
    std::filesystem::create_symlink(Loop, Loop);
    for (const std::string& File :
         {Fifo, Link.string(), Loop.string(), Dir.Path().string(), std::string("/dev/null")}) {
        SCOPED_TRACE(File);
        TIniFile Ini(File);
        std::vector<char> Buffer(64);
        EXPECT_EQ(Ini.ReadProfileString("S", "A", "dflt", Buffer), 4u);
        EXPECT_STREQ(Buffer.data(), "dflt");
    }
}

// How an open fails, by the system's reason: a path that names no file is missing, whatever
// part of it is not there; one that cannot be resolved is unreadable.
TEST(PortableIniFile, ToldMissingApartFromUnreadable) {
    testing::TTempDir Dir;
    const std::string Plain = Dir.Write("plain.ini", "[S]\nA=1\n");
    const auto Loop = Dir.Path() / "loop.ini";
    std::filesystem::create_symlink(Loop, Loop);
    const std::pair<std::string, TProfileFileStatus> Cases[] = {
        {Plain, TProfileFileStatus::Read},
        {(Dir.Path() / "none.ini").string(), TProfileFileStatus::Missing},
        {Plain + "/below.ini", TProfileFileStatus::Missing},
        {Loop.string(), TProfileFileStatus::Unreadable},
        {Dir.Path().string(), TProfileFileStatus::NotRegular},
    };
    for (const auto& [File, Status] : Cases) {
        SCOPED_TRACE(File);
        TProfileSection Section;
        EXPECT_EQ(ReadProfileSection(File, "S", Section).Status, Status);
        EXPECT_EQ(Section.Found(), Status == TProfileFileStatus::Read);
    }
}

// A regular file whose read fails is unreadable, by the system's reason, and is read no more:
// the speed of the loopback device, a sysfs file of 4,096 bytes whose every read fails. The read
// runs in a child that an alarm ends, so that a reader that tried again for ever could not hold
// the suite.
TEST(PortableIniFile, AFileWhoseReadFailsIsUnreadable) {
    const char* const File = "/sys/class/net/lo/speed";
    {
        const int Fd = ::open(File, O_RDONLY);
        char Byte = 0;
        const bool Fails = Fd >= 0 && ::read(Fd, &Byte, 1) < 0 && errno == EINVAL;
        if (Fd >= 0) {
            ::close(Fd);
        }
        if (!Fails) {
            GTEST_SKIP() << File << " is not here, or reads";
        }
    }
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::alarm(10);
        TProfileSection Section;
        const TProfileFileResult Result = ReadProfileSection(File, "S", Section);
        ::_exit(Result.Status == TProfileFileStatus::Unreadable &&
                        Result.Error == std::error_code(EINVAL, std::generic_category()) &&
                        !Section.Found()
                    ? 0
                    : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status))
        << "the read did not end (signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0) << ")";
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 0) << "not told unreadable (EINVAL)";
}

// A stream that fails partway through the section leaves the section not found, and tells the
// system's reason, or EIO where the stream gives none.
TEST(PortableIniFile, AStreamThatFailsReadsAsNoSection) {
    struct TCookie {
        int Error; // what the failing read leaves in errno; 0: it leaves errno alone
        bool Given = false;
    };
    cookie_io_functions_t Io{};
    Io.read = [](void* Cookie, char* Buffer, std::size_t Size) -> ssize_t {
        auto& Source = *static_cast<TCookie*>(Cookie);
        if (Source.Given) {
            if (Source.Error != 0) {
                errno = Source.Error;
            }
            return -1;
        }
        Source.Given = true;
        const std::string_view Text = "[S]\nA=1\nB=2\n";
        const std::size_t Count = std::min(Size, Text.size());
        std::copy_n(Text.data(), Count, Buffer);
        return static_cast<ssize_t>(Count);
    };
    for (const auto& [Error, Told] : {std::pair{EACCES, EACCES}, std::pair{0, EIO}}) {
        SCOPED_TRACE(Error);
        TCookie Cookie{Error};
        std::FILE* const Stream = fopencookie(&Cookie, "r", Io);
        ASSERT_NE(Stream, nullptr);
        errno = ENOENT; // left from before the read, which tells nothing of it
        TProfileSection Section;
        const TProfileFileResult Result = ReadProfileSection(Stream, "S", Section);
        std::fclose(Stream);
        EXPECT_EQ(Result.Status, TProfileFileStatus::Unreadable);
        EXPECT_EQ(Result.Error, std::error_code(Told, std::generic_category()));
        EXPECT_FALSE(Section.Found());
        EXPECT_TRUE(Section.Entries().empty());
    }
}

// Past a megabyte of lines without "=", the reader reads the section again for them: a stream
// that seeks, such as a file given as standard input, from where it stood (the section before
// that place is none of the stream's), and a pipe from the copy made as it was read, which goes
// with the reading. Either way a line without "=" still hides a later entry of its name.
TEST(PortableIniFile, AStreamIsReadAgainForLinesWithoutEquals) {
    std::string Body = "[S]\nHidden\n";
    for (int I = 0; I < 30000; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "T%05d", I);
        Body.append(Name) += '\n';
    }
    Body += "Hidden=1\nShown=2\n";
    const auto Expect = [](std::FILE* Stream) {
        TProfileSection Section;
        EXPECT_EQ(ReadProfileSection(Stream, "S", Section).Status, TProfileFileStatus::Read);
        const std::pair<const char*, const char*> Cases[] = {
            {"Hidden", "dflt"}, {"Shown", "2"}, {"T00000", "dflt"}};
        for (const auto& [Key, Value] : Cases) {
            SCOPED_TRACE(Key);
            std::vector<char> Buffer(16);
            Section.ReadProfileString(Key, "dflt", Buffer);
            EXPECT_STREQ(Buffer.data(), Value);
        }
    };
    {
        SCOPED_TRACE("a stream that seeks");
        const std::string Before = "[S]\nHidden=0\n";
        std::FILE* const Stream = std::tmpfile();
        ASSERT_NE(Stream, nullptr);
        std::fwrite(Before.data(), 1, Before.size(), Stream);
        std::fwrite(Body.data(), 1, Body.size(), Stream);
        std::fseek(Stream, static_cast<long>(Before.size()), SEEK_SET);
        Expect(Stream);
        std::fclose(Stream);
    }
    {
        SCOPED_TRACE("a pipe");
        testing::TTempDir Dir;
        const std::string File = Dir.Write("piped.ini", Body);
        std::FILE* const Pipe = ::popen(("cat '" + File + "'").c_str(), "r");
        ASSERT_NE(Pipe, nullptr);
        std::fpos_t Where{};
        EXPECT_NE(std::fgetpos(Pipe, &Where), 0) << "the pipe seeks";
        const int Free = ::dup(2); // the lowest free descriptor, then freed
        ::close(Free);
        Expect(Pipe);
        const int Next = ::dup(2);
        ::close(Next);
        EXPECT_EQ(Next, Free) << "a descriptor kept";
        ::pclose(Pipe);
    }
}

// A pipe whose copy cannot be kept whole (the temporary file meets the limit of a file's size)
// reads on without one: the section reads, and every descriptor goes back; a line without "="
// still hides a later entry while there are few enough to keep. In a child, whose limit the
// test's other files do not meet.
TEST(PortableIniFile, APipeWhoseCopyFailsReadsOnWithoutIt) {
    testing::TTempDir Dir;
    std::string Body = "[S]\nHidden\n";
    for (int I = 0; I < 30000; ++I) {
        char Name[8];
        std::snprintf(Name, sizeof Name, "T%05d", I);
        Body.append(Name) += '\n';
    }
    const std::string File = Dir.Write("piped.ini", Body + "Hidden=1\nShown=2\n");
    const std::string Small = Dir.Write("small.ini", "[S]\nHidden\nHidden=1\nShown=3\n");
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::alarm(10);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit Limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        std::FILE* const Pipe = ::popen(("cat '" + File + "'").c_str(), "r");
        const int Free = ::dup(2); // the lowest free descriptor, then freed
        ::close(Free);
        bool Read = false;
        std::vector<char> Shown(16);
        {
            TProfileSection Section;
            Read = Pipe != nullptr &&
                   ReadProfileSection(Pipe, "S", Section).Status == TProfileFileStatus::Read;
            Section.ReadProfileString("Shown", "dflt", Shown);
        }
        const int Next = ::dup(2);
        // No copy at all: the few lines without "=" are kept as they are read.
        const rlimit None{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &None);
        std::FILE* const SmallPipe = ::popen(("cat '" + Small + "'").c_str(), "r");
        std::vector<char> Hidden(16);
        std::vector<char> ShownSmall(16);
        {
            TProfileSection Section;
            Read = Read && SmallPipe != nullptr &&
                   ReadProfileSection(SmallPipe, "S", Section).Status == TProfileFileStatus::Read;
            Section.ReadProfileString("Hidden", "dflt", Hidden);
            Section.ReadProfileString("Shown", "dflt", ShownSmall);
        }
        ::_exit(Read && std::string_view(Shown.data()) == "2" && Next == Free &&
                        std::string_view(Hidden.data()) == "dflt" &&
                        std::string_view(ShownSmall.data()) == "3"
                    ? 0
                    : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status)) << "signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0);
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 0)
        << "it did not read a section, kept a descriptor, or a line without \"=\" hid nothing";
}

// The bytes a file gives, as it changes while open: never past its size when opened, never
// again once it ended, and all of them again after a rewind. Every file is closed with its
// reader, descriptor 0 included.
TEST(PortableIniFile, ReadsAFileAsItStoodWhenOpened) {
    testing::TTempDir Dir;
    const std::string File = Dir.Write("keyboard.ini", "abcdef");
    const auto Rewrite = [&](std::string_view Bytes) { Dir.Write("keyboard.ini", Bytes); };
    // All it gives, Size bytes a read, to the first empty read.
    const auto ReadAll = [](TRegularFile& Source, std::size_t Size) {
        std::string Out;
        char Buffer[8];
        while (const std::size_t Got = Source.Read(Buffer, Size)) {
            Out.append(Buffer, Got);
        }
        return Out;
    };
    // The lowest free descriptor, which open takes next.
    const auto NextFd = [] {
        const int Fd = ::open("/dev/null", O_RDONLY);
        ::close(Fd);
        return Fd;
    };
    const int Free = NextFd();
    {
        TRegularFile Source(File);
        ASSERT_EQ(Source.Result().Status, TProfileFileStatus::Read);
        EXPECT_EQ(ReadAll(Source, 1), "abcdef");
        Rewrite("abcdefgh");
        EXPECT_EQ(ReadAll(Source, 8), "");
        ASSERT_TRUE(Source.Rewind());
        EXPECT_EQ(ReadAll(Source, 4), "abcdef") << "grown: read to the size when opened";
        ASSERT_TRUE(Source.Rewind());
        char Two[2];
        EXPECT_EQ(Source.Read(Two, 2), 2u);
        Rewrite("abc");
        EXPECT_EQ(ReadAll(Source, 8), "c") << "cut shorter: read to its end";
        Rewrite("abcdefgh");
        EXPECT_EQ(ReadAll(Source, 8), "") << "once ended, it stays ended";
        EXPECT_EQ(Source.Result().Status, TProfileFileStatus::Read);
    }
    EXPECT_EQ(NextFd(), Free);
    {
        TRegularFile Folder(Dir.Path().string());
        EXPECT_EQ(Folder.Result().Status, TProfileFileStatus::NotRegular);
        EXPECT_FALSE(Folder.Rewind()) << "nothing to read again";
    }
    EXPECT_EQ(NextFd(), Free);

    // A program started without a standard input opens its first file on descriptor 0.
    const int Input = ::dup(0);
    ASSERT_GE(Input, 0);
    ::close(0);
    bool Opened = false;
    bool OnZero = false;
    bool Rewound = false;
    std::string First;
    std::string Again;
    {
        TRegularFile Source(File);
        Opened = Source.Result().Status == TProfileFileStatus::Read;
        OnZero = ::fcntl(0, F_GETFD) != -1;
        First = ReadAll(Source, 8);
        Rewound = Source.Rewind();
        Again = ReadAll(Source, 8);
    }
    const bool ClosedZero = ::fcntl(0, F_GETFD) == -1;
    ::dup2(Input, 0); // the test's own input back
    ::close(Input);
    EXPECT_TRUE(Opened);
    EXPECT_TRUE(OnZero) << "the file was not opened on descriptor 0";
    EXPECT_EQ(First, "abcdefgh");
    EXPECT_TRUE(Rewound);
    EXPECT_EQ(Again, "abcdefgh");
    EXPECT_TRUE(ClosedZero) << "descriptor 0 was left open";
}

// A file is read to the size it had when opened: a procfs file is regular and of size 0, though
// its reads go on for gigabytes, and reads as empty at once. The load runs in a child that an
// alarm ends, so that a reader that went on could not hold the suite.
TEST(PortableIniFile, ReadsAFileToItsSizeWhenOpened) {
    if (!std::filesystem::exists("/proc/self/pagemap")) {
        GTEST_SKIP() << "no /proc/self/pagemap here";
    }
    testing::TTempDir Dir;
    const auto Link = Dir.Path() / "keyboard.ini";
    std::filesystem::create_symlink("/proc/self/pagemap", Link);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::alarm(10);
        TKeyStringList Map;
        Map.IniFileAndSectionName(Link.string(), "KeyboardMap");
        ::_exit(Map.Loaded() && Map.SectionKeys().Count() == 0 && Map.ShortCutOf("MoveUp") == 0
                    ? 0
                    : 1);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    EXPECT_TRUE(WIFEXITED(Status))
        << "the load did not end (signal " << (WIFSIGNALED(Status) ? WTERMSIG(Status) : 0) << ")";
    EXPECT_EQ(WIFEXITED(Status) ? WEXITSTATUS(Status) : -1, 0) << "it did not load as empty";
}

// The random source fills a buffer to its end, though the kernel hands out at most 32 MiB a
// call.
TEST(PortableRandom, FillsLargeBuffersToTheEnd) {
    std::vector<unsigned char> Bytes(40u << 20);
    ASSERT_TRUE(platform::SystemRandom(Bytes));
    const auto Zero = [](const unsigned char* From) {
        return std::all_of(From, From + 16, [](unsigned char B) { return B == 0; });
    };
    EXPECT_FALSE(Zero(Bytes.data()));
    EXPECT_FALSE(Zero(Bytes.data() + (33u << 20)));
    EXPECT_FALSE(Zero(Bytes.data() + Bytes.size() - 16));
    std::array<unsigned char, 0> None{};
    EXPECT_TRUE(platform::SystemRandom(None));
}

// The first answers to the random call and to reads, given in the kernel's place before the
// real ones: a count of bytes (none of them written), or minus an error.
struct TAnswers {
    std::vector<long> Calls{};
    std::vector<long> Reads{};
};

// What a child process reports of the random source with some system calls refused by a
// filter: whether the bytes came, whether they were filled, and whether the device's
// descriptor went back; "hung" when it gives no answer in time.
struct TRefused {
    bool Getrandom = false; // the call fails as on a kernel without it
    bool Open = false;      // the device cannot be opened
    bool Read = false;      // nor read
    bool StdinClosed = false;
    TAnswers Answers{};
};

// Answers the calls the filter hands over: Answers' answers in turn, then the real call.
void AnswerCalls(int Listener, const TAnswers& Answers) {
    std::size_t NextCall = 0;
    std::size_t NextRead = 0;
    for (;;) {
        seccomp_notif Call{};
        if (::ioctl(Listener, SECCOMP_IOCTL_NOTIF_RECV, &Call) != 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        const bool IsRead = Call.data.nr == SYS_read;
        const std::vector<long>& Given = IsRead ? Answers.Reads : Answers.Calls;
        std::size_t& Next = IsRead ? NextRead : NextCall;
        seccomp_notif_resp Answer{};
        Answer.id = Call.id;
        if (Next < Given.size()) {
            const long Value = Given[Next++];
            Answer.val = Value < 0 ? 0 : Value;
            Answer.error = Value < 0 ? static_cast<int>(Value) : 0;
        } else {
            Answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        (void)::ioctl(Listener, SECCOMP_IOCTL_NOTIF_SEND, &Answer);
    }
}

// Why a filter of system calls cannot be tried here, if it cannot: under the memory checker its
// own calls would meet it, and the filter is written for x86-64.
const char* NoFilterHere() {
    if (RunningOnValgrind()) {
        return "the memory checker's own system calls would meet the filter";
    }
#if !defined(__x86_64__)
    return "the filter here is written for x86-64";
#else
    return nullptr;
#endif
}

// What Work, run in a child process with the system calls Refused failing with their errors,
// and those Answers names answered in the kernel's place, says; "no filter" where the system
// refuses a process a filter (or one that hands calls over), "hung" when it gives no answer in
// time.
std::string ChildSays(const std::vector<std::pair<int, int>>& Refused,
                      const std::function<std::string()>& Work, const TAnswers& Answers = {}) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return "no pipe";
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        std::vector<sock_filter> Filter = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        };
        for (const auto& [Call, Error] : Refused) {
            Filter.push_back(
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Call), 0, 1));
            Filter.push_back(BPF_STMT(BPF_RET | BPF_K,
                                      SECCOMP_RET_ERRNO | (static_cast<unsigned>(Error) & 0xFFFF)));
        }
        const auto HandOver = [&](int Call) {
            Filter.push_back(
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(Call), 0, 1));
            Filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
        };
        if (!Answers.Calls.empty()) {
            HandOver(SYS_getrandom);
        }
        if (!Answers.Reads.empty()) {
            HandOver(SYS_read);
        }
        Filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog Program{static_cast<unsigned short>(Filter.size()), Filter.data()};
        const bool Answered = !Answers.Calls.empty() || !Answers.Reads.empty();
        // The filter of this thread only: the thread that answers is started before it.
        int Listener = -1;
        std::mutex Started;
        Started.lock();
        std::thread Answering([&] {
            const std::lock_guard Wait(Started);
            if (Listener >= 0) {
                AnswerCalls(Listener, Answers);
            }
        });
        bool Filtered = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
        if (Filtered && Answered) {
            Listener = static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                                  SECCOMP_FILTER_FLAG_NEW_LISTENER, &Program));
            Filtered = Listener >= 0;
        } else if (Filtered) {
            Filtered = ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &Program) == 0;
        }
        Started.unlock();
        Answering.detach();
        const std::string Said = Filtered ? Work() : "no filter";
        (void)!::write(Pipe[1], Said.data(), Said.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Said;
    pollfd Wait{Pipe[0], POLLIN, 0};
    while (::poll(&Wait, 1, 20000) > 0) {
        char Chunk[64];
        const ssize_t Got = ::read(Pipe[0], Chunk, sizeof Chunk);
        if (Got <= 0) {
            break;
        }
        Said.append(Chunk, static_cast<std::size_t>(Got));
    }
    ::close(Pipe[0]);
    if (Said.empty()) {
        ::kill(Child, SIGKILL);
        Said = "hung";
    }
    ::waitpid(Child, nullptr, 0);
    return Said;
}

std::string RandomWith(const TRefused& Refused, std::size_t Size) {
    std::vector<std::pair<int, int>> Calls;
    if (Refused.Getrandom) {
        Calls.emplace_back(SYS_getrandom, ENOSYS);
    }
    if (Refused.Open) {
        Calls.emplace_back(SYS_openat, EACCES);
        Calls.emplace_back(SYS_open, EACCES);
    }
    if (Refused.Read) {
        Calls.emplace_back(SYS_read, EIO);
    }
    return ChildSays(
        Calls,
        [&] {
            std::vector<unsigned char> Bytes(Size);
            const int Spare = ::dup(2); // the lowest free descriptor, then freed
            ::close(Spare);
            if (Refused.StdinClosed) {
                ::close(0);
            }
            const bool Got = platform::SystemRandom(Bytes);
            const bool Filled =
                Size == 0 ||
                std::any_of(Bytes.end() - static_cast<long>(std::min<std::size_t>(Size, 16)),
                            Bytes.end(), [](unsigned char B) { return B != 0; });
            const int Next = ::dup(2);
            return std::string(Got ? "bytes" : "none") + (Got && !Filled ? ", unfilled" : "") +
                   (Next != (Refused.StdinClosed ? 0 : Spare) ? ", a descriptor kept" : "");
        },
        Refused.Answers);
}

// The kernel's call first; without it the device, read to the end and closed again; without
// either, no bytes, and no wait.
TEST(PortableRandom, TakesTheCallThenTheDevice) {
    if (const char* Why = NoFilterHere()) {
        GTEST_SKIP() << Why;
    }
    if (RandomWith({}, 16) == "no filter") {
        GTEST_SKIP() << "this system refuses a process a filter of its system calls";
    }
    const struct {
        const char* Name;
        TRefused Refused;
        std::size_t Size;
        const char* Said;
    } Cases[] = {
        {"the call, no device", {.Open = true}, 4096, "bytes"},
        {"the device", {.Getrandom = true}, 4096, "bytes"},
        {"the device, one byte", {.Getrandom = true}, 1, "bytes"},
        {"the device on descriptor 0", {.Getrandom = true, .StdinClosed = true}, 64, "bytes"},
        {"the device unreadable", {.Getrandom = true, .Read = true}, 64, "none"},
        {"neither", {.Getrandom = true, .Open = true}, 64, "none"},
        // calls that give less than asked, or are interrupted: asked again for the rest
        {"the call cut short", {.Answers = {.Calls = {40}}}, 64, "bytes"},
        {"the call interrupted, no device",
         {.Open = true, .Answers = {.Calls = {-EINTR}}},
         64,
         "bytes"},
        {"the device cut short", {.Getrandom = true, .Answers = {.Reads = {40}}}, 64, "bytes"},
        {"the device interrupted",
         {.Getrandom = true, .Answers = {.Reads = {-EINTR}}},
         64,
         "bytes"},
        // a device at its end gives no more
        {"the device at its end", {.Getrandom = true, .Answers = {.Reads = {0}}}, 64, "none"},
        {"the device interrupted, then at its end",
         {.Getrandom = true, .Answers = {.Reads = {-EINTR, 0}}},
         64,
         "none"},
    };
    // Answers in the kernel's place need a filter that hands calls over, which is younger.
    const bool HandsOver = RandomWith({.Answers = {.Calls = {-EINTR}}}, 16) != "no filter";
    for (const auto& Case : Cases) {
        const TAnswers& Answers = Case.Refused.Answers;
        if (!HandsOver && !(Answers.Calls.empty() && Answers.Reads.empty())) {
            std::printf("skipped \"%s\": this system's filters hand no call over\n", Case.Name);
            continue;
        }
        EXPECT_EQ(RandomWith(Case.Refused, Case.Size), Case.Said) << Case.Name;
    }
}

// A file whose kind the system will not tell (fstat refused, as a filter of system calls may
// refuse it) cannot be read, with the system's reason, and its descriptor goes back.
TEST(PortableIniFile, AFileWhoseKindIsNotToldIsUnreadable) {
    if (const char* Why = NoFilterHere()) {
        GTEST_SKIP() << Why;
    }
    testing::TTempDir Dir;
    const std::string File = Dir.Write("keyboard.ini", "[S]\nA=1\n");
    const std::string Said =
        ChildSays({{SYS_newfstatat, EIO}, {SYS_fstat, EIO}, {SYS_statx, EIO}}, [&] {
            const int Spare = ::dup(2); // the lowest free descriptor, then freed
            ::close(Spare);
            std::string Out;
            {
                TRegularFile Source(File);
                Out = Source.Result().Status == TProfileFileStatus::Unreadable ? "unreadable"
                                                                               : "not refused";
                Out += Source.Result().Error == std::error_code(EIO, std::generic_category())
                           ? ", EIO"
                           : ", another reason";
            }
            const int Next = ::dup(2);
            return Out + (Next != Spare ? ", a descriptor kept" : "");
        });
    if (Said == "no filter") {
        GTEST_SKIP() << "this system refuses a process a filter of its system calls";
    }
    EXPECT_EQ(Said, "unreadable, EIO");
}

// A read of the key map's file that is interrupted before it gives a byte is asked again, and
// the file reads whole; one that fails otherwise is told apart (above).
TEST(PortableIniFile, AnInterruptedReadIsAskedAgain) {
    if (const char* Why = NoFilterHere()) {
        GTEST_SKIP() << Why;
    }
    testing::TTempDir Dir;
    const std::string File = Dir.Write("keyboard.ini", "[KeyboardMap]\nMoveUp=Up\n");
    const std::string Said = ChildSays(
        {},
        [&] {
            TRegularFile Source(File);
            char Buffer[64];
            const std::size_t Got = Source.Read(Buffer, sizeof Buffer);
            return std::string(Buffer, Got) +
                   (Source.Result().Status == TProfileFileStatus::Read ? "" : "(unreadable)");
        },
        {.Reads = {-EINTR, -EINTR}});
    if (Said == "no filter") {
        GTEST_SKIP() << "this system's filters hand no call over";
    }
    EXPECT_EQ(Said, "[KeyboardMap]\nMoveUp=Up\n");
}

// Without a random source the key comes from the moment and the process: both words set.
TEST(PortableRandom, MomentKeySetsBothWords) {
    const THashKey Key = platform::MomentKey();
    EXPECT_NE(Key.K0, 0u);
    EXPECT_NE(Key.K1, 0u);
}

} // namespace
} // namespace keymap
