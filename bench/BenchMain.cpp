#include <benchmark/benchmark.h>

#ifndef KEYMAP_BENCH_NO_FORM
#include <QApplication>
#endif

int main(int argc, char** argv) {
#ifndef KEYMAP_BENCH_NO_FORM
    // The form is measured off screen unless a platform is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication Application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
