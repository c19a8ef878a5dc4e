// FLAC frame headers read field by field, checked against libFLAC's own reading of the frames it encodes,
// and found among a file's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tests/tools/FlacStreams.h"
#include "tools/reader/FlacFrameHeader.h"

namespace {

using ostrel::test::EncodedFlac;
using ostrel::test::FlacRead;
using ostrel::test::FlacShape;
using ostrel::test::FlacTestSamples;
using ostrel::test::ReadByLibFlac;
using ostrel::test::TempDir;

FlacStreamShape ShapeOf(const FlacShape& shape)
{
    return {shape.channels, shape.bits, shape.blocksize, shape.blocksize};
}

std::optional<FlacFrameHeader> HeaderIn(const std::string& bytes, const FlacStreamShape& shape)
{
    return FlacFrameHeaderIn(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), shape);
}

// A stream whose frame numbers take 1, 2 and 3 bytes (past 127 and 2047 frames).
const FlacShape kManyFrames{1, 16, 8000, 16};
constexpr std::size_t kManyFramesSamples = 16 * 3000;

// Every frame of streams that libFLAC encodes reads as libFLAC's decoder reads it: its first sample and
// its block size, where the header codes them and where it gives them after its number (a block size in
// 8 or 16 bits, a rate in kHz, in Hz or in tens of Hz), whatever the channels and bits.
TEST(FlacFrameHeader, ReadsEveryFrameAsLibFlacDoes)
{
    const struct {
        FlacShape shape;
        std::size_t frames;
    } streams[] = {
        {kManyFrames, kManyFramesSamples},
        {{2, 24, 44100, 1152}, 1152 * 5 + 100}, // a coded block size and rate, and a short last frame
        {{1, 8, 11025, 1000}, 5500},            // a block size in 16 bits, a rate in Hz
        {{2, 16, 22000, 200}, 2000},            // a block size in 8 bits, a rate in kHz
        {{3, 16, 44110, 4096}, 9000},           // a rate in tens of Hz
    };
    for (const auto& stream : streams) {
        const std::string bytes = EncodedFlac(FlacTestSamples(stream.frames, stream.shape), stream.shape);
        ASSERT_FALSE(bytes.empty()) << stream.shape.rate;
        const FlacRead read = ReadByLibFlac(bytes);
        ASSERT_FALSE(read.damaged) << stream.shape.rate;
        ASSERT_GT(read.frames.size(), 1u) << stream.shape.rate;
        for (const auto& frame : read.frames) {
            const std::optional<FlacFrameHeader> header =
                HeaderIn(bytes.substr(frame.at), ShapeOf(stream.shape));
            ASSERT_TRUE(header) << stream.shape.rate << " Hz, frame at " << frame.at;
            EXPECT_EQ(header->first, frame.first) << stream.shape.rate << " Hz, frame at " << frame.at;
            EXPECT_EQ(header->frames, frame.frames) << stream.shape.rate << " Hz, frame at " << frame.at;
        }
    }
}

// CRC-8 as the format defines it (polynomial x^8 + x^2 + x + 1, from 0), from a table of each byte's.
std::uint8_t Crc8(const std::string& bytes)
{
    std::array<std::uint8_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        unsigned crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc << 1) ^ (crc & 0x80 ? 0x07 : 0);
        }
        table[byte] = std::uint8_t(crc);
    }
    std::uint8_t crc = 0;
    for (const char byte : bytes) {
        crc = table[crc ^ std::uint8_t(byte)];
    }
    return crc;
}

TEST(FlacFrameHeader, TheTestsCrc8GivesTheStandardCheckValue)
{
    EXPECT_EQ(Crc8("123456789"), 0xF4);
}

