// The host's threads at once on several instances of the plug-in: rendering, automation of every control,
// state chunks and preset selection, and instances made and destroyed meanwhile. Run under ThreadSanitizer by
// scripts/test-tsan, where any unguarded value shared with the render thread fails it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/rtas/PluginProcess.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/rtas/FourCharCode.h"
#include "platform/rtas/HostStateChunk.h"

namespace {

// Each instance gets a render loop and a query loop that run until a shared flag stops them, and
// an automation and a state thread that end after a fixed number of rounds. One more thread makes
// and destroys instances of its own. The test joins the bounded threads first and only then raises
// the flag, so rendering and queries go on under all of the bounded work. Few results are checked,
// because the threads change the same controls and no exact value can be expected.
constexpr int kBlock = 64;
constexpr int kInstances = 2;
constexpr int kRounds = 20;

std::unique_ptr<PluginProcessRTAS> MakeInstance()
{
    // The constructor below receives only the ID and the factory, so rate and block size have to
    // be handed over before it runs.
    CEffectProcess::Environment environment;
    environment.sampleRate = 48000;
    environment.maxBlock = kBlock;
    CEffectProcess::SetNextEnvironment(environment);
    auto process = std::make_unique<PluginProcessRTAS>(
        MakeFourCC("VMQ7"), []() -> PluginRTAS* { return CreatePluginInstance(); });
    process->PublishHostControls();
    return process;
}

void RenderThread(PluginProcessRTAS& process, const std::atomic<bool>& stop)
{
    // The channels lie back to back: with 64 frames the third input, the side-chain, starts at
    // sample 128.
    std::vector<float> in(3 * kBlock, 0.1f), out(2 * kBlock);
    float* inputs[3] = {in.data(), in.data() + kBlock, in.data() + 2 * kBlock};
    float* outputs[2] = {out.data(), out.data() + kBlock};
    while (!stop.load()) {
        process.RenderAudio(inputs, outputs, kBlock);
    }
}

void AutomationThread(PluginProcessRTAS& process, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    PluginRTAS& plug = *process.GetPlugIn();
    for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < plug.NParams(); ++i) {
            const IParam* param = plug.GetParam(i);
            // A draw of 0.25 in a range of -24 to 24 gives -12, so no value leaves the parameter's
            // range.
            const double plain = param->Min() + unit(random) * (param->Max() - param->Min());
            const int control = i + PluginRTAS::kFirstParamControl;
            process.HostSetControlValue(control, process.EncodeContinuousValue(control, plain));
        }
        process.HostSetControlValue(PluginProcess::kMasterBypassIndex, round % 2);
    }
}

void StateThread(PluginProcessRTAS& process)
{
    const FourCC id = MakeFourCC("VMQ7");
    int presets = 0;
    process.PresetCount(&presets);
    for (int round = 0; round < kRounds; ++round) {
        int size = 0;
        // A failing ASSERT returns from this function only; the thread ends and the test can still
        // join it.
        ASSERT_EQ(process.StateChunkSize(id, &size), kStatusOK);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(size) + 256);
        HostStateChunk chunk(bytes.data(), int(bytes.size()));
        ASSERT_EQ(process.WriteStateChunk(id, &chunk), kStatusOK);
        // The comparison below takes no ID of its own, unlike the write and read calls.
        chunk.SetChunkId(id);
        // Without presets the divisor is 1, which avoids a division by zero. With three presets
        // the rounds select 0, 1, 2, 0 and so on, which changes the state between writing the
        // chunk and reading it back.
        process.SelectPreset(round % (presets > 0 ? presets : 1));
        int latency = 0;
        process.HostLatency(&latency);
        bool equal = false;
        // The answer is not checked: automation moves controls meanwhile, so either is possible.
        process.CompareStateChunk(&chunk, &equal);
        EXPECT_EQ(process.ReadStateChunk(id, &chunk), kStatusOK);
        process.HostLatency(&latency);
        EXPECT_GE(latency, 0);
    }
}

// What a host asks without changing anything, as often as it likes, from yet another thread.
void QueryThread(PluginProcessRTAS& process, const std::atomic<bool>& stop)
{
    // One past the last parameter's control, as parameter i has control i + kFirstParamControl.
    int controls = process.GetPlugIn()->NParams() + PluginRTAS::kFirstParamControl;
    while (!stop.load()) {
        int latency = 0;
        process.HostLatency(&latency);
        EXPECT_GE(latency, 0);
        for (int control = 1; control < controls; ++control) {
            std::int32_t value = 0;
            process.ReadControlValue(control, &value);
        }
        std::string name;
        process.PresetName(0, &name);
    }
}

} // namespace

TEST(HostThreads, RenderAutomationStateAndInstancesAtOnce)
{
    // Declared before the threads and filled before the first one starts, so the references they
    // hold stay valid until the joins.
    std::vector<std::unique_ptr<PluginProcessRTAS>> instances;
    for (int k = 0; k < kInstances; ++k) {
        instances.push_back(MakeInstance());
        instances.back()->HostChangesSideChain(true);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> renderers, hosts;
    for (int k = 0; k < kInstances; ++k) {
        PluginProcessRTAS& process = *instances[std::size_t(k)];
        renderers.emplace_back(RenderThread, std::ref(process), std::cref(stop));
        renderers.emplace_back(QueryThread, std::ref(process), std::cref(stop));
        hosts.emplace_back(AutomationThread, std::ref(process), unsigned(k + 1));
        hosts.emplace_back(StateThread, std::ref(process));
    }
    hosts.emplace_back([] {
        for (int round = 0; round < 2; ++round) {
            // The returned pointer is dropped at once, so each round both builds and destroys an
            // instance.
            MakeInstance();
        }
    });
    for (std::thread& t : hosts) {
        t.join();
    }
    stop.store(true);
    for (std::thread& t : renderers) {
        t.join();
    }
}
