// Opening an editor the way a host does, through the shipped bundle, timed from the host's open call
// (the view and its port) to the first complete frame on screen. The screen is read from the X
// server's own framebuffer file between loop turns, so what is timed is what a user would see: the
// picture that stays once the editor has settled. Run it in a fresh process for the first instance
// of a process (first_ms); later_ms is a second instance opened after the first one's editor closed.
// partial counts the pictures shown on the way (read more than once) that were neither the host's
// empty window nor the final one: a half-drawn editor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchHost.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Window.h"
#include "support/TempDir.h"
#include "support/XvfbFramebuffer.h"
#include "support/XvfbServer.h"

namespace {

using namespace bench_host;

// Room for the editor at 200 %.
constexpr int kScreenWidth = 3400;
constexpr int kScreenHeight = 3000;
// The picture is final once it has stayed unchanged this long.
constexpr std::int64_t kSettledUs = 500000;
// No settled picture within this time fails the benchmark.
constexpr std::int64_t kGiveUpUs = 30000000;
// Longest wait of one loop turn: the screen is read after every turn.
constexpr int kTurnMs = 1;

std::int64_t NowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Picture {
    std::int64_t atUs;
    std::uint64_t hash;
    bool empty;
    // A picture read once may be the server caught copying a frame; one read again is shown.
    int reads;
};

struct Opening {
    double firstFrameMs = -1.0;
    int partial = 0;
};

// A folder in memory where there is one: a screen file on disk would slow the server's every draw.
std::string MemoryFolder()
{
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "";
}

// The server with its screen in a file, the host's connection and its loop on a real clock.
struct Desk {
    ostrel::test::TempDir folder{"bench-framebuffer", MemoryFolder()};
    ostrel::test::XvfbServer server{kScreenWidth, kScreenHeight, folder.Path()};
    ostrel::test::XvfbFramebuffer screen{folder.Path()};
    std::unique_ptr<X11Connection> connection;
    EventLoop loop{EventLoop::Clock::Real};
};

// Opens the instance's editor in a new host window at the screen's origin, follows its resize
// requests as a host does, and watches the window's area until the picture settles. The editor is
// closed and the window destroyed afterwards.
bool OpenAndWatch(const HostBundle& bundle, HostInstance& instance, Desk& desk, Opening* result)
{
    int width = 0, height = 0;
    if (!EditorSize(bundle, instance, &width, &height))
        return false;
    auto window = X11Window::Create(*desk.connection, X11Window::Form::TopLevel, 0, 0, 0, width, height, {});
    if (!window)
        return false;
    window->Map();
    desk.connection->Sync();
    desk.loop.Settle();
    bool resizeAsked = false;
    instance.onMessage = [&resizeAsked](const void*, int) { resizeAsked = true; };
    OstrelEditorPort port = EditorPort(desk.server.Display().c_str(), window->Id(), &desk.loop);

    std::vector<Picture> pictures;
    const auto look = [&] {
        const std::uint64_t hash = desk.screen.Hash(0, 0, width, height);
        if (pictures.empty() || pictures.back().hash != hash)
            pictures.push_back({NowUs(), hash, desk.screen.Blank(0, 0, width, height), 1});
        else
            ++pictures.back().reads;
    };
    const std::int64_t start = NowUs();
    if (!MakeView(bundle, instance) || !Attach(bundle, instance, &port))
        return false;
    look();
    while (NowUs() - pictures.back().atUs < kSettledUs || pictures.back().empty) {
        if (NowUs() - start > kGiveUpUs)
            return false;
        desk.loop.Turn(kTurnMs);
        if (resizeAsked) {
            resizeAsked = false;
            if (EditorSize(bundle, instance, &width, &height)) {
                window->Resize(width, height);
                desk.connection->Sync();
            }
            Attach(bundle, instance, &port);
        }
        look();
    }
    const Picture& final = pictures.back();
    for (const Picture& picture : pictures) {
        if (picture.hash == final.hash) {
            result->firstFrameMs = double(picture.atUs - start) / 1000.0;
            break;
        }
        if (!picture.empty && picture.reads > 1)
            ++result->partial;
    }
    Attach(bundle, instance, nullptr);
    instance.onMessage = nullptr;
    window.reset();
    desk.connection->Sync();
    desk.loop.Settle();
    return true;
}

// An instance made at the GUI scale, its editor not yet asked for.
std::unique_ptr<HostInstance> MakeInstance(const HostBundle& bundle, int percent, std::string* error)
{
    auto instance = std::make_unique<HostInstance>(bundle);
    if (!instance->Create(kStereoType, kRate, kBlock, error))
        return nullptr;
    if (!SetGuiScale(*instance, percent)) {
        *error = "no GUI scale of " + std::to_string(percent) + "%";
        return nullptr;
    }
    return instance;
}

// The argument is the GUI scale in percent.
void BM_EditorOpenToFirstFrame(benchmark::State& state)
{
    Desk desk;
    if (!desk.server.Running() || !desk.screen.Valid()) {
        state.SkipWithError(("Xvfb: " + desk.server.Error()).c_str());
        return;
    }
    desk.connection = X11Connection::Open(desk.server.Display().c_str());
    LoadedBundle loaded;
    if (!desk.connection || loaded.bundle.Load(OSTREL_BENCH_BUNDLE) != HostBundle::LoadResult::kLoaded) {
        state.SkipWithError(desk.connection ? loaded.bundle.Error().c_str() : "no X connection");
        return;
    }
    const int percent = int(state.range(0));
    Opening first, later;
    for (auto _ : state) {
        std::string error;
        auto one = MakeInstance(loaded.bundle, percent, &error);
        const bool firstOpened = one && OpenAndWatch(loaded.bundle, *one, desk, &first);
        auto two = firstOpened ? MakeInstance(loaded.bundle, percent, &error) : nullptr;
        if (!two || !OpenAndWatch(loaded.bundle, *two, desk, &later)) {
            state.SkipWithError(error.empty() ? "the editor did not open or never settled" : error.c_str());
            return;
        }
    }
    state.counters["first_ms"] = first.firstFrameMs;
    state.counters["later_ms"] = later.firstFrameMs;
    state.counters["partial"] = first.partial + later.partial;
}
BENCHMARK(BM_EditorOpenToFirstFrame)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
