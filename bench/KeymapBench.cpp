// The key map's costs: reading shortcut text, and a whole load of a section at the key-name
// buffer's limit that stands after 10 MB of other sections, beside the floor of reading that
// file and splitting it into lines.

#include "keymap/KeyStringList.h"
#include "keymap/ShortCut.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

// 10 MB of other sections, then [KeyboardMap] with 4,000 distinct keys whose names fill
// nearly all of the 16,384-byte buffer.
const std::string& LargeMapFile() {
    static const std::string Path = [] {
        const auto File = std::filesystem::temp_directory_path() / "keymap-bench-large.ini";
        std::ofstream Out(File, std::ios::binary | std::ios::trunc);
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
        return File.string();
    }();
    return Path;
}

void BM_LoadSectionAtTheLimit(benchmark::State& State) {
    const std::string& File = LargeMapFile();
    for (auto _ : State) {
        keymap::TKeyStringList Map;
        Map.IniFileAndSectionName(File, "KeyboardMap");
        benchmark::DoNotOptimize(Map.ShortCutOf("MoveUp"));
        benchmark::DoNotOptimize(Map.ShortCutOf("Close"));
    }
    State.SetBytesProcessed(State.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(File)));
}
BENCHMARK(BM_LoadSectionAtTheLimit)->Unit(benchmark::kMillisecond);

// The floor: the same file read into memory and split into lines.
void BM_ReadAndSplitFloor(benchmark::State& State) {
    const std::string& File = LargeMapFile();
    for (auto _ : State) {
        std::ifstream In(File, std::ios::binary);
        std::string Text(std::filesystem::file_size(File), '\0');
        In.read(Text.data(), static_cast<std::streamsize>(Text.size()));
        std::vector<std::string_view> Lines;
        std::size_t Begin = 0;
        for (std::size_t End; (End = Text.find('\n', Begin)) != std::string::npos;
             Begin = End + 1) {
            Lines.emplace_back(Text.data() + Begin, End - Begin);
        }
        benchmark::DoNotOptimize(Lines.data());
    }
    State.SetBytesProcessed(State.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(File)));
}
BENCHMARK(BM_ReadAndSplitFloor)->Unit(benchmark::kMillisecond);

} // namespace
