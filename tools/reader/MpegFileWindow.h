// A file's bytes, read a window at a time, for walks over MPEG frames.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/reader/ByteOffset.h"
#include "tools/reader/MpegFrame.h"

// The bytes of the file at fd up to end, read a window at a time, so that a search or a walk over a
// stream's frames reads the file in large pieces. Reads with pread, so the file's position stays as it is.
class MpegFileWindow {
public:
    // freeBytes sizes the frames of free format, as MpegFrameOf takes it; 0 where they have none.
    MpegFileWindow(int fd, FileOffset end, std::int64_t freeBytes = 0)
        : mFd(fd), mEnd(end), mFreeBytes(freeBytes)
    {
    }

    int Fd() const { return mFd; }
    FileOffset End() const { return mEnd; }

    // The 4 bytes at at, big-endian; none where the file ends sooner or cannot be read.
    std::optional<std::uint32_t> HeaderAt(FileOffset at);
    // The frame whose header stands at at; none where there is none of a known size.
    std::optional<MpegFrame> FrameAt(FileOffset at);
    // The bytes from from up to to, as many as the file holds.
    std::vector<unsigned char> Bytes(FileOffset from, FileOffset to) const;

private:
    int mFd;
    FileOffset mEnd;
    std::int64_t mFreeBytes;
    FileOffset mStart; // of the bytes read
    std::vector<unsigned char> mBytes;
};
