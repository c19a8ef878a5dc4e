// One MPEG audio frame as its four header bytes describe it: its layer, rate, size and samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct MpegFrame {
    std::uint32_t header = 0;
    int layer = 0;          // 1, 2 or 3
    bool mpeg1 = false;     // MPEG-1; MPEG-2 and 2.5 share the other tables
    int rate = 0;           // in Hz
    int kbps = 0;           // the bitrate, in kbit/s
    std::int64_t bytes = 0; // of the whole frame, its header and padding included
    int samples = 0;        // per channel
    bool mono = false;

    // Whether the frame whose header is other belongs to the same stream: the same version, layer and
    // rate, and one channel or two alike (stereo, joint stereo and dual channels are two), as the decoder
    // takes it; it takes a frame that differs in any of them for a new format and ends the stream there.
    bool SameStream(std::uint32_t other) const;
};

// Whether the four bytes h, big-endian, begin an MPEG audio frame: a sync, and no reserved version,
// layer, bitrate index or rate. A header of free format (bitrate index 0) is one.
bool IsMpegHeader(std::uint32_t h);

// The frame whose header is h; none for bytes that are no header and for a header of free format, whose
// size only the position of the frame after it tells, unless freeBytes gives it: the bytes of its
// stream's frames without padding, where the decoder found the first frame's next, to which a frame's
// padding adds a byte (MpegFreeFormatBytes).
std::optional<MpegFrame> MpegFrameOf(std::uint32_t h, std::int64_t freeBytes = 0);

// The bytes without padding of the frames of free format of the stream whose first frame, of header h,
// stands at bytes[0]: as the decoder finds them, up to the first header of the same stream and bitrate
// index that follows within the most bytes a frame has; none where none does.
std::optional<std::int64_t> MpegFreeFormatBytes(std::uint32_t h, const unsigned char* bytes,
                                                std::size_t count);

// The stream the frame belongs to, as a user names it: "MPEG-1 layer III at 44100 Hz, 1 channel".
std::string MpegStreamName(const MpegFrame& frame);
