// The MPEG decoder itself reading a file from its path, as the oracle of what ostrel-host renders of it.
#pragma once

#include <mpg123.h>

#include <string>
#include <utility>
#include <vector>

namespace ostrel::test {

// A decoder that gives 32-bit floats at every rate MPEG audio has, quiet about damaged streams; null
// where it cannot be made. With everyFrame, a Xing or Info frame is decoded as audio and the encoder's
// delay and padding are kept.
inline mpg123_handle* NewFloatDecoder(bool everyFrame)
{
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    if (!decoder) {
        return nullptr;
    }
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (everyFrame) {
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_IGNORE_INFOFRAME, 0.0);
        mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    }
    mpg123_format_none(decoder);
    for (const long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(decoder, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    return decoder;
}

// Decoded samples with their channels and rate.
struct DecodedAudio {
    std::vector<float> samples; // interleaved
    int channels = 0;
    long rate = 0;
};

// What the decoder reads of an MPEG file from its path: its samples as 32-bit floats, and the channels
// and rate of the format it announces first (0 for both where it announces none). With everyFrame, a
// Xing or Info frame is decoded as audio and the encoder's delay and padding are kept, so that every
// frame's samples are there.
inline DecodedAudio ReadByMpg123(const std::string& path, bool everyFrame = false)
{
    DecodedAudio reading;
    mpg123_handle* decoder = NewFloatDecoder(everyFrame);
    if (!decoder) {
        return reading;
    }
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        float block[4096];
        std::size_t bytes = 0;
        int encoding = 0;
        for (int status = MPG123_OK; status == MPG123_OK || status == MPG123_NEW_FORMAT;) {
            status = mpg123_read(decoder, reinterpret_cast<unsigned char*>(block), sizeof block, &bytes);
            reading.samples.insert(reading.samples.end(), block, block + bytes / sizeof(float));
            // The first format is announced before the first samples.
            if (status == MPG123_NEW_FORMAT && reading.rate == 0 &&
                mpg123_getformat(decoder, &reading.rate, &reading.channels, &encoding) != MPG123_OK) {
                break;
            }
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return reading;
}

// One frame as the decoder decodes it: where its header stands in the file, its bytes as the decoder
// takes them, the format it gives it in, and its samples.
struct DecodedMpegFrame {
    long at = 0;
    long bytes = 0;
    long rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved
};

// Every frame that the decoder decodes of an MPEG file from its path, in order, with every sample of
// each: as ReadByMpg123 reads it without gapless decoding (a Xing or Info frame is still read as such,
// not decoded), one frame at a time.
inline std::vector<DecodedMpegFrame> FramesDecodedByMpg123(const std::string& path)
{
    std::vector<DecodedMpegFrame> frames;
    mpg123_handle* decoder = NewFloatDecoder(false);
    if (!decoder) {
        return frames;
    }
    mpg123_param(decoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        long rate = 0;
        int channels = 0, encoding = 0;
        for (int status = MPG123_OK; status == MPG123_OK || status == MPG123_NEW_FORMAT;) {
            off_t number = 0;
            unsigned char* audio = nullptr;
            std::size_t bytes = 0;
            status = mpg123_decode_frame(decoder, &number, &audio, &bytes);
            if (status == MPG123_NEW_FORMAT) {
                mpg123_getformat(decoder, &rate, &channels, &encoding);
            } else if (status == MPG123_OK) {
                const auto* samples = reinterpret_cast<const float*>(audio);
                mpg123_frameinfo info{};
                mpg123_info(decoder, &info);
                frames.push_back({long(mpg123_framepos(decoder)), long(info.framesize), rate, channels,
                                  std::vector<float>(samples, samples + bytes / sizeof(float))});
            }
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return frames;
}

// The samples alone of ReadByMpg123, with the channels where channels is given.
inline std::vector<float> DecodedByMpg123(const std::string& path, bool everyFrame = false,
                                          int* channels = nullptr)
{
    DecodedAudio reading = ReadByMpg123(path, everyFrame);
    if (channels) {
        *channels = reading.channels;
    }
    return std::move(reading.samples);
}

} // namespace ostrel::test
