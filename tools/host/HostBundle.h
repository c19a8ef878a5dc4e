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
    // missing, unreadable (with the system's reason: a folder on its path the user may not pass) or
    // anything but a regular file (a FIFO, which loading would wait on, or a device, directly or
    // through a link), for a folder that holds no such library, or for an ELF library that ends
    // before the segments its headers load (ElfExtent), which the loader would map past the file's
    // end; bytes that are no ELF file at all are left to the loader.
    static std::string LibraryPath(const std::string& given, const std::string& inside, std::string* error);
    // The bundle folder a run loads when none is given: the one at the relative path fromProgram from
    // the folder of the program's own file (ProgramLocation), where the build and the install put it,
    // with every link resolved. "" with *error set, saying what was looked for, when the program's
    // file is unknown ("") or nothing is there, or with the system's reason when a folder on the way
    // cannot be passed.
    static std::string DefaultBundle(const std::string& program, const std::string& fromProgram,
                                     std::string* error);

    enum class LoadResult {
        kLoaded,
        kFailed,        // the library did not load, lacks an entry point or made no group
        kOtherProtocol, // the bundle reports another host protocol than this build's, or none
    };
    // Loads the library and, when its descriptor reports this build's protocol (read before anything
    // in it is called), its group. On failure a message in Error(), and Call answers a failure.
    LoadResult Load(const std::string& libraryPath);
    const std::string& Error() const { return mError; }

    // One host call with the record's size set to this build's layout; a negative status when the
    // bundle is not loaded.
    template <typename Record> int Call(int selector, Record* record) const
    {
        return mDispatcher ? mDispatcher(selector, OstrelSized(record)) : -7401;
    }

    // Tells the bundle loaded now, if any, that the process ends at once (kOstrelHostEnding): it
    // kills the programs it waits for and removes its unfinished files. Safe in a signal handler.
    static void EndAtOnce();

private:
    // The protocol's refusal, or none (kLoaded) when the bundle speaks this build's.
    LoadResult CheckProtocol(const std::string& libraryPath);

    void* mLibrary = nullptr;
    OstrelDispatcherProc mDispatcher = nullptr;
    int (*mClose)() = nullptr;
    std::string mError;
};
