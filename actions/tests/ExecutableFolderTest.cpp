// Where the program finds its keyboard.ini, from layouts built by hand: a copy of a program
// beside a map, links to it from other folders, and folders too long for the system to name.
// The program is the probe (ExecutableFolderProbe.cpp), started in a process of its own; each
// answer is checked against the layout the test made, never through the lookup itself.

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

std::string ReadAll(const char* Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// Removes Name in Folder and, for a folder, all it holds, however deep: by open folders, since
// the full paths may be too long for the system.
void RemoveTree(int Folder, const char* Name) {
    const int Inner = ::openat(Folder, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Inner >= 0) {
        if (DIR* List = ::fdopendir(::dup(Inner))) {
            std::vector<std::string> Names;
            while (const dirent* Entry = ::readdir(List)) {
                if (std::string(Entry->d_name) != "." && std::string(Entry->d_name) != "..") {
                    Names.emplace_back(Entry->d_name);
                }
            }
            ::closedir(List);
            for (const auto& Each : Names) {
                RemoveTree(Inner, Each.c_str());
            }
        }
        ::close(Inner);
        ::unlinkat(Folder, Name, AT_REMOVEDIR);
    } else {
        ::unlinkat(Folder, Name, 0);
    }
}

// A folder of the test's own under the system's temporary folder, with the files, links and
// folders the test puts in it.
class TLayout {
public:
    TLayout() {
        std::string Template = "/tmp/keymap-folder-XXXXXX";
        if (::mkdtemp(Template.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder";
        }
        char Real[PATH_MAX];
        FRoot = ::realpath(Template.c_str(), Real) ? Real : Template;
        FRootFolder = ::open(FRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~TLayout() {
        for (int Each : FOpen) {
            ::close(Each);
        }
        ::close(FRootFolder);
        const std::size_t Slash = FRoot.rfind('/');
        const int Parent = ::open(FRoot.substr(0, Slash).c_str(), O_RDONLY | O_DIRECTORY);
        RemoveTree(Parent, FRoot.substr(Slash + 1).c_str());
        ::close(Parent);
    }
    TLayout(const TLayout&) = delete;
    TLayout& operator=(const TLayout&) = delete;

    [[nodiscard]] const std::string& Root() const { return FRoot; }
    [[nodiscard]] int RootFolder() const { return FRootFolder; }

    // Makes the folders of Parts one inside the other, from Folder, and opens the last.
    int Folder(const std::vector<std::string>& Parts, int From = -1) {
        int At = ::dup(From < 0 ? FRootFolder : From);
        for (const auto& Part : Parts) {
            ::mkdirat(At, Part.c_str(), 0755);
            const int Next = ::openat(At, Part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(At);
            if (Next < 0) {
                ADD_FAILURE() << "cannot make the folder " << Part;
                return -1;
            }
            At = Next;
        }
        FOpen.push_back(At);
        return At;
    }
    void Write(int Folder, const char* Name, const std::string& Bytes, mode_t Mode = 0644) {
        const int File = ::openat(Folder, Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, Mode);
        ASSERT_GE(File, 0) << Name;
        ASSERT_EQ(::write(File, Bytes.data(), Bytes.size()), ssize_t(Bytes.size()));
        ::close(File);
    }
    // A copy of the probe program, and a map beside it that says where it lies.
    void Program(int Folder, const std::string& MapText) {
        Write(Folder, "probe", ReadAll(KEYMAP_PROBE_PROGRAM), 0755);
        Write(Folder, "keyboard.ini", MapText);
    }
    void Link(int Folder, const char* Name, const std::string& Target) {
        ASSERT_EQ(::symlinkat(Target.c_str(), Folder, Name), 0) << Name << " -> " << Target;
    }

private:
    std::string FRoot;
    int FRootFolder = -1;
    std::vector<int> FOpen;
};

// Starts Name, relative to the folder From, with From as its current folder, and returns what
// it printed. Without input, it starts with its standard input closed.
std::string Start(int From, const std::string& Name, const char* Argument = nullptr,
                  bool Input = true) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        return "cannot make a pipe";
    }
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::dup2(Pipe[1], 1);
        ::close(Pipe[0]);
        if (::fchdir(From) != 0) {
            ::_exit(126);
        }
        if (!Input) {
            ::close(0);
        }
        char* const Arguments[] = {const_cast<char*>(Name.c_str()), const_cast<char*>(Argument),
                                   nullptr};
        ::execv(Name.c_str(), Arguments);
        ::_exit(127);
    }
    ::close(Pipe[1]);
    std::string Out;
    char Buffer[4096];
    for (ssize_t Got; (Got = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) {
        Out.append(Buffer, std::size_t(Got));
    }
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        Out += "(exit status " + std::to_string(WEXITSTATUS(Status)) + ")";
    }
    return Out;
}

std::string Joined(const std::vector<std::string>& Parts) {
    std::string Out;
    for (const auto& Part : Parts) {
        Out += Part + "/";
    }
    return Out;
}

// Folder names of at most 200 bytes each (the system's limit is 255) that, joined with a "/"
// after each, take exactly Bytes bytes.
std::vector<std::string> Parts(std::size_t Bytes) {
    const std::size_t Count = (Bytes + 200) / 201;
    std::vector<std::string> Out;
    std::size_t Left = Bytes - Count;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::size_t Size = Left / (Count - I);
        Out.emplace_back(Size, char('a' + I % 26));
        Left -= Size;
    }
    return Out;
}

constexpr const char* BesideProgram = "[KeyboardMap]\n; beside the program\n";
constexpr const char* BesideLink = "[KeyboardMap]\n; beside the link\n";
constexpr const char* StartedFrom = "[KeyboardMap]\n; in the folder it was started from\n";
const std::regex OpenFolder(R"(/proc/self/fd/[0-9]+/keyboard\.ini\n)");

// The lines the probe printed: the path it found, then the map there.
std::pair<std::string, std::string> Split(const std::string& Out) {
    const std::size_t Newline = Out.find('\n');
    if (Newline == std::string::npos) {
        return {Out, ""};
    }
    return {Out.substr(0, Newline + 1), Out.substr(Newline + 1)};
}

// The form's load keeps the map's shortcuts; a map too large for the memory left leaves the
// form with none, whatever an earlier load gave it, and says why.
TEST(ExecutableFolder, FormKeepsNoShortcutsWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer stops the process when memory runs out";
#endif
    TLayout Layout;
    const int Small = Layout.Folder({"small"});
    Layout.Program(Small, "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Alt+X\n");
    EXPECT_EQ(Start(Small, "./probe", "form"), "loaded\n4055 8058\n");

    std::string Map = "[KeyboardMap]\nMoveUp=Up\nClose=Esc\n";
    for (int I = 0; I < 8000; ++I) {
        Map += "k" + std::to_string(I) + "=" + std::string(2000, 'x') + "\n";
    }
    const int Large = Layout.Folder({"large"});
    Layout.Program(Large, Map);
    EXPECT_EQ(Start(Large, "./probe", "form"),
              "The keyboard map (keyboard.ini) could not be read: there was not enough memory. "
              "The program runs with no shortcuts.\n0 0\n");
}

TEST(ExecutableFolder, IsTheFolderOfTheProgramFileByName) {
    TLayout Layout;
    const int App = Layout.Folder({"app"});
    Layout.Program(App, BesideProgram);
    const int Links = Layout.Folder({"links"});
    Layout.Write(Links, "keyboard.ini", BesideLink);
    Layout.Write(Layout.RootFolder(), "keyboard.ini", StartedFrom);
    Layout.Link(Links, "probe", "../app/probe");
    Layout.Link(Links, "absolute", Layout.Root() + "/app/probe");
    Layout.Link(App, "alias", "probe");
    Layout.Link(Links, "chained", "probe");

    const std::string Expected = Layout.Root() + "/app/keyboard.ini\n" + BesideProgram;
    struct TCase {
        const char* Name;
        int From;
        const char* Started;
    };
    const TCase Cases[] = {
        {"from its folder", App, "./probe"},
        {"from the folder above", Layout.RootFolder(), "app/probe"},
        {"through a link in another folder", Links, "./probe"},
        {"through a link with a full path", Links, "./absolute"},
        {"through a link beside it", App, "./alias"},
        {"through a link to a link", Layout.RootFolder(), "links/chained"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Start(Case.From, Case.Started), Expected);
    }
}

// A program path the system can name is answered by name, as long as the map's path fits too;
// past 4095 bytes the system cannot name it, and the program reads its map through the folder
// it holds open.
TEST(ExecutableFolder, IsFoundInFoldersTooLongToName) {
    struct TCase {
        std::size_t ProgramPathLength;
        bool Named;
    };
    const TCase Cases[] = {{4000, true},  {4088, true},  {4089, false}, {4095, false},
                           {4096, false}, {4600, false}, {9000, false}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.ProgramPathLength);
        TLayout Layout;
        // Root + "/" + the folders + "probe".
        const auto Deep = Parts(Case.ProgramPathLength - Layout.Root().size() - 6);
        const int Folder = Layout.Folder(Deep);
        Layout.Program(Folder, BesideProgram);
        Layout.Write(Layout.RootFolder(), "keyboard.ini", StartedFrom);
        ASSERT_EQ((Layout.Root() + "/" + Joined(Deep) + "probe").size(), Case.ProgramPathLength);
        const auto [Path, Map] = Split(Start(Folder, "./probe"));
        if (Case.Named) {
            EXPECT_EQ(Path, Layout.Root() + "/" + Joined(Deep) + "keyboard.ini\n");
        } else {
            EXPECT_TRUE(std::regex_match(Path, OpenFolder)) << Path;
        }
        EXPECT_EQ(Map, BesideProgram);
    }
}

