// What ostrel-host renders of FLAC files, which it reads with libFLAC itself: every undamaged file as
// libsndfile reads it; a damaged frame as silence of its length in its place, each other frame as
// libFLAC decodes it, and each damaged place named; bytes after the last frame that are no audio named,
// tags there said nothing of.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ReadWholeFile.h"
#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "tests/tools/FlacStreams.h"
#include "tests/tools/HostRun.h"
#include "tests/tools/MpegTagBytes.h"

namespace {

using ostrel::test::EncodedFlac;
using ostrel::test::FlacFrameRead;
using ostrel::test::FlacRead;
using ostrel::test::FlacShape;
using ostrel::test::FlacTestSamples;
using ostrel::test::HostRun;
using ostrel::test::ReadByLibFlac;
using ostrel::test::ReadByLibsndfile;
using ostrel::test::RunTestHost;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;
using ostrel::test::WarningLines;

// Stereo at 8 kHz in frames of 256 samples, 32 ms each: 41 frames, the last of 100; of 16 bits, or 24.
const FlacShape kShape{2, 16, 8000, 256};
constexpr std::size_t kSamples = 40 * 256 + 100;
constexpr int kLast = 40;

// A test stream and libFLAC's reading of it, frame by frame.
struct TestStream {
    int bits = 0;
    std::string bytes;
    FlacRead read;
};

TestStream Made(int bits)
{
    FlacShape shape = kShape;
    shape.bits = bits;
    TestStream made{bits, EncodedFlac(FlacTestSamples(kSamples, shape), shape), {}};
    made.read = ReadByLibFlac(made.bytes);
    return made;
}

const TestStream& Stream(int bits = 16)
{
    static const TestStream sixteen = Made(16), wide = Made(24);
    return bits == 24 ? wide : sixteen;
}

// The bytes with the STREAMINFO block's 36-bit total replaced (0: not known).
std::string WithTotal(std::string bytes, std::uint64_t total)
{
    // After "fLaC", the block's 4-byte header, and 13 bytes and the high half of a 14th of fields.
    bytes[21] = char((std::uint8_t(bytes[21]) & 0xF0) | ((total >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k) {
        bytes[std::size_t(22 + k)] = char((total >> (8 * (3 - k))) & 0xFF);
    }
    return bytes;
}

// Seconds with three decimals, as a warning gives them, of a frame that starts on a millisecond.
std::string Seconds(std::uint64_t frame)
{
    const std::uint64_t ms = frame * 1000 / std::uint64_t(kShape.rate);
    std::string fraction = std::to_string(ms % 1000);
    return std::to_string(ms / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

// The samples rendered as the oracle gives them: each frame libFLAC decodes of the undamaged stream,
// those of the frames listed as silence, up to the frame the file ends in.
std::vector<float> Expected(const TestStream& stream, const std::vector<int>& silenced, int frames)
{
    std::vector<float> samples;
    const float scale = 1.0f / float(1 << (stream.bits - 1));
    for (int k = 0; k < frames; ++k) {
        const FlacFrameRead& frame = stream.read.frames[std::size_t(k)];
        const bool silent = std::ranges::find(silenced, k) != silenced.end();
        for (const std::int32_t sample : frame.samples) {
            samples.push_back(silent ? 0.0f : float(sample) * scale);
        }
    }
    return samples;
}

// The warnings for the frames listed as silence, each run of them one place at its first byte (after
// tagBytes of tags), then, past 16 places, one for the rest.
std::vector<std::string> DamageWarnings(const std::vector<int>& silenced, std::size_t tagBytes)
{
    struct Place {
        std::size_t at;
        std::uint64_t first, frames;
    };
    std::vector<Place> places;
    int last = -2;
    for (const int k : silenced) {
        const FlacFrameRead& frame = Stream().read.frames[std::size_t(k)];
        if (k == last + 1) {
            places.back().frames += frame.frames;
        } else {
            places.push_back({tagBytes + frame.at, frame.first, frame.frames});
        }
        last = k;
    }
    std::vector<std::string> warnings;
    for (std::size_t k = 0; k < places.size() && k < 16; ++k) {
        warnings.push_back(" is damaged at byte " + std::to_string(places[k].at) + ": the " +
                           std::to_string(places[k].frames) + " frames from " + Seconds(places[k].first) +
                           " s on were rendered as silence");
    }
    if (places.size() > 16) {
        std::uint64_t frames = 0;
        for (std::size_t k = 16; k < places.size(); ++k) {
            frames += places[k].frames;
        }
        warnings.push_back(" is damaged at " + std::to_string(places.size() - 16) +
                           " more places from byte " + std::to_string(places[16].at) + " on: their " +
                           std::to_string(frames) + " frames were rendered as silence");
    }
    return warnings;
}

// Renders in bypassed and checks its samples and warnings (each after the input's name).
void ExpectRendered(const std::string& in, const std::string& out, const std::vector<float>& samples,
                    const std::vector<std::string>& warnings)
{
    const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    std::vector<std::string> lines;
    for (const std::string& warning : warnings) {
        lines.push_back("ostrel-host: warning: " + in + warning);
    }
    EXPECT_EQ(WarningLines(run.out), lines);
    int channels = 0;
    const std::vector<float> rendered = ostrel::test::ReadWav(out, &channels);
    EXPECT_EQ(channels, kShape.channels);
    ASSERT_EQ(rendered.size(), samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        ASSERT_EQ(rendered[k], samples[k]) << "sample " << k << " (frame " << k / 2 << ")";
    }
}

// A changed byte: of frame's, at offset from its first byte (from its end where negative).
struct ChangedByte {
    int frame;
    int offset;
};

// A damaged copy of the test stream and what it renders: the frames of silence, and where the file is
// cut, the frame it ends in, which is not rendered (a warning says the file is cut short where its
// total is known).
struct DamageRow {
    const char* name = "";
    std::vector<ChangedByte> changed = {};
    std::vector<int> silenced = {};
    bool totalKnown = true;
    std::optional<int> cutIn = {};
    std::size_t tagBytes = 0; // of an ID3v2 tag before the stream
    std::size_t cutInto = 10; // the bytes of the frame the file is cut in that it holds
    std::string after = {};   // after the cut
};

// Every other frame from 1 to 37: 19 places.
std::vector<int> EveryOtherFrame()
{
    std::vector<int> frames;
    for (int k = 1; k <= 37; k += 2) {
        frames.push_back(k);
    }
    return frames;
}

std::vector<ChangedByte> DataBytesOf(const std::vector<int>& frames)
{
    std::vector<ChangedByte> changed;
    for (const int k : frames) {
        changed.push_back({k, 40});
    }
    return changed;
}

const DamageRow kDamageRows[] = {
    {"data_in_a_frame", {{10, 40}}, {10}},
    {"the_first_byte_of_a_sync", {{10, 0}}, {10}},
    {"the_second_byte_of_a_sync", {{12, 1}}, {12}},
    {"a_header_crc", {{15, 5}}, {15}},
    {"a_frame_crc", {{20, -1}}, {20}},
    {"the_first_frame_data", {{0, 40}}, {0}},
    {"the_first_frame_sync", {{0, 0}}, {0}},
    {"the_last_frame_data", {{kLast, 20}}, {kLast}},
    {"the_last_frame_sync", {{kLast, 0}}, {kLast}},
    {"two_frames_in_a_row", {{5, 40}, {6, 0}}, {5, 6}},
    {"three_places", {{3, 40}, {17, 1}, {30, -2}}, {3, 17, 30}},
    {"more_places_than_are_named", DataBytesOf(EveryOtherFrame()), EveryOtherFrame()},
    {"damaged_then_cut", {{5, 40}}, {5}, true, 30},
    {"cut_in_a_frame", {}, {}, true, 30},
    {"cut_between_frames", {}, {}, true, 30, 0, 0},
    {"cut_between_frames_then_an_id3v1_tag", {}, {}, true, 30, 0, 0, ostrel::test::Id3v1()},
    {"total_not_known_data_in_a_frame", {{10, 40}}, {10}, false},
    {"total_not_known_the_last_frame_data", {{kLast, 20}}, {kLast}, false},
    {"total_not_known_damaged_then_cut", {{29, 40}}, {29}, false, 30},
    {"behind_an_id3v2_tag", {{10, 0}, {11, 40}}, {10, 11}, true, {}, 300},
};

// A row is named by its name in gtest's messages.
void PrintTo(const DamageRow& row, std::ostream* out)
{
    *out << row.name;
}

class DamagedFlac : public ::testing::TestWithParam<DamageRow> {};

// libFLAC's frames of the undamaged file are the oracle: the damaged file renders each of them but the
// damaged ones, which are silence, all at their own time; the file keeps its length unless it is cut.
TEST_P(DamagedFlac, RendersEveryOtherFrameAtItsTime)
{
    const DamageRow& row = GetParam();
    const TestStream& stream = Stream();
    ASSERT_FALSE(stream.read.damaged);
    ASSERT_EQ(stream.read.frames.size(), std::size_t(kLast + 1));
    std::string bytes = row.totalKnown ? stream.bytes : WithTotal(stream.bytes, 0);
    for (const ChangedByte& changed : row.changed) {
        const FlacFrameRead& frame = stream.read.frames[std::size_t(changed.frame)];
        bytes[changed.offset >= 0 ? frame.at + std::size_t(changed.offset)
                                  : frame.end - std::size_t(-changed.offset)] ^= 0x55;
    }
    int frames = kLast + 1;
    if (row.cutIn) {
        bytes.resize(stream.read.frames[std::size_t(*row.cutIn)].at + row.cutInto);
        bytes += row.after;
        frames = *row.cutIn;
    }
    TempDir dir("damagedflac");
    const std::string in = dir.File(std::string(row.name) + ".flac");
    std::ofstream(in, std::ios::binary)
        << (row.tagBytes > 0 ? ostrel::test::Id3(row.tagBytes - 10) : "") + bytes;
    std::vector<std::string> warnings = DamageWarnings(row.silenced, row.tagBytes);
    if (row.cutIn && row.totalKnown) {
        warnings.push_back(" holds fewer frames than its header declares (" + std::to_string(frames * 256) +
                           " of " + std::to_string(kSamples) + "; cut short?); only those were rendered");
    }
    ExpectRendered(in, dir.File("out.wav"), Expected(stream, row.silenced, frames), warnings);
}

INSTANTIATE_TEST_SUITE_P(OstrelHostFlac, DamagedFlac, ::testing::ValuesIn(kDamageRows),
                         [](const ::testing::TestParamInfo<DamageRow>& info) {
                             return std::string(info.param.name);
                         });

// A stream of one frame, of small samples that the encoder packs into far fewer bytes than they take
// raw, and libFLAC's reading of it.
TestStream OneSmallFrame()
{
    constexpr std::size_t kFrames = 100;
    std::vector<std::int32_t> samples;
    for (std::size_t k = 0; k < kFrames * std::size_t(kShape.channels); ++k) {
        samples.push_back(std::int32_t(k % 7) - 3);
    }
    TestStream made{kShape.bits, EncodedFlac(samples, kShape), {}};
    made.read = ReadByLibFlac(made.bytes);
    return made;
}

// Where the first subframe of the first frame, which starts at at, starts: after the frame header's
// sync, its codes of block size and rate, of channels and bits, the number 0, the block size and rate
// that the codes say follow, and the CRC-8.
std::size_t FirstSubframeAt(const std::string& bytes, std::size_t at)
{
    const unsigned sizeCode = std::uint8_t(bytes[at + 2]) >> 4, rateCode = std::uint8_t(bytes[at + 2]) & 0x0F;
    const std::size_t sizeBytes = sizeCode == 6 ? 1 : sizeCode == 7 ? 2 : 0;
    const std::size_t rateBytes = rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
    return at + 5 + sizeBytes + rateBytes + 1;
}

// libFLAC reads on to the file's end both in a frame the file is cut short in and in a damaged one whose
// bits it takes for more than the frame holds (a subframe's type changed to raw samples). A frame of which
// the file holds as many bytes as the STREAMINFO block says the longest frame takes is whole, and so
// damaged: silence of its length in its place, never a file cut short; one of which the file holds fewer
// is cut short.
TEST(OstrelHostFlac, AFrameReadOnToTheFilesEndIsDamagedWhereTheFileHoldsItWhole)
{
    const TestStream made = OneSmallFrame();
    ASSERT_FALSE(made.read.damaged);
    ASSERT_EQ(made.read.frames.size(), 1u);
    const FlacFrameRead& frame = made.read.frames[0];
    ASSERT_EQ(frame.end, made.bytes.size());
    std::string damaged = made.bytes;
    damaged[FirstSubframeAt(damaged, frame.at)] = char(0x02); // raw samples, no bits wasted
    ASSERT_TRUE(ReadByLibFlac(damaged).frames.empty());
    TempDir dir("flacreadon");
    const std::string whole = dir.File("whole.flac"), cut = dir.File("cut.flac");
    std::ofstream(whole, std::ios::binary) << damaged;
    std::ofstream(cut, std::ios::binary) << made.bytes.substr(0, frame.end - 3);
    ExpectRendered(whole, dir.File("out.wav"), std::vector<float>(frame.samples.size(), 0.0f),
                   {" is damaged at byte " + std::to_string(frame.at) + ": the " +
                    std::to_string(frame.frames) + " frames from 0.000 s on were rendered as silence"});
    ExpectRendered(cut, dir.File("out.wav"), {},
                   {" holds fewer frames than its header declares (0 of " + std::to_string(frame.frames) +
                    "; cut short?); only those were rendered"});
}

// Bytes after the last frame, and what render says of them: tags, and a closing update of the STREAMINFO
// block that libFLAC's encoder writes where it cannot go back (libsndfile's to a pipe), say nothing; other
// bytes are named from where they start, the tags before the stream counted, and render as nothing.
// Frames past the total, which libsndfile left out without a word, are left out so still.
struct AfterRow {
    const char* name = "";
    std::string after = {};
    bool named = false;
    bool totalKnown = true;
    std::size_t tagBytes = 0; // of an ID3v2 tag before the stream
    int bits = 16;
    int frames = kLast + 1; // that the total counts, where fewer than the stream holds: the rest follow
};

// What libFLAC's encoder writes at its end to update the STREAMINFO block of the stream: its MD5
// signature, its bits less 1 over its total, and its least and most bytes of a frame; the total given
// in place of the stream's where asked.
std::string ClosingUpdate(int bits, std::optional<std::uint64_t> total = {})
{
    const std::string& bytes = Stream(bits).bytes;
    std::string update = bytes.substr(26, 16) + bytes.substr(21, 5) + bytes.substr(12, 6);
    if (total) {
        update.replace(16, 5, WithTotal(bytes, *total).substr(21, 5));
    }
    return update;
}

const AfterRow kAfterRows[] = {
    {"one_stray_byte", "x", true},
    {"three_stray_bytes", "abc", true},
    {"zeros", std::string(100, '\0'), true},
    {"an_id3v1_tag", ostrel::test::Id3v1()},
    {"an_ape_tag_and_an_id3v1_tag",
     ostrel::test::Ape(ostrel::test::ApeItem("Title", "Ostrel"), 1, true) + ostrel::test::Id3v1()},
    {"a_lyrics3_tag", ostrel::test::Lyrics3v2(ostrel::test::LyricsField("LYR", "la"))},
    {"stray_bytes_then_an_id3v1_tag", "ab" + ostrel::test::Id3v1(), true},
    {"a_closing_update", ClosingUpdate(16), false, false},
    {"a_closing_update_of_24_bits", ClosingUpdate(24), false, false, 0, 24},
    {"a_closing_update_of_another_total", ClosingUpdate(16, kSamples - 1), true, false},
    {"a_closing_update_of_other_bits", ClosingUpdate(24), true, false},
    {"stray_bytes_total_not_known", "abc", true, false},
    {"zeros_total_not_known", std::string(100, '\0'), true, false},
    {"an_id3v1_tag_total_not_known", ostrel::test::Id3v1(), false, false},
    {"stray_bytes_behind_an_id3v2_tag", "xy", true, true, 300},
    {"frames_past_the_total", "", false, true, 0, 16, 30},
    {"frames_past_the_total_then_stray_bytes", "abc", false, true, 0, 16, 30},
};

void PrintTo(const AfterRow& row, std::ostream* out)
{
    *out << row.name;
}

class BytesAfterFlacFrames : public ::testing::TestWithParam<AfterRow> {};

// Every frame renders as libFLAC decodes it, and the bytes after the last one are no audio.
TEST_P(BytesAfterFlacFrames, AreNoAudioAndNamedUnlessTags)
{
    const AfterRow& row = GetParam();
    const TestStream& made = Stream(row.bits);
    ASSERT_FALSE(made.read.damaged);
    const std::string stream = !row.totalKnown ? WithTotal(made.bytes, 0)
                               : row.frames <= kLast
                                   ? WithTotal(made.bytes, std::uint64_t(row.frames) * kShape.blocksize)
                                   : made.bytes;
    const std::string tags = row.tagBytes > 0 ? ostrel::test::Id3(row.tagBytes - 10) : "";
    TempDir dir("flacafter");
    const std::string in = dir.File(std::string(row.name) + ".flac");
    std::ofstream(in, std::ios::binary) << tags + stream + row.after;
    std::vector<std::string> warnings;
    if (row.named) {
        const bool one = row.after.size() == 1;
        warnings.push_back(": the " + std::to_string(row.after.size()) + (one ? " byte" : " bytes") +
                           " after byte " + std::to_string(tags.size() + stream.size()) +
                           (one ? " was" : " were") +
                           " not read as audio, as no frame of the stream follows");
    }
    ExpectRendered(in, dir.File("out.wav"), Expected(made, {}, row.frames), warnings);
}

INSTANTIATE_TEST_SUITE_P(OstrelHostFlac, BytesAfterFlacFrames, ::testing::ValuesIn(kAfterRows),
                         [](const ::testing::TestParamInfo<AfterRow>& info) {
                             return std::string(info.param.name);
                         });

// An undamaged FLAC file renders the very samples libsndfile reads of it, as it did through libsndfile:
// of 8, 16 and 24 bits, of one channel and of two, its total known or not; one of other bits is refused
// as libsndfile refuses it.
TEST(OstrelHostFlac, UndamagedFilesRenderAsLibsndfileReadsThem)
{
    TempDir dir("undamagedflac");
    const struct {
        int bits, channels;
        bool totalKnown;
    } cases[] = {{8, 1, true},  {8, 2, false},  {16, 1, false}, {16, 2, true},
                 {24, 1, true}, {24, 2, false}, {20, 1, true}};
    for (const auto& c : cases) {
        const FlacShape shape{c.channels, c.bits, 44100, 4096};
        const std::string name = std::to_string(c.bits) + "-bit, " + std::to_string(c.channels) +
                                 " channels" + (c.totalKnown ? "" : ", total not known");
        const std::string stream = EncodedFlac(FlacTestSamples(10000, shape), shape);
        ASSERT_FALSE(stream.empty()) << name;
        const std::string in = dir.File("in.flac"), out = dir.File("out.wav");
        std::ofstream(in, std::ios::binary | std::ios::trunc)
            << (c.totalKnown ? stream : WithTotal(stream, 0));
        const std::optional<std::vector<float>> library = ReadByLibsndfile(in);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        if (!library) {
            EXPECT_EQ(run.exitCode, 2) << name;
            EXPECT_EQ(run.out, "ostrel-host: " + in +
                                   " is damaged or not an audio file: " + sf_strerror(nullptr) + "\n")
                << name;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.out;
        EXPECT_EQ(WarningLines(run.out), std::vector<std::string>{}) << name;
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), *library) << name;
        EXPECT_EQ(channels, c.channels) << name;
    }
}

} // namespace
