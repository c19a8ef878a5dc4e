// A plug-in base for the value-path tests: four parameters of three kinds, and a handler that
// notes whether another thread could have taken the plug-in lock while it ran.
#pragma once

#include <atomic>
#include <thread>

#include "tests/core/RecordingPlugin.h"

// Parameter 0: enumeration 0–2; 1: double 0–10 step 0.5; 2 and 3: integers 0–4.
class ValuePlugin : public RecordingPlugin {
public:
    ValuePlugin() : RecordingPlugin(4)
    {
        GetParam(0)->DefineEnum("Mode", 0, 3);
        GetParam(1)->DefineDouble("Gain", 0.0, 0.0, 10.0, 0.5, "dB");
        GetParam(2)->DefineInt("A", 0, 0, 4);
        GetParam(3)->DefineInt("B", 0, 0, 4);
    }
    ~ValuePlugin() override { StopGraphicsThread(); }
    void ParamChanged(int index) override
    {
        std::atomic<bool> free{false};
        std::thread([&] {
            free = PluginLock().TryLock();
            if (free)
                PluginLock().Unlock();
        }).join();
        mLockFreeDuringHandler = mLockFreeDuringHandler || free;
        RecordingPlugin::ParamChanged(index);
    }
    bool mLockFreeDuringHandler = false;
};
