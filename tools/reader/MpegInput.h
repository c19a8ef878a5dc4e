// The file as libmpg123 reads it, from a stream's frame on, through reader callbacks of the host's own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

#include "tools/reader/ByteOffset.h"

// The file from the stream's first frame to its end, as the decoder reads it: a view of the file, whose
// places count from that frame. Read a window at a time, as the decoder asks for a header's or a frame's
// bytes at once.
struct MpegInput {
    int fd = -1;
    FileOffset start, end;
    ViewOffset at; // the decoder's place
    std::vector<unsigned char> window;
    ViewOffset windowAt;

    FileOffset InTheFile(ViewOffset place) const { return start + place.Bytes(); }
    ViewOffset End() const { return ViewOffset(end - start); }

    // The callbacks libmpg123 reads through, handle being the input: as read(2), the bytes given (fewer
    // only at the view's end, 0 there, where the file ends sooner too); as lseek(2), the place moved to,
    // or -1 for one before the first byte, where the place stays as it was.
    static ssize_t Read(void* handle, void* into, std::size_t bytes);
    static off_t Seek(void* handle, off_t offset, int whence);
};
