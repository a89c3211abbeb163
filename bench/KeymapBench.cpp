// The key map's costs apart from loading a file (BenchShapes.cpp has the loads): reading
// shortcut text.

#include "keymap/ShortCut.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <string_view>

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

} // namespace