// Started through links from a short folder, the program lies in one too long to name: the
// links are followed, by their own folders, to the program file.
TEST(ExecutableFolder, FollowsLinksIntoFoldersTooLongToName) {
    TLayout Layout;
    // "deep/" + parts + "probe" stays within what one link may hold (4095 bytes), while the
    // full path does not fit the system's limit.
    const auto Deep = Parts(4080);
    const std::string Relative = "deep/" + Joined(Deep) + "probe";
    ASSERT_EQ(Relative.size(), 4090U);
    ASSERT_GT(Layout.Root().size() + 1 + Relative.size(), 4095U);
    const int Folder = Layout.Folder(Deep, Layout.Folder({"deep"}));
    Layout.Program(Folder, BesideProgram);
    const int Short = Layout.Folder({"short"});
    Layout.Write(Short, "keyboard.ini", BesideLink);
    Layout.Write(Layout.RootFolder(), "keyboard.ini", StartedFrom);
    Layout.Link(Layout.RootFolder(), "direct", Relative);
    Layout.Link(Short, "up", "../" + Relative);
    Layout.Link(Short, "bare", "up");
    Layout.Link(Layout.RootFolder(), "through-folder", "short/bare");

    struct TCase {
        const char* Name;
        int From;
        const char* Started;
    };
    const TCase Cases[] = {
        {"a link to the program", Layout.RootFolder(), "./direct"},
        {"a link in another folder", Short, "./up"},
        {"a bare link to a link", Short, "./bare"},
        {"a link into another folder's links", Layout.RootFolder(), "./through-folder"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto [Path, Map] = Split(Start(Case.From, Case.Started));
        EXPECT_TRUE(std::regex_match(Path, OpenFolder)) << Path;
        EXPECT_EQ(Map, BesideProgram);
    }
}

// The folder the program holds open may take any descriptor, the first included.
TEST(ExecutableFolder, IsFoundInAFolderTooLongToNameWithoutStandardInput) {
    TLayout Layout;
    const int Folder = Layout.Folder(Parts(4200));
    Layout.Program(Folder, BesideProgram);
    const auto [Path, Map] = Split(Start(Folder, "./probe", nullptr, false));
    EXPECT_TRUE(std::regex_match(Path, OpenFolder)) << Path;
    EXPECT_EQ(Map, BesideProgram);
}

// A chain of links to the program, each followed from its own folder to the next.
TEST(ExecutableFolder, FollowsChainsOfLinks) {
    for (const int Count : {1, 2, 39, 40}) {
        SCOPED_TRACE(Count);
        TLayout Layout;
        const auto Deep = Parts(4080);
        const int Folder = Layout.Folder(Deep, Layout.Folder({"deep"}));
        Layout.Program(Folder, BesideProgram);
        Layout.Write(Layout.RootFolder(), "keyboard.ini", StartedFrom);
        // link-1 -> link-2 -> ... -> link-Count -> the program, each in the layout's root.
        const std::string Relative = "deep/" + Joined(Deep) + "probe";
        for (int I = 1; I <= Count; ++I) {
            Layout.Link(Layout.RootFolder(), ("link-" + std::to_string(I)).c_str(),
                        I == Count ? Relative : "link-" + std::to_string(I + 1));
        }
        const auto [Path, Map] = Split(Start(Layout.RootFolder(), "./link-1"));
        EXPECT_TRUE(std::regex_match(Path, OpenFolder)) << Path;
        EXPECT_EQ(Map, BesideProgram);
    }
}

// Of the folders opened on the way through links, only the program's stays open, the first
// descriptor included when standard input is closed.
TEST(ExecutableFolder, KeepsOnlyTheProgramsFolderOpen) {
    TLayout Layout;
    const auto Deep = Parts(4080);
    const int Folder = Layout.Folder(Deep, Layout.Folder({"deep"}));
    Layout.Program(Folder, BesideProgram);
    const int Short = Layout.Folder({"short"});
    Layout.Link(Short, "up", "../deep/" + Joined(Deep) + "probe");
    Layout.Link(Layout.RootFolder(), "first", "short/up");
    for (const bool Input : {true, false}) {
        SCOPED_TRACE(Input ? "with standard input" : "without standard input");
        EXPECT_EQ(Start(Folder, "./probe", "descriptors", Input), "1\n");
        EXPECT_EQ(Start(Short, "./up", "descriptors", Input), "1\n");
        EXPECT_EQ(Start(Layout.RootFolder(), "./first", "descriptors", Input), "1\n");
    }
}

// The file at the name the program was started by must be the running program: one put in
// its place since gives no folder, rather than a folder that may hold another program's map.
TEST(ExecutableFolder, IsNoneWhenTheProgramFileWasReplaced) {
    TLayout Layout;
    const int Folder = Layout.Folder(Parts(4200));
    Layout.Program(Folder, BesideProgram);
    EXPECT_EQ(Start(Folder, "./probe", "replace"), "none\n");
}

} // namespace
