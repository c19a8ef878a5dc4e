// The rendered WAV's header, read back by libsndfile and by sox over files that hold the data it
// declares: a plain float WAV up to the largest RIFF size, RF64 past it (sparse files keep them small).
#include "tools/host/FloatWavHeader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/ShellQuoted.h"
#include "support/TempDir.h"

using ostrel::test::TempDir;

namespace {

// The largest data size a RIFF file can declare beside this header, in whole stereo frames.
constexpr std::uint64_t kLargestRiffData = (0xFFFFFFFFull - (kFloatWavHeaderBytes - 8)) / 8 * 8;

struct HeaderCase {
    const char* name;
    int channels;
    int rate;
    std::uint64_t frames;
    int major; // what libsndfile reads it as
};

// The longest file soxi is asked about.
constexpr std::uint64_t kSoxiFrames = 100000;

const HeaderCase kCases[] = {
    {"mono", 1, 48000, 1000, SF_FORMAT_WAV},
    {"stereo", 2, 44100, 1000, SF_FORMAT_WAV},
    {"largest RIFF", 2, 44100, kLargestRiffData / 8, SF_FORMAT_WAV},
    {"one frame past it", 2, 44100, kLargestRiffData / 8 + 1, SF_FORMAT_RF64},
    {"3.5 hours of stereo", 2, 44100, 555660000, SF_FORMAT_RF64},
};

// Writes the header and, at the last frame's place, a sample of each channel, leaving the rest a hole.
void WriteFile(const std::string& path, const HeaderCase& c, float last)
{
    const std::uint64_t dataBytes = c.frames * std::uint64_t(c.channels) * kFloatWavSampleBytes;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const auto header = FloatWavHeader(dataBytes, c.channels, c.rate);
    ASSERT_EQ(pwrite(fd, header.data(), header.size(), 0), ssize_t(header.size()));
    for (int k = 0; k < c.channels; ++k) {
        const off_t at =
            off_t(kFloatWavHeaderBytes + dataBytes) - off_t((c.channels - k) * kFloatWavSampleBytes);
        ASSERT_EQ(pwrite(fd, &last, sizeof last, at), ssize_t(sizeof last));
    }
    close(fd);
}

// What soxi says about the file, its warnings included.
std::string Soxi(const std::string& path)
{
    std::string out;
    FILE* pipe = popen(("soxi " + ostrel::test::ShellQuoted(path) + " 2>&1").c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[512];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

} // namespace

TEST(FloatWavHeader, ReadsBackAsTheFormatFramesAndSamplesItDeclares)
{
    TempDir dir("wav-header");
    for (const HeaderCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("out.wav");
        const float last = 0.25f;
        WriteFile(path, c, last);
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.major);
        EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.samplerate, c.rate);
        EXPECT_EQ(std::uint64_t(info.frames), c.frames);
        // The data starts where the header says: the last frame is the one written last.
        float frame[2] = {};
        ASSERT_EQ(sf_seek(file, sf_count_t(c.frames - 1), SEEK_SET), sf_count_t(c.frames - 1));
        ASSERT_EQ(sf_readf_float(file, frame, 1), 1);
        for (int k = 0; k < c.channels; ++k) {
            EXPECT_EQ(frame[k], last);
        }
        sf_close(file);
        // sox reads it without a word of warning, as a file of that many samples (the small ones only:
        // sox reads a large file through to its end).
        if (c.frames > kSoxiFrames) {
            continue;
        }
        const std::string soxi = Soxi(path);
        EXPECT_EQ(soxi.find("WARN"), std::string::npos) << soxi;
        EXPECT_NE(soxi.find(std::to_string(c.frames) + " samples"), std::string::npos) << soxi;
        EXPECT_NE(soxi.find("32-bit Floating Point PCM"), std::string::npos) << soxi;
    }
}
