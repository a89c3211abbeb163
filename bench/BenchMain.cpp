// The allocator keeps its default settings: a load is measured as a program pays for it,
// fresh pages and all.

#include "BenchShapes.h"

#include <benchmark/benchmark.h>

#ifndef KEYMAP_BENCH_NO_FORM
#include <QApplication>
#endif

int main(int argc, char** argv) {
    // A cold load runs alone in a process of its own, before anything else starts.
    if (keymap::bench::RunColdChild(argc, argv)) {
        return 0;
    }
#ifndef KEYMAP_BENCH_NO_FORM
    // The form is measured off screen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication Application(argc, argv);
#endif
    keymap::bench::RegisterLoadBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
