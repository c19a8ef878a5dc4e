// The library's side of the host protocol: the loaded group, the live processes and every selector.
#pragma once

#include <cstdint>

class CEffectGroup;

// Made by the plug-in's binding: the bundle's plug-in group (null when none can be made).
CEffectGroup* CreatePlugInGroup();
// Made by the plug-in's binding as well: undoes what the bundle would leave behind when its host ends
// at once (kOstrelHostEnding): programs still awaited, files still unfinished. Safe in a signal
// handler.
void EndBundleWorkAtOnce();

class HostDispatcher {
public:
    // Most processes one loaded bundle serves at once.
    static constexpr int kMaxProcesses = 256;

    // Creates and initialises the group once; kStatusNoGroup when none is made. May throw
    // LibraryError or anything the plug-in throws; the entry points turn that into statuses.
    static int LoadGroup();
    // Deletes every process still alive, then the group.
    static int UnloadGroup();
    // Answers one host call; failures are statuses, the records unchanged unless said otherwise.
    static int Dispatch(std::int32_t selector, void* record);
};
