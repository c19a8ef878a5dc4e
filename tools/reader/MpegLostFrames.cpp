// The frames lost in damaged bytes between two frames of an MPEG stream, told by their lengths.
#include "tools/reader/MpegLostFrames.h"

#include <cmath>

#include "tools/reader/HeaderNumbers.h"

namespace {

// The header bits that a frame's length depends on besides those that make its stream: the bitrate
// index and the padding bit.
constexpr std::uint32_t kLengthBits = 0x0000F200;
constexpr std::uint32_t kPaddingBit = 0x00000200;

// Frames whose headers are broken but for kLengthBits, each where the one before it ends, from the byte
// from on: how many end exactly with the bytes; none where a header's bits give no length or the last runs
// past them.
std::optional<std::uint64_t> BrokenHeaders(const MpegFrame& stream, std::size_t from,
                                           std::span<const unsigned char> bytes)
{
    std::uint64_t frames = 0;
    for (std::size_t at = from; at + 4 <= bytes.size();) {
        const auto found = std::uint32_t(ReadNumber(bytes.data() + at, 4, true));
        const std::optional<MpegFrame> frame =
            MpegFrameOf((stream.header & ~kLengthBits) | (found & kLengthBits));
        if (!frame) {
            return std::nullopt;
        }
        at += std::size_t(frame->bytes);
        ++frames;
        if (at == bytes.size()) {
            return frames;
        }
    }
    return std::nullopt;
}

// As many frames of the stream's bitrate, each padded or not, as fill the bytes exactly: the count nearest
// the bytes over a frame's mean length, where its frames without padding and with it bound them.
std::optional<std::uint64_t> FramesOfOneBitrate(const MpegFrame& stream, std::span<const unsigned char> bytes)
{
    const std::optional<MpegFrame> plain = MpegFrameOf(stream.header & ~kPaddingBit);
    const std::optional<MpegFrame> padded = MpegFrameOf(stream.header | kPaddingBit);
    if (!plain || !padded) {
        return std::nullopt;
    }
    const double mean = stream.samples / 8.0 * stream.kbps * 1000.0 / stream.rate;
    const auto size = std::int64_t(bytes.size());
    const auto nearest = std::int64_t(std::llround(double(size) / mean));
    for (const std::int64_t frames : {nearest, nearest - 1, nearest + 1}) {
        if (frames >= 1 && frames * plain->bytes <= size && size <= frames * padded->bytes) {
            return std::uint64_t(frames);
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> LostMpegFrames(const MpegFrame& stream, bool constantBitrate,
                                            std::int64_t lastBytes, std::span<const unsigned char> bytes)
{
    if (stream.kbps <= 0 || lastBytes <= 0) {
        return std::nullopt; // of free format, whose frames' bitrate says nothing of their bytes
    }
    if (const std::optional<std::uint64_t> frames = BrokenHeaders(stream, std::size_t(lastBytes), bytes)) {
        return frames;
    }
    const std::optional<std::uint64_t> frames =
        constantBitrate ? FramesOfOneBitrate(stream, bytes) : std::nullopt;
    return frames ? std::optional<std::uint64_t>(*frames - 1) : std::nullopt;
}
