// The reader read again from its first frame, as the editor loops its input: a damaged file gives the
// same frames at each pass, its damage as silence again, and names it once.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tests/tools/FlacStreams.h"
#include "tests/tools/OggStreams.h"
#include "tools/reader/AudioFile.h"
#include "tools/reader/MpegDecoderOpen.h"

// The MPEG decoder's entry points that the reader defines go into ostrel-host alone, as every decoder
// read in a program that holds them goes through them; these tests read no MPEG, and stand in for them.
MpegFramesCounted::MpegFramesCounted(bool) : mBefore(false) {}
MpegFramesCounted::~MpegFramesCounted() = default;
std::int64_t TakeMpegFramesDecoded()
{
    return -1;
}

namespace {

using ostrel::test::TempDir;

// Every frame the reader gives from where it stands, in blocks of block frames.
std::vector<float> ReadToTheEnd(AudioFile& file, int block)
{
    std::vector<float> samples, buffer(std::size_t(block * file.Channels()));
    for (int got; (got = file.Read(buffer.data(), block)) > 0;) {
        samples.insert(samples.end(), buffer.begin(), buffer.begin() + got * file.Channels());
    }
    return samples;
}

TEST(AudioFile, ADamagedFileReadsAlikeAtEachPass)
{
    TempDir dir("rewind");
    const ostrel::test::FlacShape shape{2, 16, 8000, 256};
    std::string flac = ostrel::test::EncodedFlac(ostrel::test::FlacTestSamples(40 * 256, shape), shape);
    flac[ostrel::test::ReadByLibFlac(flac).frames.at(10).at + 40] ^= 0x55;
    std::string ogg = ostrel::test::WrittenOgg(dir.File("w.ogg"), SF_FORMAT_VORBIS, 48000);
    ASSERT_FALSE(flac.empty() || ogg.empty());
    ogg[ostrel::test::OggPagesOf(ogg).at(5).at + 300] ^= 0x55;
    for (const auto& [name, bytes] : {std::pair{"damaged.flac", flac}, std::pair{"damaged.ogg", ogg}}) {
        const std::string path = dir.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        AudioFile file;
        std::string error;
        ASSERT_TRUE(file.Open(path, &error)) << error;
        const std::vector<float> first = ReadToTheEnd(file, 1000);
        const std::vector<std::string> warnings = file.Warnings();
        ASSERT_EQ(warnings.size(), 1u) << name;
        EXPECT_NE(warnings[0].find(" is damaged at byte "), std::string::npos) << name;
        EXPECT_EQ(first.size(), std::size_t(file.Frames() * file.Channels())) << name;
        for (const int block : {333, 4096}) {
            ASSERT_TRUE(file.Rewind()) << name;
            EXPECT_EQ(ReadToTheEnd(file, block), first) << name << ", blocks of " << block;
            EXPECT_EQ(file.Warnings(), warnings) << name;
        }
    }
}

} // namespace
