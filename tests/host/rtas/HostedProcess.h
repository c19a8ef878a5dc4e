// A process object around a TestStripPlugin, set up as the library sets up a host's instance, with a
// log of everything that reaches the host.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "host/rtas/PluginGroup.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "tests/host/rtas/TestStripPlugin.h"

// Builds a plug-in process with no real host and records the callbacks it makes: control touches,
// control values and messages. The constructor turns a HostSetup into an environment, sets that
// for the next process, then creates the process around a TestStripPlugin. The callbacks get the
// log's address back as their context, so a HostedProcess must stay where it was built.
struct HostLog {
    std::vector<std::pair<int, int>> touches; // control index, 1 touch / 0 release
    std::vector<std::pair<int, int>> values;  // control index, encoded value
    std::vector<std::vector<unsigned char>> messages;
};

// What the host tells the library about the instance.
struct HostSetup {
    int mainInputs = 2;
    int outputs = 2;
    int maxBlock = 64;
    int sampleRate = 48000;
    std::uint16_t engineVersion = 0x0801;
};

struct HostedProcess {
    using Setup = HostSetup;

    explicit HostedProcess(const Setup& setup = Setup())
    {
        CEffectProcess::Environment environment;
        environment.mainInputs = setup.mainInputs;
        environment.outputs = setup.outputs;
        environment.maxBlock = setup.maxBlock;
        environment.sampleRate = setup.sampleRate;
        environment.engineVersion = setup.engineVersion;
        environment.callbacks.context = &log;
        environment.callbacks.controlTouched = [](void* context, int32_t index, int32_t touched) {
            static_cast<HostLog*>(context)->touches.emplace_back(index, touched);
        };
        environment.callbacks.controlValueSent = [](void* context, int32_t index, int32_t value) {
            static_cast<HostLog*>(context)->values.emplace_back(index, value);
        };
        environment.callbacks.message = [](void* context, const void* bytes, int32_t length) {
            const auto* begin = static_cast<const unsigned char*>(bytes);
            // Copies the bytes, so a logged message does not depend on the sender's buffer.
            static_cast<HostLog*>(context)->messages.emplace_back(begin, begin + length);
        };
        // Must come before the process is made, whose constructor is not handed the environment.
        CEffectProcess::SetNextEnvironment(environment);
        process = std::make_unique<PluginProcessRTAS>(PluginGroup::kPluginCode,
                                                      []() -> PluginRTAS* { return new TestStripPlugin; });
        process->PublishHostControls();
        // The unchecked cast holds because the creator above returns a TestStripPlugin.
        plugin = static_cast<TestStripPlugin*>(process->GetPlugIn());
    }

    static int Control(int param) { return param + PluginRTAS::kFirstParamControl; }

    // Declared before process and so destroyed after it: a callback made during the process's
    // destruction still finds the log.
    HostLog log;
    std::unique_ptr<PluginProcessRTAS> process;
    TestStripPlugin* plugin = nullptr;
};
