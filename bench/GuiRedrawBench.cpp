// A full redraw of the editor-sized back buffer filled with image controls: an opaque background
// image and a grid of knobs whose round edges are translucent, at 100 % and at 200 %.
#include <benchmark/benchmark.h>

#include "bench/GuiBenchScene.h"

namespace {

void BM_GuiFullRedraw(benchmark::State& state)
{
    const double scale = state.range(0) / 100.0;
    BenchGui gui(nullptr, int(kDesignW * scale), int(kDesignH * scale), 60);
    BuildScene(gui, scale);
    IRECT all(0, 0, gui.Width(), gui.Height());
    for (auto _ : state) {
        gui.DrawControls(&all);
        benchmark::DoNotOptimize(gui.GetBackBuffer());
    }
    state.counters["controls"] = gui.NControls();
}

} // namespace

BENCHMARK(BM_GuiFullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
