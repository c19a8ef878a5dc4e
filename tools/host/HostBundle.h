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

    // The library a bundle argument names: a name without a slash is the file of that name in the
    // current folder (./NAME, never one the system's library path finds), a folder is taken as the
    // bundle folder and gives the library at inside it (Contents/<arch>/Ostrel.so, where the default
    // bundle has it), anything else is the library itself. "" with *error set when that library is
    // missing, unreadable or anything but a regular file (a FIFO, which loading would wait on, or a
    // device, directly or through a link), or for a folder that holds no such library.
    static std::string LibraryPath(const std::string& given, const std::string& inside, std::string* error);

    // Loads the library and its group; false with a message in Error() when either fails.
    bool Load(const std::string& libraryPath);
    const std::string& Error() const { return mError; }

    // One host call; a negative status when the bundle is not loaded.
    int Call(int selector, void* record) const;

    // Tells the bundle loaded now, if any, that the process ends at once (kOstrelHostEnding): it
    // kills the programs it waits for and removes its unfinished files. Safe in a signal handler.
    static void EndAtOnce();

private:
    void* mLibrary = nullptr;
    OstrelDispatcherProc mDispatcher = nullptr;
    int (*mClose)() = nullptr;
    std::string mError;
};
