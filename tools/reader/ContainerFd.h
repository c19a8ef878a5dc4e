// The descriptor of a container that may stand behind ID3v2 tags in its file, read at offsets from the
// container's own start.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/reader/HeaderNumbers.h"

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

    // The most of a container's last bytes looked through for what follows samples whose size does not
    // say where they end: room for a tag's pictures in a chunk after the data, and for the largest VOC
    // block that a 3-byte size gives.
    static constexpr off_t kTailBytes = 16 * 1024 * 1024;
    struct Tail {
        off_t first = 0; // the container's offset of bytes[0]
        std::vector<unsigned char> bytes;
    };
    // The container's bytes from offset from to length, only the last kTailBytes of them where there are
    // more; none where they cannot all be read.
    std::optional<Tail> TailFrom(off_t from, off_t length) const
    {
        Tail tail{std::max(from, length - kTailBytes), {}};
        tail.bytes.resize(std::size_t(std::max<off_t>(length - tail.first, 0)));
        if (Read(tail.bytes.data(), tail.bytes.size(), tail.first) != ssize_t(tail.bytes.size())) {
            return std::nullopt;
        }
        return tail;
    }
};
