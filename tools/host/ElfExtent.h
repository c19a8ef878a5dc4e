// How long a library's file is against how long its own ELF headers say it must be.
#pragma once

#include <cstdint>

struct ElfExtent {
    std::uint64_t length = 0; // the file's length in bytes
    // The bytes the loader reads or maps from the file: its ELF header, its program headers and every
    // segment it loads (PT_LOAD: its offset and its size in the file), at least; 0 where that is not
    // known (see Of).
    std::uint64_t needed = 0;

    // Whether the file ends before the bytes the loader maps from it, which it would touch past the
    // file's end (SIGBUS): an interrupted copy or install, or a full disk.
    bool CutShort() const { return length < needed; }

    // Reads the headers of the file open at fd with pread, leaving its offset as it was. A file too
    // short to hold its ELF header, or its program headers, needs at least their end. needed is 0
    // where the bytes are no start of an ELF file of this machine's class and byte order (an empty
    // file among them: the loader's own message says what they are), where its program headers are
    // of a form the loader does not take (another entry size, or their count kept elsewhere), or
    // where the file cannot be read.
    static ElfExtent Of(int fd);
};
