// MPEG audio frame headers of every version, layer, bitrate, rate and padding, sized as the decoder
// itself sizes them.
#include "tools/reader/MpegFrame.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <optional>
#include <string>

namespace {

// A frame as the decoder reads it: its bytes, samples per channel and rate.
struct DecodedFrame {
    long bytes = 0;
    long samples = 0;
    long rate = 0;
};

// What the decoder makes of three frames of bytes bytes, each the header then zeros (silence in every
// layer); none where it finds no frame there, as where a frame's size is not bytes.
std::optional<DecodedFrame> DecodedByMpg123(std::uint32_t header, long bytes)
{
    std::string stream;
    for (int k = 0; k < 3; ++k) {
        stream += std::string{char(header >> 24), char(header >> 16), char(header >> 8), char(header)} +
                  std::string(std::size_t(bytes) - 4, '\0');
    }
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder) {
        return std::nullopt;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    std::optional<DecodedFrame> frame;
    if (mpg123_open_feed(decoder) == MPG123_OK &&
        mpg123_feed(decoder, reinterpret_cast<const unsigned char*>(stream.data()), stream.size()) ==
            MPG123_OK) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t audioBytes = 0;
        int status = mpg123_decode_frame(decoder, &number, &audio, &audioBytes);
        if (status == MPG123_NEW_FORMAT) {
            status = mpg123_decode_frame(decoder, &number, &audio, &audioBytes);
        }
        mpg123_frameinfo info{};
        if (status == MPG123_OK && mpg123_info(decoder, &info) == MPG123_OK) {
            frame = DecodedFrame{long(info.framesize), long(mpg123_spf(decoder)), info.rate};
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return frame;
}

// Every version (MPEG-1, 2, 2.5 and the reserved one), layer (and the reserved one), bitrate index, rate
// index and padding, of one channel without a CRC: a frame of a known size is sized, and holds the
// samples at the rate, as the decoder reads it; a free-format header (bitrate index 0) is a header of no
// known size; the others, with a reserved field, are no header, and the decoder finds no frame in them
// (it takes a free-format one of the reserved version).
TEST(MpegFrame, EveryHeaderIsReadAsTheDecoderReadsIt)
{
    // By the header's two bits of each.
    const char* const kVersions[] = {"2.5", "(reserved)", "2", "1"};
    const char* const kLayers[] = {"(reserved)", "III", "II", "I"};
    for (std::uint32_t version = 0; version < 4; ++version) {
        for (std::uint32_t layer = 0; layer < 4; ++layer) {
            for (std::uint32_t bitrate = 0; bitrate < 16; ++bitrate) {
                for (std::uint32_t rate = 0; rate < 4; ++rate) {
                    for (std::uint32_t padding = 0; padding < 2; ++padding) {
                        const std::uint32_t header = 0xFFE10000 | version << 19 | layer << 17 |
                                                     bitrate << 12 | rate << 10 | padding << 9 | 3 << 6;
                        const std::optional<MpegFrame> frame = MpegFrameOf(header);
                        const std::string name =
                            std::string("MPEG-") + kVersions[version] + " layer " + kLayers[layer] +
                            ", bitrate index " + std::to_string(bitrate) + ", rate index " +
                            std::to_string(rate) + ", padding " + std::to_string(padding);
                        const bool reserved = version == 1 || layer == 0 || bitrate == 15 || rate == 3;
                        EXPECT_EQ(IsMpegHeader(header), !reserved) << name;
                        if (!frame) {
                            EXPECT_TRUE(reserved || bitrate == 0) << name;
                            EXPECT_FALSE(reserved && bitrate != 0 && DecodedByMpg123(header, 1000)) << name;
                            continue;
                        }
                        const std::optional<DecodedFrame> decoded =
                            DecodedByMpg123(header, long(frame->bytes));
                        ASSERT_TRUE(decoded) << name << ": " << frame->bytes << " bytes";
                        EXPECT_EQ(long(frame->bytes), decoded->bytes) << name;
                        EXPECT_EQ(frame->samples, decoded->samples) << name;
                        EXPECT_EQ(frame->rate, decoded->rate) << name;
                        EXPECT_EQ(frame->layer, 4 - int(layer)) << name;
                    }
                }
            }
        }
    }
}

} // namespace
