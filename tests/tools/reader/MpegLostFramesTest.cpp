// The frames lost among the bytes between two frames of an MPEG stream, counted by the frames' lengths.
#include "tools/reader/MpegLostFrames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Frame headers, and the bytes of their frames by the standard's formula (slots of bitrate x samples /
// 8 / rate, whole, and one more slot where padded): MPEG-1 layer III at 44100 Hz of one channel at 64
// kbit/s (144 x 64000 / 44100 = 208.98: 208 bytes, 209 padded) and at 128 (417.96: 417, 418); at 48000
// Hz and 32 kbit/s (96, exactly); layer I at 48000 Hz and 128 kbit/s (32 slots of 4 bytes: 128, 132
// padded); and one of free format.
constexpr std::uint32_t k64 = 0xFFFB50C0, k64Padded = 0xFFFB52C0, k128 = 0xFFFB90C0, k48 = 0xFFFB14C0,
                        kLayer1 = 0xFFFF44C0, kFree = 0xFFFB00C0;

// The bytes of a frame whose header is header but for its first byte, the sync's, broken, filled up
// with bytes of the given value to bytes bytes.
std::string Broken(std::uint32_t header, std::size_t bytes, char fill = '\x55')
{
    std::string frame(bytes, fill);
    frame[0] = '\x00';
    frame[1] = char(header >> 16);
    frame[2] = char(header >> 8);
    frame[3] = char(header);
    return frame;
}

// The frames lost after a frame of the stream (its header, then zeros to its length, or to lastBytes where
// given) that bytes follow.
std::optional<std::uint64_t> Lost(std::uint32_t stream, bool constantBitrate, const std::string& bytes,
                                  std::uint32_t lastHeader = 0, std::size_t lastBytes = 0)
{
    const std::optional<MpegFrame> frame = MpegFrameOf(stream, stream == kFree ? 300 : 0);
    const std::optional<MpegFrame> last =
        MpegFrameOf(lastHeader ? lastHeader : stream, stream == kFree ? 300 : 0);
    if (!frame || !last) {
        ADD_FAILURE() << "no frame of header " << std::hex << stream;
        return std::nullopt;
    }
    std::string lastFrame = Broken(last->header, lastBytes ? lastBytes : std::size_t(last->bytes), '\0');
    lastFrame[0] = '\xFF';
    const std::string all = lastFrame + bytes;
    const std::vector<unsigned char> span(all.begin(), all.end());
    return LostMpegFrames(*frame, constantBitrate, last->bytes, span);
}

// After a frame, frames whose sync alone is broken are told by their own bitrate and padding, each where
// the one before ends, at any bitrate; bytes that a stream of one bitrate fills with frames of that
// bitrate, padded or not (zeros where frames were, or a frame whose header's bitrate was broken and whose
// length it took for another), are that many frames. Bytes of no frame's length are none: zeros or other
// bytes put between frames, a broken header whose length runs past the bytes or stops short of them, and
// bytes a frame's length off in a stream of one bitrate; a stream of many bitrates tells none by length
// alone, nor does one of free format.
TEST(MpegLostFrames, AreToldByTheFramesLengths)
{
    const std::string zeros209(209, '\0');
    const struct {
        const char* name;
        std::uint32_t stream;
        bool constantBitrate;
        std::string bytes;
        std::optional<std::uint64_t> lost;
    } cases[] = {
        {"a broken sync", k64, true, Broken(k64, 208), 1},
        {"a broken sync, padded", k64, true, Broken(k64Padded, 209), 1},
        {"two broken syncs", k64, true, Broken(k64, 208) + Broken(k64Padded, 209), 2},
        {"a broken sync of another bitrate", k64, false, Broken(k128, 417), 1},
        {"a broken sync of another bitrate, then one of the stream's", k128, false,
         Broken(k64Padded, 209) + Broken(k128, 417), 2},
        {"a broken sync before zeros", k64, false, Broken(k64, 208) + std::string(100, '\0'), std::nullopt},
        {"a broken sync, the bytes cut short", k64, false, Broken(k64, 208).substr(0, 200), std::nullopt},
        {"a broken sync at 48000 Hz", k48, true, Broken(k48, 96), 1},
        {"a broken sync of layer I, padded", kLayer1, true, Broken(kLayer1 | 0x200, 132), 1},
        {"zeros of a frame", k64, true, std::string(208, '\0'), 1},
        {"zeros of three frames, two padded", k64, true, std::string(626, '\0'), 3},
        {"zeros of three frames, none padded", k64, true, std::string(624, '\0'), 3},
        // 150 frames of 208 bytes with the one before, which their mean length of 208.98 counts as 149.3.
        {"zeros of 149 frames, none padded", k64, true, std::string(149 * 208, '\0'), 149},
        {"zeros a byte short of three frames", k64, true, std::string(623, '\0'), std::nullopt},
        {"zeros that with the frame before are as long as 4 padded frames", k64, true, std::string(628, '\0'),
         3},
        {"zeros that with the frame before are a byte past 4 padded frames", k64, true,
         std::string(629, '\0'), std::nullopt},
        {"zeros of two frames at 48000 Hz", k48, true, std::string(192, '\0'), 2},
        {"zeros of 1023 bytes", k48, true, std::string(1023, '\0'), std::nullopt},
        {"zeros of two frames of layer I", kLayer1, true, std::string(256, '\0'), 2},
        {"zeros of a frame of many bitrates", k64, false, zeros209, std::nullopt},
        {"zeros of a frame of free format", kFree, true, std::string(300, '\0'), std::nullopt},
        {"a broken sync of free format", kFree, true, Broken(kFree, 300), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lost(c.stream, c.constantBitrate, c.bytes), c.lost) << c.name;
    }
    // A frame of 209 bytes whose header's bitrate was broken to 128 kbit/s (417 bytes), which ran over the
    // next frame, of 208: the bytes to the frame after those hold 2 frames of the stream, of which 1 was
    // lost. Where the bitrate is not the stream's one, nothing tells it.
    EXPECT_EQ(Lost(k64, true, std::string(208, '\x55'), k128 | 0x200, 209), 1u);
    EXPECT_EQ(Lost(k64, false, std::string(208, '\x55'), k128 | 0x200, 209), std::nullopt);
}

} // namespace
