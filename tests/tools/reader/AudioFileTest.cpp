// The reader read again from its first frame, as the editor loops its input: a damaged file gives the
// same frames at each pass, its damage as silence again, and names it once.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/tools/DecodedByMpg123.h"
#include "tests/tools/FlacStreams.h"
#include "tests/tools/OggStreams.h"
#include "tools/reader/AudioFile.h"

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
    // An MP3 of lame's whose sixth frame's sync is broken.
    const std::string lame = std::string(OSTREL_SOURCE_DIR) + "/tests/tools/corpus/lame-cbr-44k.mp3";
    std::string mp3 = ostrel::test::ReadWholeFile(lame);
    ASSERT_FALSE(mp3.empty()) << lame;
    mp3[std::size_t(ostrel::test::FramesDecodedByMpg123(lame).at(5).at)] = '\0';
    for (const auto& [name, bytes] :
         {std::pair{"damaged.flac", flac}, std::pair{"damaged.ogg", ogg}, std::pair{"damaged.mp3", mp3}}) {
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
