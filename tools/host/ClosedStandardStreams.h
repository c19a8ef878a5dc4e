// Standard input, output and error that the process was started without. Each is held by a stand-in
// from the start, so that no file the run opens takes its number (a summary printed would land in that
// file, and /dev/stdout would lead to it), and a path that leads to one is told from a file.
#pragma once

#include <string>

class ClosedStandardStreams {
public:
    // Puts a stand-in on each of descriptors 0, 1 and 2 that is closed: an anonymous file of its own,
    // which takes what is written to it and which the programs the run starts do not inherit. Called
    // first, before anything is opened.
    static void Hold();

    // "standard output" (or "standard input", "standard error") when the path leads to a standard
    // stream that was closed at the start: through /dev/stdout, /dev/fd/1, /proc/self/fd/1 or any link
    // to one of them. "" for any other path, one that leads nowhere included.
    static std::string At(const std::string& path);
};
