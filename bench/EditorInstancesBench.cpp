// Plug-in instances as a host makes them, through the shipped bundle: a second instance with its
// editor built and nothing drawn, and sixteen instances whose editors are open on a private Xvfb and
// drawn once at a GUI scale, with the process's resident memory as counters.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchHost.h"
#include "support/XvfbServer.h"

namespace {

using namespace bench_host;

constexpr int kInstances = 16;
// A little more than one GUI timer period at 60 frames per second.
constexpr long kOneTickUs = 1000000 / 60 + 1000;

void* NewProcess(const HostBundle& bundle)
{
    OstrelNewProcess request{};
    request.typeIndex = kStereoType;
    request.sampleRate = kRate;
    request.maxBlock = kBlock;
    request.engineVersion = 0x0A00;
    return bundle.Call(kOstrelNewProcess, &request) == 0 ? request.process : nullptr;
}

void DeleteProcess(const HostBundle& bundle, void* process)
{
    OstrelProcessRef ref{};
    ref.process = process;
    bundle.Call(kOstrelDeleteProcess, &ref);
}

// The first instance reads what every later one shares (image headers, fonts, tables); the time is
// that of the host's call that makes one more, its editor built.
void BM_SecondInstance(benchmark::State& state)
{
    LoadedBundle loaded;
    if (loaded.bundle.Load(OSTREL_BENCH_BUNDLE) != HostBundle::LoadResult::kLoaded) {
        state.SkipWithError(loaded.bundle.Error().c_str());
        return;
    }
    void* first = NewProcess(loaded.bundle);
    if (!first) {
        state.SkipWithError("the plug-in could not be made");
        return;
    }
    for (auto _ : state) {
        void* second = NewProcess(loaded.bundle);
        state.PauseTiming();
        if (!second) {
            state.SkipWithError("the second instance could not be made");
            break;
        }
        DeleteProcess(loaded.bundle, second);
        state.ResumeTiming();
    }
    ReportMegabytes(state, {{"rss_MB", ResidentBytes()}});
    DeleteProcess(loaded.bundle, first);
}
BENCHMARK(BM_SecondInstance)->Unit(benchmark::kMillisecond);

// An instance with its editor's view, attached to the host's port again whenever the plug-in asks
// for a resize (it closes its window part first, as on a host that sizes the window anew).
struct OpenEditor {
    std::unique_ptr<HostInstance> instance;
    bool resizeAsked = false;
};

// Sixteen instances made at the GUI scale in percent (the argument), their editors opened in their
// own windows, re-attached after the resize the first opening asks for, and drawn by one GUI tick
// each; rss_MB is the whole process then, added_MB what the sixteen added to it.
void BM_SixteenEditorsDrawn(benchmark::State& state)
{
    LoadedBundle loaded;
    if (!ServerAndBundleReady(state, loaded))
        return;
    EventLoop loop(EventLoop::Clock::Manual);
    OstrelEditorPort port = EditorPort(ostrel::test::SharedXvfb().Display().c_str(), 0, &loop);
    std::optional<double> resident, added;
    for (auto _ : state) {
        const std::optional<double> before = ResidentBytes();
        std::vector<std::unique_ptr<OpenEditor>> editors;
        for (int i = 0; i < kInstances; ++i) {
            auto editor = std::make_unique<OpenEditor>();
            editor->instance = std::make_unique<HostInstance>(loaded.bundle);
            // Every message the plug-in sends while its editor opens is its resize message.
            editor->instance->onMessage = [e = editor.get()](const void*, int) { e->resizeAsked = true; };
            std::string error;
            if (!editor->instance->Create(kStereoType, kRate, kBlock, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            if (!SetGuiScale(*editor->instance, int(state.range(0)))) {
                state.SkipWithError("no such GUI scale");
                return;
            }
            if (!MakeView(loaded.bundle, *editor->instance) ||
                !Attach(loaded.bundle, *editor->instance, &port)) {
                state.SkipWithError("the editor could not be opened");
                return;
            }
            editors.push_back(std::move(editor));
        }
        for (auto& editor : editors) {
            if (std::exchange(editor->resizeAsked, false))
                Attach(loaded.bundle, *editor->instance, &port);
        }
        loop.Settle();
        loop.Advance(kOneTickUs);
        loop.Settle();
        state.PauseTiming();
        resident = ResidentBytes();
        added = before && resident ? std::optional<double>(*resident - *before) : std::nullopt;
        for (auto& editor : editors)
            Attach(loaded.bundle, *editor->instance, nullptr);
        editors.clear();
        loop.Settle();
        state.ResumeTiming();
    }
    ReportMegabytes(state, {{"rss_MB", resident}, {"added_MB", added}});
}
BENCHMARK(BM_SixteenEditorsDrawn)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
