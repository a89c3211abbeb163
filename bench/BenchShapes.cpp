// The shapes' files, the two floors, and the cold loads: each one load in a fresh process of
// its own, the bench started again with a flag, so that the load pays what a program's single
// load pays (fresh pages, the allocator's first requests, the first run of its code), with the
// allocator's default settings. Only the load itself is timed, by the child.
//
// The floors read the same file in the same warm loop as a load:
//   - kept: the whole file into a buffer and split into a list of views, both kept from one
//     iteration to the next, so they cost no fresh pages;
//   - streaming: the file through one 64 KiB block, its line ends counted, which is what a
//     reader that keeps nothing of the lines it passes cannot beat.

#include "BenchShapes.h"

#include "keymap/KeyStringList.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace keymap::bench {
namespace {

constexpr std::string_view ColdFlag = "--keymap-bench-cold";
constexpr int ColdSamples = 15;
constexpr std::string_view Map = "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";

// This run's folder: made on first use, removed with its files at exit.
class TRunFolder {
public:
    ~TRunFolder() {
        if (!FPath.empty()) {
            std::error_code Ignored;
            std::filesystem::remove_all(FPath, Ignored);
        }
    }

    const std::filesystem::path& Path() {
        if (FPath.empty()) {
            std::string Template =
                (std::filesystem::temp_directory_path() / "keymap-bench-XXXXXX").string();
            if (::mkdtemp(Template.data()) == nullptr) {
                throw std::runtime_error("no private folder for the benchmark's files: " +
                                         std::string(std::strerror(errno)));
            }
            FPath = Template;
        }
        return FPath;
    }

private:
    std::filesystem::path FPath;
};

TRunFolder& RunFolder() {
    static TRunFolder Folder;
    return Folder;
}

// Where the text of a shape goes: a file, as UTF-8 or as UTF-16 with its mark.
class TShapeWriter {
public:
    TShapeWriter(const std::filesystem::path& File, int Utf16) : FOut(File, std::ios::binary) {
        FUtf16 = Utf16;
        if (FUtf16 != 0) {
            FOut << (FUtf16 < 0 ? "\xFF\xFE" : "\xFE\xFF");
        }
    }

    void Write(std::string_view Text) {
        if (FUtf16 == 0) {
            FOut.write(Text.data(), static_cast<std::streamsize>(Text.size()));
            return;
        }
        // The shapes' text is ASCII: each byte is one unit.
        std::string Wide(Text.size() * 2, '\0');
        for (std::size_t I = 0; I < Text.size(); ++I) {
            Wide[I * 2 + (FUtf16 < 0 ? 0 : 1)] = Text[I];
        }
        FOut.write(Wide.data(), static_cast<std::streamsize>(Wide.size()));
    }

