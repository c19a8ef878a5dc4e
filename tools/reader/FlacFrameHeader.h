// FLAC frame headers: what one says of its frame, and where the frames of a stream start among a file's
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/reader/ByteOffset.h"

// What the stream's STREAMINFO block says that each frame header must agree with.
struct FlacStreamShape {
    int channels = 0;
    int bits = 0; // per sample
    std::uint32_t minBlocksize = 0;
    std::uint32_t maxBlocksize = 0;
};

struct FlacFrameHeader {
    std::uint64_t first = 0;  // the frame's first sample (per channel) in the stream
    std::uint32_t frames = 0; // the samples per channel it holds: its block size
};

// The most bytes a frame header takes: sync and fields, the longest coded number, a block size and a
// rate of 16 bits each, and the CRC-8.
constexpr std::size_t kFlacHeaderMaxBytes = 16;

// The frame header that the size bytes at bytes begin, of a frame of the stream shape describes: a sync,
// no reserved value in its fields, a number in its coded form, a CRC-8 that matches, and the stream's
// channels and bits (where it gives them). None where the bytes are no such header or end before it does.
// A frame of fixed block size numbers its frames, which count in the stream's block size; a frame of
// variable block size, or of a stream whose block sizes differ, numbers its first sample.
std::optional<FlacFrameHeader> FlacFrameHeaderIn(const unsigned char* bytes, std::size_t size,
                                                 const FlacStreamShape& shape);

// A frame header found in a file, and its place.
struct FoundFlacFrame {
    FileOffset at;
    FlacFrameHeader header;
};

// The first and the last frame header of the stream that start in the file at fd from from up to before
// to, whose first sample is at least earliest; the bytes of a header are read up to end, the file's
// end. Neither where none starts there or the file cannot be read. Reads with pread, so the file's
// position stays as it is.
struct FlacFramesFound {
    std::optional<FoundFlacFrame> first;
    std::optional<FoundFlacFrame> last;
};
FlacFramesFound FlacFramesBetween(int fd, FileOffset from, FileOffset to, FileOffset end,
                                  const FlacStreamShape& shape, std::uint64_t earliest);
