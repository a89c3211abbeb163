// The window's key handler including its repaint, beside a plain repaint of the same form as
// the floor.

#ifndef KEYMAP_BENCH_NO_FORM

#include "window/qt/Unit1.h"

#include <QCoreApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

namespace {

// A form as the program shows it: exposed, so that a repaint really paints.
void Show(keymap::TForm1& Form) {
    Form.show();
    while (!Form.windowHandle()->isExposed()) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void BM_FormRepaintFloor(benchmark::State& State) {
    keymap::TForm1 Form;
    Show(Form);
    std::uint16_t Key = 0x41;
    Form.FormKeyDown(&Form, Key, {});
    for (auto _ : State) {
        Form.repaint();
    }
}
BENCHMARK(BM_FormRepaintFloor)->Unit(benchmark::kMicrosecond);

void BM_FormKeyDown(benchmark::State& State) {
    keymap::TForm1 Form;
    Show(Form);
    std::uint16_t Keys[] = {0x26, 0x41};
    std::size_t Next = 0;
    for (auto _ : State) {
        Form.FormKeyDown(&Form, Keys[Next++ % 2], {});
    }
}
BENCHMARK(BM_FormKeyDown)->Unit(benchmark::kMicrosecond);

} // namespace

#endif
