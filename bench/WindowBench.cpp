// Showing frames in an X window on a private Xvfb: a full 836 x 740 frame through shared memory,
// the same frame pixel-doubled, and a full redraw of the editor-sized scene shown at 200 %.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/GuiBenchScene.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "support/ScopedEnv.h"
#include "support/XvfbServer.h"

namespace {

struct Screen {
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11Window> window;
};

// A mapped top-level window of the size on the benchmark's own server; empty when it cannot start.
Screen OpenWindow(benchmark::State& state, int width, int height, bool doubled)
{
    Screen screen;
    auto& server = ostrel::test::SharedXvfb();
    if (!server.Running()) {
        state.SkipWithError(("Xvfb: " + server.Error()).c_str());
        return screen;
    }
    ostrel::test::ScopedEnv scale("GDK_SCALE", doubled ? "2" : "1");
    screen.connection = X11Connection::Open(server.Display().c_str());
    if (screen.connection) {
        screen.window =
            X11Window::Create(*screen.connection, X11Window::Form::TopLevel, 0, 0, 0, width, height, {});
    }
    if (!screen.window) {
        state.SkipWithError("no window");
        return screen;
    }
    screen.window->Map();
    screen.connection->Sync();
    return screen;
}

void BM_ShowFrame(benchmark::State& state)
{
    const bool doubled = state.range(0) == 2;
    Screen screen = OpenWindow(state, kDesignW, kDesignH, doubled);
    if (!screen.window) {
        return;
    }
    std::vector<std::uint8_t> frame(std::size_t(kDesignW) * kDesignH * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        frame[i] = std::uint8_t(i * 7);
    }
    for (auto _ : state) {
        screen.window->Show(frame.data(), kDesignW, kDesignH, std::size_t(kDesignW) * 4);
    }
    state.counters["shm"] = screen.window->UsedShm() ? 1 : 0;
    state.counters["factor"] = screen.window->PixelFactor();
}

// The redraw scene, shown in a window after each full redraw.
class ShownGui : public BenchGui {
public:
    using BenchGui::BenchGui;
    bool BlitToScreen(IRECT*) override
    {
        const RasterSysBitmap* buffer = GetBackBuffer();
        return window &&
               window->Show(reinterpret_cast<const std::uint8_t*>(buffer->GetBits()), buffer->GetWidth(),
                            buffer->GetHeight(), std::size_t(buffer->GetRowSpan()) * sizeof(RasterPixel));
    }
    X11Window* window = nullptr;
};

void BM_RedrawAndShow(benchmark::State& state)
{
    const double scale = state.range(0) / 100.0;
    Screen screen = OpenWindow(state, int(kDesignW * scale), int(kDesignH * scale), false);
    if (!screen.window) {
        return;
    }
    ShownGui gui(nullptr, int(kDesignW * scale), int(kDesignH * scale), 60);
    gui.window = screen.window.get();
    BuildScene(gui, scale);
    IRECT all(0, 0, gui.Width(), gui.Height());
    for (auto _ : state) {
        gui.DrawControls(&all);
    }
    state.counters["shm"] = screen.window->UsedShm() ? 1 : 0;
}

} // namespace

BENCHMARK(BM_ShowFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAndShow)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