    // Count copies of Byte, a megabyte at a time.
    void Repeat(char Byte, std::size_t Count) {
        const std::string Block(1 << 20, Byte);
        for (; Count >= Block.size(); Count -= Block.size()) {
            Write(Block);
        }
        Write(std::string_view(Block).substr(0, Count));
    }

private:
    std::ofstream FOut;
    int FUtf16 = 0; // -1 little-endian, 1 big-endian
};

void WriteSmallSections(TShapeWriter& Out, std::size_t Size, std::string_view Eol) {
    std::string Text;
    std::size_t Written = 0;
    for (std::size_t Section = 0; Written + Text.size() < Size; ++Section) {
        Text += "[Tool" + std::to_string(Section) + "]" + std::string(Eol) + "Name=Tool " +
                std::to_string(Section) + std::string(Eol) + "Key=Ctrl+F" +
                std::to_string(Section % 12 + 1) + std::string(Eol);
        if (Section % 2 == 0) {
            Text += "Enabled=1" + std::string(Eol);
        }
        if (Text.size() >= 1 << 20) {
            Out.Write(Text);
            Written += Text.size();
            Text.clear();
        }
    }
    Out.Write(Text);
    std::string Tail(Map);
    if (Eol != "\n") {
        Tail = "[KeyboardMap]" + std::string(Eol) + "MoveUp=Ctrl+U" + std::string(Eol) +
               "Close=Esc" + std::string(Eol);
    }
    Out.Write(Tail);
}

void WriteLargeSections(TShapeWriter& Out) {
    std::size_t Written = 0;
    for (int Section = 0; Written < 10'000'000; ++Section) {
        std::string Text = "[Other" + std::to_string(Section) + "]\n";
        for (int Key = 0; Key < 100; ++Key) {
            Text += "Entry" + std::to_string(Key) + " = Ctrl+Shift+F" +
                    std::to_string(Key % 24 + 1) + "\n";
        }
        Out.Write(Text);
        Written += Text.size();
    }
    std::string Text(Map);
    char Name[8];
    for (int Key = 0; Key < 4000; ++Key) {
        std::snprintf(Name, sizeof Name, "%03x", Key);
        Text += std::string(Name) + "=VK_F" + std::to_string(Key % 24 + 1) + "\n";
    }
    Out.Write(Text);
}

void WriteMapAtTheLimit(TShapeWriter& Out) {
    std::string Text(Map);
    // Names of five characters and their NULs, past the 16,384 bytes of the list.
    std::size_t Names = 13;
    char Name[8];
    for (int Key = 0; Names < 16384; ++Key) {
        std::snprintf(Name, sizeof Name, "K%04d", Key);
        Text += std::string(Name) + "=VK_F" + std::to_string(Key % 24 + 1) + "\n";
        Names += 6;
    }
    Out.Write(Text);
}

constexpr std::size_t HugeLine = 100'000'000;

void WriteShape(TShape Shape, const std::filesystem::path& File) {
    const int Utf16 = Shape == TShape::Utf16Le ? -1 : Shape == TShape::Utf16Be ? 1 : 0;
    TShapeWriter Out(File, Utf16);
    switch (Shape) {
    case TShape::ThreeLines:
        Out.Write(Map);
        break;
    case TShape::MapAtTheLimit:
        WriteMapAtTheLimit(Out);
        break;
    case TShape::SmallSections:
        WriteSmallSections(Out, 10'000'000, "\n");
        break;
    case TShape::LargeSections:
        WriteLargeSections(Out);
        break;
    case TShape::CrLf:
        WriteSmallSections(Out, 10'000'000, "\r\n");
        break;
    case TShape::Utf16Le:
    case TShape::Utf16Be:
        WriteSmallSections(Out, 5'000'000, "\n");
        break;
    case TShape::SmallSections100:
        WriteSmallSections(Out, 100'000'000, "\n");
        break;
    case TShape::HugeValue:
        Out.Write(Map);
        Out.Write("Huge=");
        Out.Repeat('v', HugeLine);
        Out.Write("\n");
        break;
    case TShape::HugeName:
        Out.Write(Map);
        Out.Repeat('n', HugeLine);
        Out.Write("=1\n");
        break;
    case TShape::HugeHeader:
        Out.Write("[");
        Out.Repeat('h', HugeLine);
        Out.Write("]\nMoveUp=Ctrl+Q\n");
        Out.Write(Map);
        break;
    }
}

// The whole file into a buffer, split into views of its lines; both kept across iterations.
struct TKeptFloor {
    std::vector<char> Text;
    std::vector<std::string_view> Lines;

    void Run(const std::string& File) {
        std::FILE* In = std::fopen(File.c_str(), "rb");
        std::setvbuf(In, nullptr, _IONBF, 0);
        const std::size_t Size = std::fread(Text.data(), 1, Text.size(), In);
        std::fclose(In);
        Lines.clear();
        const char* Begin = Text.data();
        const char* const End = Begin + Size;
        while (Begin < End) {
            const void* Lf = std::memchr(Begin, '\n', static_cast<std::size_t>(End - Begin));
            const char* LineEnd = Lf != nullptr ? static_cast<const char*>(Lf) : End;
            Lines.emplace_back(Begin, static_cast<std::size_t>(LineEnd - Begin));
            Begin = LineEnd + 1;
        }
    }
};

// The file through one kept 64 KiB block, its line ends counted.
std::size_t StreamFloor(const std::string& File, char* Block) {
    const int Fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t Lines = 0;
    for (ssize_t Got; (Got = ::read(Fd, Block, 64 * 1024)) > 0;) {
        const char* At = Block;
        const char* const End = Block + Got;
        while (const void* Lf = std::memchr(At, '\n', static_cast<std::size_t>(End - At))) {
            ++Lines;
            At = static_cast<const char*>(Lf) + 1;
        }
    }
    ::close(Fd);
    return Lines;
}

void SetBytes(benchmark::State& State, const std::string& File) {
    State.SetBytesProcessed(State.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(File)));
}

