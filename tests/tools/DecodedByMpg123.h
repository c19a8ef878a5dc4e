// The MPEG decoder itself reading a file from its path, as the oracle of what ostrel-host renders of it.
#pragma once

#include <mpg123.h>

#include <string>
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

// Every sample of an MPEG file as the decoder itself reads it from its path, as 32-bit floats; none
// where it cannot. With everyFrame, a Xing or Info frame is decoded as audio and the encoder's delay and
// padding are kept, so that every frame's samples are there.
inline std::vector<float> DecodedByMpg123(const std::string& path, bool everyFrame = false,
                                          int* channels = nullptr)
{
    std::vector<float> samples;
    mpg123_handle* decoder = NewFloatDecoder(everyFrame);
    if (!decoder) {
        return samples;
    }
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        float block[4096];
        std::size_t bytes = 0;
        for (int status = MPG123_OK; status == MPG123_OK || status == MPG123_NEW_FORMAT;) {
            status = mpg123_read(decoder, reinterpret_cast<unsigned char*>(block), sizeof block, &bytes);
            samples.insert(samples.end(), block, block + bytes / sizeof(float));
        }
        long rate = 0;
        int encoding = 0;
        if (channels && mpg123_getformat(decoder, &rate, channels, &encoding) != MPG123_OK) {
            *channels = 0;
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return samples;
}

// The samples the gapless decoder gives of an MPEG file's first stream: up to where its format first
// changes (a stream of another rate or channel count joined to it), with that stream's channels and
// rate; none, and 0 for both, where it cannot read the file.
inline std::vector<float> FirstStreamByMpg123(const std::string& path, int* channels, long* rate)
{
    std::vector<float> samples;
    *channels = 0;
    *rate = 0;
    mpg123_handle* decoder = NewFloatDecoder(false);
    if (!decoder) {
        return samples;
    }
    if (mpg123_open(decoder, path.c_str()) == MPG123_OK) {
        float block[4096];
        std::size_t bytes = 0;
        int encoding = 0;
        for (int status = MPG123_OK; status == MPG123_OK || status == MPG123_NEW_FORMAT;) {
            status = mpg123_read(decoder, reinterpret_cast<unsigned char*>(block), sizeof block, &bytes);
            samples.insert(samples.end(), block, block + bytes / sizeof(float));
            // The first format is announced before the first samples; another after some.
            if (status == MPG123_NEW_FORMAT &&
                (*rate != 0 || mpg123_getformat(decoder, rate, channels, &encoding) != MPG123_OK)) {
                break;
            }
        }
        mpg123_close(decoder);
    }
    mpg123_delete(decoder);
    return samples;
}

} // namespace ostrel::test