// Each field's rule, in a header whose CRC-8 is made right again after the change: a reserved value is no
// header, and neither are other channels or bits than the stream's, a number whose coding breaks, or
// bytes that end first; a header of variable block size, or of a stream whose block sizes differ,
// numbers its first sample, in up to 7 bytes.
TEST(FlacFrameHeader, EachFieldFollowsItsRule)
{
    const std::string bytes = EncodedFlac(FlacTestSamples(kManyFramesSamples, kManyFrames), kManyFrames);
    const FlacRead read = ReadByLibFlac(bytes);
    ASSERT_GT(read.frames.size(), 200u);
    // Frame 200: its number takes 2 bytes (0xC3 0x88), its block size of 16 one more, less 1.
    const ostrel::test::FlacFrameRead& frame = read.frames[200];
    const std::string original = bytes.substr(frame.at, 8);
    const std::string body = original.substr(0, 7);
    ASSERT_EQ(body.substr(4), "\xC3\x88\x0F");
    ASSERT_EQ(Crc8(body), std::uint8_t(original[7]));
    const auto withCrc = [](std::string header) { return header + char(Crc8(header)); };
    const auto changed = [&](std::size_t at, unsigned char mask, unsigned char value) {
        std::string header = body;
        header[at] = char((std::uint8_t(header[at]) & ~mask) | value);
        return withCrc(header);
    };
    const FlacStreamShape shape = ShapeOf(kManyFrames);
    FlacStreamShape varying = shape;
    varying.maxBlocksize = 4096;
    const std::uint64_t largest = (std::uint64_t(1) << 36) - 1;
    const struct {
        const char* name;
        std::string header;
        FlacStreamShape shape;
        std::optional<std::uint64_t> first; // none for no header
    } cases[] = {
        {"as written", original, shape, 200 * 16},
        {"a CRC-8 that does not match", body + char(original[7] ^ 1), shape, {}},
        {"a sync broken", changed(1, 0xFE, 0xF4), shape, {}},
        {"the bit after the sync set", changed(1, 0x02, 0x02), shape, {}},
        {"the reserved block size code", changed(2, 0xF0, 0x00), shape, {}},
        {"the invalid rate code", changed(2, 0x0F, 0x0F), shape, {}},
        {"a reserved channel code", changed(3, 0xF0, 0xB0), shape, {}},
        {"two channels in a mono stream", changed(3, 0xF0, 0x10), shape, {}},
        {"the reserved bits code", changed(3, 0x0E, 0x06), shape, {}},
        {"24 bits in a 16-bit stream", changed(3, 0x0E, 0x0C), shape, {}},
        {"the stream's bits", changed(3, 0x0E, 0x00), shape, 200 * 16},
        {"the last reserved bit set", changed(3, 0x01, 0x01), shape, {}},
        {"a number's second byte not a continuation", changed(5, 0xC0, 0x40), shape, {}},
        {"a stream whose block sizes differ", original, varying, 200},
        {"variable block size, a 36-bit sample number",
         withCrc(changed(1, 0x01, 0x01).substr(0, 4) + "\xFE\xBF\xBF\xBF\xBF\xBF\xBF\x0F"), shape, largest},
        {"fixed block size, a number in 7 bytes",
         withCrc(body.substr(0, 4) + "\xFE\x80\x80\x80\x80\x80\x81\x0F"),
         shape,
         {}},
        {"bytes that end before the CRC-8", body, shape, {}},
    };
    for (const auto& c : cases) {
        const std::optional<FlacFrameHeader> header = HeaderIn(c.header, c.shape);
        EXPECT_EQ(header.has_value(), c.first.has_value()) << c.name;
        if (header && c.first) {
            EXPECT_EQ(header->first, *c.first) << c.name;
            EXPECT_EQ(header->frames, 16u) << c.name;
        }
    }
}

// The search finds the first and the last header that start in its bytes, of a first sample no earlier
// than asked, one that starts at the end of the bytes it reads at a time too: those libFLAC decodes.
TEST(FlacFrameHeader, TheFramesBetweenTwoPlacesAreFound)
{
    TempDir dir("flacframes");
    const std::string path = dir.File("s.flac");
    const std::string bytes = EncodedFlac(FlacTestSamples(kManyFramesSamples, kManyFrames), kManyFrames);
    std::ofstream(path, std::ios::binary) << bytes;
    const std::vector<ostrel::test::FlacFrameRead> frames = ReadByLibFlac(bytes).frames;
    // A frame whose header starts 2 bytes before the place the search reads on from.
    std::size_t across = 0;
    while (across < frames.size() && frames[across].at < 65536) {
        ++across;
    }
    ASSERT_LT(across, frames.size());
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const FileOffset end(std::int64_t(bytes.size()));
    const auto at = [](std::size_t offset) { return FileOffset(std::int64_t(offset)); };
    const struct {
        const char* name;
        FileOffset from, to;
        std::uint64_t earliest;
    } cases[] = {
        {"all", at(0), end, 0},
        {"from inside a frame", at(frames[5].at + 1), end, 0},
        {"up to a frame's first byte", at(0), at(frames[7].at), 0},
        {"up to a frame's second byte", at(0), at(frames[7].at + 1), 0},
        {"of a sample no earlier than frame 10's", at(0), end, frames[10].first},
        {"a header across two reads", at(frames[across].at + 2 - 65536), at(frames[across].at + 1), 0},
        {"between two frames' first bytes", at(frames[3].at + 1), at(frames[4].at), 0},
    };
    for (const auto& c : cases) {
        std::vector<const ostrel::test::FlacFrameRead*> within;
        for (const auto& frame : frames) {
            if (at(frame.at) >= c.from && at(frame.at) < c.to && frame.first >= c.earliest) {
                within.push_back(&frame);
            }
        }
        const FlacFramesFound found =
            FlacFramesBetween(fd, c.from, c.to, end, ShapeOf(kManyFrames), c.earliest);
        ASSERT_EQ(found.first.has_value(), !within.empty()) << c.name;
        ASSERT_EQ(found.last.has_value(), !within.empty()) << c.name;
        if (!within.empty()) {
            EXPECT_EQ(found.first->at, at(within.front()->at)) << c.name;
            EXPECT_EQ(found.first->header.first, within.front()->first) << c.name;
            EXPECT_EQ(found.last->at, at(within.back()->at)) << c.name;
            EXPECT_EQ(found.last->header.first, within.back()->first) << c.name;
        }
    }
    close(fd);
}

} // namespace