void BM_Warm(benchmark::State& State, const TReader* Reader, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    bool Right = true;
    for (auto _ : State) {
        Right = Reader->Load(File) && Right;
    }
    if (!Right) {
        State.SetLabel("wrong answer");
    }
    SetBytes(State, File);
}

void BM_KeptFloor(benchmark::State& State, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    TKeptFloor Floor;
    Floor.Text.assign(std::filesystem::file_size(File), '\0');
    Floor.Run(File); // sizes and touches the list of lines
    for (auto _ : State) {
        Floor.Run(File);
        benchmark::DoNotOptimize(Floor.Lines.data());
    }
    SetBytes(State, File);
}

void BM_StreamFloor(benchmark::State& State, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    std::vector<char> Block(64 * 1024, '\0');
    for (auto _ : State) {
        benchmark::DoNotOptimize(StreamFloor(File, Block.data()));
    }
    SetBytes(State, File);
}

struct TColdSample {
    double Seconds = 0;
    double PeakGrowth = 0; // bytes
    double Faults = 0;     // pages the load touched first
    bool Right = false;
};

// One load in a fresh process: the bench itself, started again with the cold flag.
TColdSample ColdSample(std::string_view Reader, const std::string& File) {
    int Pipe[2];
    if (::pipe(Pipe) != 0) {
        throw std::runtime_error("no pipe");
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    std::string Self = "/proc/self/exe";
    std::string Flag(ColdFlag);
    std::string Name(Reader);
    std::string Path = File;
    char* Argv[] = {Self.data(), Flag.data(), Name.data(), Path.data(), nullptr};
    pid_t Child = 0;
    const int Error = ::posix_spawn(&Child, Self.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    std::string Answer;
    char Chunk[256];
    for (ssize_t Got; (Got = ::read(Pipe[0], Chunk, sizeof Chunk)) > 0;) {
        Answer.append(Chunk, static_cast<std::size_t>(Got));
    }
    ::close(Pipe[0]);
    if (Error != 0) {
        throw std::runtime_error("cannot start the bench again: " +
                                 std::string(std::strerror(Error)));
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    TColdSample Sample;
    int Right = 0;
    if (std::sscanf(Answer.c_str(), "%lf %lf %lf %d", &Sample.Seconds, &Sample.PeakGrowth,
                    &Sample.Faults, &Right) != 4) {
        throw std::runtime_error("a cold load answered \"" + Answer + "\"");
    }
    Sample.Right = Right == 1;
    return Sample;
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// One iteration of ColdSamples fresh processes: its time the median load.
void BM_Cold(benchmark::State& State, const TReader* Reader, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    for (auto _ : State) {
        std::vector<double> Times;
        std::vector<double> Peaks;
        std::vector<double> Faults;
        bool Right = true;
        for (int I = 0; I < ColdSamples; ++I) {
            const TColdSample Sample = ColdSample(Reader->Name, File);
            Times.push_back(Sample.Seconds);
            Peaks.push_back(Sample.PeakGrowth);
            Faults.push_back(Sample.Faults);
            Right = Right && Sample.Right;
        }
        State.SetIterationTime(Median(Times));
        State.counters["peak_MiB"] = Median(Peaks) / (1 << 20);
        // Where a machine's page faults are dear, these are most of a small load's time.
        State.counters["page_faults"] = Median(Faults);
        if (!Right) {
            State.SetLabel("wrong answer");
        }
    }
}

long long PeakResidentBytes() {
    std::ifstream Status("/proc/self/status");
    for (std::string Line; std::getline(Status, Line);) {
        if (Line.starts_with("VmHWM:")) {
            return std::stoll(Line.substr(6)) * 1024;
        }
    }
    return 0;
}

// The pages this process has touched first so far.
long MinorFaults() {
    rusage Usage{};
    ::getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_minflt;
}

bool KeymapLoad(const std::string& File) {
    TKeyStringList Map;
    Map.IniFileAndSectionName(File, "KeyboardMap");
    return Map.ShortCutOf("MoveUp") == 0x4055 && Map.ShortCutOf("Close") == 0x1B;
}

const TRegisterReader KeymapReader({"keymap", KeymapLoad, true});

} // namespace

const std::vector<TShapeInfo>& Shapes() {
    static const std::vector<TShapeInfo> All = {
        {TShape::ThreeLines, "three_lines"},
        {TShape::MapAtTheLimit, "map_at_the_limit"},
        {TShape::SmallSections, "small_sections_10mb"},
        {TShape::LargeSections, "large_sections_10mb"},
        {TShape::CrLf, "crlf_10mb"},
        {TShape::Utf16Le, "utf16le_10mb", true},
        {TShape::Utf16Be, "utf16be_10mb", true},
        {TShape::SmallSections100, "small_sections_100mb"},
        {TShape::HugeValue, "huge_value_100mb"},
        {TShape::HugeName, "huge_name_100mb"},
        {TShape::HugeHeader, "huge_header_100mb"},
    };
    return All;
}

const std::string& ShapeFile(TShape Shape) {
    static std::vector<std::string> Paths(Shapes().size());
    std::string& Path = Paths[static_cast<std::size_t>(Shape)];
    if (Path.empty()) {
        const auto& Info = Shapes()[static_cast<std::size_t>(Shape)];
        const auto File = RunFolder().Path() / (std::string(Info.Name) + ".ini");
        WriteShape(Shape, File);
        Path = File.string();
    }
    return Path;
}

std::vector<TReader>& Readers() {
    static std::vector<TReader> All;
    return All;
}

TRegisterReader::TRegisterReader(const TReader& Reader) {
    auto& All = Readers();
    // The key map's own reader comes first, whatever order the start-up takes.
    All.insert(Reader.Name == "keymap" ? All.begin() : All.end(), Reader);
}

void RegisterLoadBenchmarks() {
    for (const TShapeInfo& Info : Shapes()) {
        const std::string Shape(Info.Name);
        const benchmark::TimeUnit Unit =
            Info.Shape == TShape::ThreeLines || Info.Shape == TShape::MapAtTheLimit
                ? benchmark::kMicrosecond
                : benchmark::kMillisecond;
        for (const TReader& Reader : Readers()) {
            if (Info.Utf16 && !Reader.ReadsUtf16) {
                continue;
            }
            benchmark::RegisterBenchmark(("warm/" + Shape + "/" + std::string(Reader.Name)).c_str(),
                                         BM_Warm, &Reader, Info.Shape)
                ->Unit(Unit);
        }
        benchmark::RegisterBenchmark(("warm/" + Shape + "/floor_kept").c_str(), BM_KeptFloor,
                                     Info.Shape)
            ->Unit(Unit);
        benchmark::RegisterBenchmark(("warm/" + Shape + "/floor_streaming").c_str(), BM_StreamFloor,
                                     Info.Shape)
            ->Unit(Unit);
        for (const TReader& Reader : Readers()) {
            if (Info.Utf16 && !Reader.ReadsUtf16) {
                continue;
            }
            benchmark::RegisterBenchmark(("cold/" + Shape + "/" + std::string(Reader.Name)).c_str(),
                                         BM_Cold, &Reader, Info.Shape)
                ->Unit(Unit)
                ->UseManualTime()
                ->Iterations(1);
        }
    }
}

bool RunColdChild(int Argc, char** Argv) {
    if (Argc != 4 || Argv[1] != ColdFlag) {
        return false;
    }
    const std::string_view Name = Argv[2];
    const auto& All = Readers();
    const auto Reader =
        std::find_if(All.begin(), All.end(), [Name](const TReader& R) { return R.Name == Name; });
    if (Reader == All.end()) {
        std::fprintf(stderr, "no reader %s\n", Argv[2]);
        return true;
    }
    const std::string File = Argv[3];
    const long long PeakBefore = PeakResidentBytes();
    const long FaultsBefore = MinorFaults();
    const auto Start = std::chrono::steady_clock::now();
    const bool Right = Reader->Load(File);
    const auto Stop = std::chrono::steady_clock::now();
    const long FaultsAfter = MinorFaults();
    const long long PeakAfter = PeakResidentBytes();
    std::printf("%.9f %lld %ld %d\n", std::chrono::duration<double>(Stop - Start).count(),
                PeakAfter - PeakBefore, FaultsAfter - FaultsBefore, Right ? 1 : 0);
    return true;
}

} // namespace keymap::bench
