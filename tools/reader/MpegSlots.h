// The places in time of an MPEG stream's frames, as its walk found them, for the frames a decoder gives.
#pragma once

#include <cstdint>
#include <optional>

#include "tools/reader/ByteOffset.h"
#include "tools/reader/MpegFileWindow.h"
#include "tools/reader/MpegStart.h"

// The slots of the first stream of start's walk of the file at fd: each of its frames has one, in the
// order they stand, and so has each frame lost in damage between them. Frames are asked for in the
// order a decoder gives them.
class MpegSlots {
public:
    MpegSlots(int fd, FileOffset end, const MpegStart& start);

    // A frame of the stream in its slot, and where it ends.
    struct Place {
        std::uint64_t slot = 0;
        FileOffset end;
    };
    // The place of the frame at at, which a decoder decoded; none where the walk holds no frame of the
    // stream there (one a decoder finds among damaged bytes, or of another stream).
    std::optional<Place> PlaceOf(FileOffset at);
    // Whether slot is that of a frame lost in damage, which no frame of the file fills.
    bool Lost(std::uint64_t slot) const;
    // Goes back to before the first frame.
    void Rewind() { mNext.reset(); }

private:
    // The frames of a run, each where the one before it ends: from at, in slot slot, up to end.
    struct Run {
        FileOffset at;
        std::uint64_t slot = 0;
        FileOffset end;
    };
    // The run that holds the byte at; none where at is before the first.
    std::optional<Run> RunAt(FileOffset at) const;

    const MpegStart& mStart;
    MpegFileWindow mFile;
    std::optional<FileOffset> mNext; // where the frame after the last asked for starts, in its run
    FileOffset mRunEnd;
    std::uint64_t mSlot = 0; // of the last asked for
};
