#include <benchmark/benchmark.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#ifndef KEYMAP_BENCH_NO_FORM
#include <QApplication>
#endif

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    // Freed memory stays in the process, so that an iteration does not pay again for the
    // first touch of pages the one before gave back: a load's cost, not the allocator's, is
    // measured, and it does not swing with how busy the system is.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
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
