// Ogg Vorbis and Opus streams that libsndfile writes for the tests, and their pages as their headers lay
// them out, read by the tests on their own.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ReadWholeFile.h"

namespace ostrel::test {

// Three seconds of a tone and noise (or so many frames of them), stereo at rate, as libsndfile writes
// them in coding (Vorbis or Opus), through a file at path, which is removed; "" where it cannot write them.
inline std::string WrittenOgg(const std::string& path, int coding, int rate, std::size_t frames = 0)
{
    frames = frames > 0 ? frames : 3 * std::size_t(rate);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | coding;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return "";
    }
    std::vector<float> samples(frames * 2);
    std::uint32_t noise = 1;
    for (std::size_t k = 0; k < samples.size(); ++k) {
        noise = noise * 1664525u + 1013904223u;
        samples[k] =
            0.3f * float(std::sin(0.01 * double(k))) + 0.2f * (float(noise >> 8) / 16777216.0f - 0.5f);
    }
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    sf_close(file);
    const std::string bytes = ReadWholeFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// A page: where it starts, the bytes it takes, and its granule position.
struct OggPageAt {
    std::size_t at = 0, bytes = 0;
    std::int64_t granule = 0;
};

// The pages of an Ogg file, one after the other from its first byte, up to where no page starts.
inline std::vector<OggPageAt> OggPagesOf(const std::string& file)
{
    std::vector<OggPageAt> pages;
    for (std::size_t at = 0; at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = std::uint8_t(file[at + 26]);
        std::size_t bytes = 27 + segments;
        for (std::size_t k = 0; k < segments && at + 27 + k < file.size(); ++k) {
            bytes += std::uint8_t(file[at + 27 + k]);
        }
        std::uint64_t granule = 0;
        for (int k = 7; k >= 0; --k) {
            granule = granule << 8 | std::uint8_t(file[at + 6 + std::size_t(k)]);
        }
        pages.push_back({at, bytes, std::int64_t(granule)});
        at += bytes;
    }
    return pages;
}

} // namespace ostrel::test
