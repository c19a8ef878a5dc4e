// How many frames of an MPEG stream were lost between two of its frames, where the bytes between them are
// what is left of damaged frames.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tools/reader/MpegFrame.h"

// The frames of stream's kind (its version, layer, rate and channels, as its frame stream gives them) lost
// after a frame of it, where bytes are that frame's, of lastBytes as its header says, and those after it
// up to the next frame of the stream: frames whose headers are broken but for their bitrate and padding,
// each where the one before it ends, the last ending with the bytes; or, in a stream of one bitrate
// (constantBitrate: every frame before the last one is of stream's bitrate), as many frames of that
// bitrate, padded or not, as fill the bytes exactly, less the last one (a run of frames made zeros is
// such, and so is a frame whose header's broken bitrate gave it another length). None where neither tells:
// bytes of another kind after the frame (zeros or junk put between frames), whose length no frame's gives,
// and frames of free format.
std::optional<std::uint64_t> LostMpegFrames(const MpegFrame& stream, bool constantBitrate,
                                            std::int64_t lastBytes, std::span<const unsigned char> bytes);
