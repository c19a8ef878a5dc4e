// The descriptor of a container that may stand behind ID3v2 tags in its file, read at offsets from the
// container's own start.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/host/HeaderNumbers.h"

// Reads at offsets from the container's start, so that the reader finds in a container behind tags what
// it finds in the same container alone. Reads with pread, so the file's position stays as it is.
struct ContainerFd {
    int fd = -1;
    off_t start = 0; // where the container starts in the file

    // As pread: the bytes read at the container's offset at, fewer where the file ends, -1 on an error.
    ssize_t Read(void* into, std::size_t bytes, off_t at) const
    {
        return ::pread(fd, into, bytes, start + at);
    }
    // The number of bytes bytes at the container's offset at; none where the file ends sooner.
    std::optional<std::uint64_t> NumberAt(off_t at, int bytes, bool bigEndian, int bits = 8) const
    {
        return ReadNumberAt(fd, start + at, bytes, bigEndian, bits);
    }
};
