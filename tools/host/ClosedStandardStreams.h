// Standard input, output and error that the process was started without. Each is held by a stand-in
// from the start, so that no file the run opens takes its number (a summary printed would land in that
// file, and /dev/stdout would lead to it), and a path that leads to one is told from a file.
#pragma once

#include <string>

class ClosedStandardStreams {
public:
    // Puts a stand-in on each of descriptors 0, 1 and 2 that is closed: an anonymous file of its own,
    // which takes what is written to it and which the programs the run starts do not inherit, or, where
    // no such file can be made or put on the stream's number, /dev/null, opened for reading and writing
    // and not inherited either. Only where neither can be is the stream left closed. Called first,
    // before anything is opened.
    static void Hold();

    // Whether descriptor fd (0, 1 or 2) was closed when Hold was called.
    static bool WasClosed(int fd);

    // "standard output" (or "standard input", "standard error") when the path leads to a standard
    // stream that was closed at the start and is held by an anonymous file: through /dev/stdout,
    // /dev/fd/1, /proc/self/fd/1 or any link to one of them. "" for any other path, one that leads
    // nowhere included, and for a stream held by /dev/null, which a path to it leads to as to that
    // device.
    static std::string At(const std::string& path);
};
