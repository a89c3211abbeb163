// The key map's costs: reading shortcut text, and a whole load of the section [KeyboardMap]
// from files of several shapes, each beside its floor: the same file read into memory and
// split into lines. A load's cost is read as its ratio to the floor of the same shape in the
// same run.
//
// The floor keeps its buffers from one iteration to the next (its file buffer and its list of
// lines are allocated and touched once, before the timing), so that page faults of fresh
// buffers do not swing it from run to run.

#include "keymap/KeyStringList.h"
#include "keymap/ShortCut.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void BM_ShortCutFromText(benchmark::State& State) {
    const std::string_view Texts[] = {"Ctrl+U", "Esc",       "Shift+Alt+F12",
                                      "^Del",   "Caps Lock", "nonsense"};
    for (auto _ : State) {
        for (const std::string_view Text : Texts) {
            benchmark::DoNotOptimize(keymap::ShortCutFromText(Text));
        }
    }
    State.SetItemsProcessed(State.iterations() * std::size(Texts));
}
BENCHMARK(BM_ShortCutFromText);

enum class TShape {
    LargeSections,    // 10 MB of sections of a hundred entries, then a map of 4,000 keys
    SmallSections,    // 10 MB of sections of three or four lines, then a map of two keys
    SmallSections100, // the same, 100 MB
    MapAtTheLimit,    // the map alone, its short key names filling the 16,384-byte buffer
};

std::string_view Suffix(TShape Shape) {
    switch (Shape) {
    case TShape::LargeSections:
        return "large-sections";
    case TShape::SmallSections:
        return "small-sections";
    case TShape::SmallSections100:
        return "small-sections-100mb";
    case TShape::MapAtTheLimit:
        return "map-at-the-limit";
    }
    return {};
}

void WriteLargeSections(std::ofstream& Out) {
    std::size_t Written = 0;
    for (int Section = 0; Written < 10'000'000; ++Section) {
        std::string Text = "[Other" + std::to_string(Section) + "]\n";
        for (int Key = 0; Key < 100; ++Key) {
            Text += "Entry" + std::to_string(Key) + " = Ctrl+Shift+F" +
                    std::to_string(Key % 24 + 1) + "\n";
        }
        Out << Text;
        Written += Text.size();
    }
    Out << "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";
    char Name[8];
    for (int Key = 0; Key < 4000; ++Key) {
        std::snprintf(Name, sizeof Name, "%03x", Key);
        Out << Name << "=VK_F" << (Key % 24 + 1) << "\n";
    }
}

void WriteSmallSections(std::ofstream& Out, std::size_t Size) {
    std::string Text;
    for (std::size_t Section = 0; Text.size() < Size; ++Section) {
        Text += "[Tool" + std::to_string(Section) + "]\nName=Tool " + std::to_string(Section) +
                "\nKey=Ctrl+F" + std::to_string(Section % 12 + 1) + "\n";
        if (Section % 2 == 0) {
            Text += "Enabled=1\n";
        }
        if (Text.size() >= 1 << 20) {
            Out << Text;
            Size -= Text.size();
            Text.clear();
        }
    }
    Out << Text << "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";
}

void WriteMapAtTheLimit(std::ofstream& Out) {
    Out << "[KeyboardMap]\nMoveUp=Ctrl+U\nClose=Esc\n";
    // Names of five characters and their NULs, past the 16,384 bytes of the buffer.
    std::size_t Names = 13;
    char Name[8];
    for (int Key = 0; Names < 16384; ++Key) {
        std::snprintf(Name, sizeof Name, "K%04d", Key);
        Out << Name << "=VK_F" << (Key % 24 + 1) << "\n";
        Names += 6;
    }
}

const std::string& ShapeFile(TShape Shape) {
    static std::string Paths[4];
    std::string& Path = Paths[static_cast<int>(Shape)];
    if (Path.empty()) {
        const auto File = std::filesystem::temp_directory_path() /
                          ("keymap-bench-" + std::string(Suffix(Shape)) + ".ini");
        std::ofstream Out(File, std::ios::binary | std::ios::trunc);
        switch (Shape) {
        case TShape::LargeSections:
            WriteLargeSections(Out);
            break;
        case TShape::SmallSections:
            WriteSmallSections(Out, 10'000'000);
            break;
        case TShape::SmallSections100:
            WriteSmallSections(Out, 100'000'000);
            break;
        case TShape::MapAtTheLimit:
            WriteMapAtTheLimit(Out);
            break;
        }
        Path = File.string();
    }
    return Path;
}

void SetBytes(benchmark::State& State, const std::string& File) {
    State.SetBytesProcessed(State.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(File)));
}

void BM_Load(benchmark::State& State, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    for (auto _ : State) {
        keymap::TKeyStringList Map;
        Map.IniFileAndSectionName(File, "KeyboardMap");
        benchmark::DoNotOptimize(Map.ShortCutOf("MoveUp"));
        benchmark::DoNotOptimize(Map.ShortCutOf("Close"));
    }
    SetBytes(State, File);
}

// The floor: the file read into memory and split into lines, with buffers that stay.
struct TFloor {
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

void BM_Floor(benchmark::State& State, TShape Shape) {
    const std::string& File = ShapeFile(Shape);
    TFloor Floor;
    Floor.Text.assign(std::filesystem::file_size(File), '\0');
    Floor.Run(File); // sizes and touches the list of lines
    for (auto _ : State) {
        Floor.Run(File);
        benchmark::DoNotOptimize(Floor.Lines.data());
    }
    SetBytes(State, File);
}

// With --benchmark_repetitions, the fastest repetition too: on a shared machine the least
// disturbed run is the one to compare.
double Fastest(const std::vector<double>& Times) {
    return *std::min_element(Times.begin(), Times.end());
}

#define KEYMAP_SHAPE(Name, Shape, TimeUnit)                                                        \
    BENCHMARK_CAPTURE(BM_Load, Name, TShape::Shape)                                                \
        ->Unit(benchmark::TimeUnit)                                                                \
        ->ComputeStatistics("min", Fastest);                                                       \
    BENCHMARK_CAPTURE(BM_Floor, Name, TShape::Shape)                                               \
        ->Unit(benchmark::TimeUnit)                                                                \
        ->ComputeStatistics("min", Fastest)

KEYMAP_SHAPE(large_sections, LargeSections, kMillisecond);
KEYMAP_SHAPE(small_sections, SmallSections, kMillisecond);
KEYMAP_SHAPE(small_sections_100mb, SmallSections100, kMillisecond);
KEYMAP_SHAPE(map_at_the_limit, MapAtTheLimit, kMicrosecond);

} // namespace
