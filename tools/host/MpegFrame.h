// One MPEG audio frame as its four header bytes describe it: its layer, rate, size and samples.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

struct MpegFrame {
    std::uint32_t header = 0;
    int layer = 0;      // 1, 2 or 3
    bool mpeg1 = false; // MPEG-1; MPEG-2 and 2.5 share the other tables
    int rate = 0;       // in Hz
    off_t bytes = 0;    // of the whole frame, its header and padding included
    int samples = 0;    // per channel
    bool mono = false;
    bool crc = false; // a CRC follows the header

    // Whether the frame whose header is other belongs to the same stream: the same version, layer and
    // rate.
    bool SameStream(std::uint32_t other) const;
};

// Whether the four bytes h, big-endian, begin an MPEG audio frame: a sync, and no reserved version,
// layer, bitrate index or rate. A header of free format (bitrate index 0) is one.
bool IsMpegHeader(std::uint32_t h);

// The frame whose header is h; none for bytes that are no header and for a header of free format, whose
// size only the position of the frame after it tells.
std::optional<MpegFrame> MpegFrameOf(std::uint32_t h);
