// The host side of the editor benchmarks: the shipped bundle loaded with a fresh user folder,
// instances made through its dispatcher, the host loop's services handed to an editor's port, and
// the process's resident memory.
#pragma once

#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>

#include <benchmark/benchmark.h>

#include "platform/bundle/HostProtocol.h"
#include "platform/x11/EventLoop.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tools/host/HostBundle.h"
#include "tools/host/HostInstance.h"

namespace bench_host {

constexpr int kRate = 48000;
constexpr int kBlock = 512;
constexpr int kStereoType = 1;
constexpr double kMegabyte = 1024.0 * 1024.0;

// Resident memory of this process in bytes; none where the system does not tell it (no /proc).
inline std::optional<double> ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident))
        return std::nullopt;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// Sets the memory counters named to the figures in bytes, in megabytes; where a figure is unknown,
// no counter is set and the label says why, so that no 0 stands for a measurement.
inline void ReportMegabytes(benchmark::State& state,
                            std::initializer_list<std::pair<const char*, std::optional<double>>> figures)
{
    for (const auto& [name, bytes] : figures) {
        if (!bytes) {
            state.SetLabel("memory not measured: /proc/self/statm cannot be read (is /proc mounted?)");
            return;
        }
    }
    for (const auto& [name, bytes] : figures)
        state.counters[name] = *bytes / kMegabyte;
}

// The bundle loaded with a fresh user folder, so that no default preset file of the machine changes
// the GUI scale or anything else.
struct LoadedBundle {
    ostrel::test::TempDir data{"bench-appsupport"};
    ostrel::test::ScopedEnv env{"XDG_DATA_HOME", data.Path().c_str()};
    HostBundle bundle;
};

inline EventLoop& LoopOf(void* context)
{
    return *static_cast<EventLoop*>(context);
}

// The host's loop services over an EventLoop.
inline OstrelHostLoop LoopServices(EventLoop* loop)
{
    OstrelHostLoop services{};
    services.context = loop;
    services.watchFd = [](void* context, int32_t fd, void (*callback)(void*), void* data) -> int32_t {
        return LoopOf(context).WatchFd(fd, [callback, data] { callback(data); });
    };
    services.unwatchFd = [](void* context, int32_t id) { LoopOf(context).UnwatchFd(id); };
    services.addTimer = [](void* context, int32_t periodUs, void (*callback)(void*), void* data) -> int32_t {
        return LoopOf(context).AddTimer(periodUs, [callback, data] { callback(data); });
    };
    services.removeTimer = [](void* context, int32_t id) { LoopOf(context).RemoveTimer(id); };
    services.runModal = [](void* context, int32_t (*done)(void*), void* data) {
        LoopOf(context).RunModal([done, data] { return done(data) != 0; });
    };
    return services;
}

// The editor's port on DISPLAY (kept alive by the caller) in WINDOW, 0 for a window of its own,
// with LOOP's services.
inline OstrelEditorPort EditorPort(const char* display, decltype(OstrelEditorPort::window) window,
                                   EventLoop* loop)
{
    OstrelEditorPort port{};
    port.display = display;
    port.window = window;
    port.loop = LoopServices(loop);
    return *OstrelSized(&port);
}

// The shared private X server running and the bundle loaded; otherwise false, with the benchmark
// skipped and the reason given.
inline bool ServerAndBundleReady(benchmark::State& state, LoadedBundle& loaded)
{
    auto& server = ostrel::test::SharedXvfb();
    if (!server.Running()) {
        state.SkipWithError(("Xvfb: " + server.Error()).c_str());
        return false;
    }
    if (loaded.bundle.Load(OSTREL_BENCH_BUNDLE) != HostBundle::LoadResult::kLoaded) {
        state.SkipWithError(loaded.bundle.Error().c_str());
        return false;
    }
    return true;
}

// Hands the instance's view the port (null: detaches it); false on a refused call.
inline bool Attach(const HostBundle& bundle, const HostInstance& instance, const OstrelEditorPort* port)
{
    OstrelEditorAttach attach{};
    attach.process = instance.Process();
    attach.port = port;
    return bundle.Call(kOstrelEditorPort, &attach) == 0;
}

// Asks the instance for its editor's view; false when it makes none.
inline bool MakeView(const HostBundle& bundle, const HostInstance& instance)
{
    OstrelProcessRef view{};
    view.process = instance.Process();
    return bundle.Call(kOstrelEditorView, &view) == 0;
}

// The editor's current size; false when the instance has no editor.
inline bool EditorSize(const HostBundle& bundle, const HostInstance& instance, int* width, int* height)
{
    OstrelEditorRect rect{};
    rect.process = instance.Process();
    if (bundle.Call(kOstrelEditorRect, &rect) != 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return true;
}

// Sets the GUI-scale control to the entry "PERCENT%"; false when it has none.
inline bool SetGuiScale(HostInstance& instance, int percent)
{
    const std::string entry = std::to_string(percent) + "%";
    for (const HostControl& control : instance.Controls()) {
        if (control.display.find("Scale") == std::string::npos)
            continue;
        for (std::size_t i = 0; i < control.entries.size(); ++i) {
            if (control.entries[i] == entry)
                return instance.SetPlain(control.index, double(i));
        }
    }
    return false;
}

} // namespace bench_host
