// The factory the host binding creates every plug-in object with, one construction at a time.
#include <mutex>

#include "host/rtas/PluginProcess.h"
#include "plugin/Ostrel.h"

namespace {

// Created on first use, exactly once even when two threads arrive together.
std::recursive_mutex& ConstructionLock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

PluginRTAS* CreatePluginInstance()
{
    // Constructions share the random generator's seeding and the resampler caches; serialising them
    // keeps each constructor's sequence intact.
    std::lock_guard<std::recursive_mutex> lock(ConstructionLock());
    return new Ostrel();
}
