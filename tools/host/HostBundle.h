// A loaded plug-in bundle: its entry points found by name, the group loaded and closed with it.
#pragma once

#include <string>

#include "platform/bundle/HostProtocol.h"

class HostBundle {
public:
    HostBundle() = default;
    ~HostBundle();
    HostBundle(const HostBundle&) = delete;
    HostBundle& operator=(const HostBundle&) = delete;

    // Loads the library and its group; false with a message in Error() when either fails.
    bool Load(const std::string& libraryPath);
    const std::string& Error() const { return mError; }

    // One host call; a negative status when the bundle is not loaded.
    int Call(int selector, void* record) const;

private:
    void* mLibrary = nullptr;
    OstrelDispatcherProc mDispatcher = nullptr;
    int (*mClose)() = nullptr;
    std::string mError;
};
