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

#include "tools/reader/ByteOffset.h"
#include "tools/reader/HeaderNumbers.h"

// Reads at offsets from the container's start, so that the reader finds in a container behind tags what
// it finds in the same container alone. Reads with pread, so the file's position stays as it is. The one
// place that knows where the container starts: its offsets become the file's, or the view's, here alone.
struct ContainerFd {
    int fd = -1;
    FileOffset start; // where the container starts in the file

    // The place in the file of the container's byte at, and the container's place of the file's.
    FileOffset InFile(ContainerOffset at) const { return start + at.Bytes(); }
    ContainerOffset InContainer(FileOffset at) const { return ContainerOffset(at - start); }
    // The place in the view of the container's byte at, where the view shows the container from its
    // first byte on (every view but the one that joins a VOC file's samples, whose header it shows so).
    static ViewOffset InView(ContainerOffset at) { return ViewOffset(at.Bytes()); }

    // As pread: the bytes read at the container's offset at, fewer where the file ends, -1 on an error.
    ssize_t Read(void* into, std::size_t bytes, ContainerOffset at) const
    {
        return ::pread(fd, into, bytes, off_t(InFile(at).Bytes()));
    }
    // The number of bytes bytes at the container's offset at; none where the file ends sooner.
    std::optional<std::uint64_t> NumberAt(ContainerOffset at, int bytes, bool bigEndian, int bits = 8) const
    {
        return ReadNumberAt(fd, off_t(InFile(at).Bytes()), bytes, bigEndian, bits);
    }

    // The most of a container's last bytes looked through for what follows samples whose size does not
    // say where they end: room for a tag's pictures in a chunk after the data, and for the largest VOC
    // block that a 3-byte size gives.
    static constexpr std::int64_t kTailBytes = 16 * 1024 * 1024;
    struct Tail {
        ContainerOffset first; // where bytes[0] stands
        std::vector<unsigned char> bytes;
    };
    // The container's bytes from from to its end, only the last kTailBytes of them where there are more;
    // none where they cannot all be read.
    std::optional<Tail> TailFrom(ContainerOffset from, ContainerOffset end) const
    {
        Tail tail{std::max(from, end - kTailBytes), {}};
        tail.bytes.resize(std::size_t(std::max<std::int64_t>(end - tail.first, 0)));
        if (Read(tail.bytes.data(), tail.bytes.size(), tail.first) != ssize_t(tail.bytes.size())) {
            return std::nullopt;
        }
        return tail;
    }
};
