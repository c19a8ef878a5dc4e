// Silence put into a stream of frames at places of its own, read in blocks of any size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/SilenceSplices.h"

namespace {

// A stream of frames 1, 2, 3... (two channels: k and -k), of length frames, read through the splices in
// blocks of block frames; what comes out, by frame, and the reads' counts.
struct Reading {
    std::vector<float> frames; // each frame's first channel
    std::vector<std::int64_t> counts;
};

Reading ReadThrough(SilenceSplices& splices, std::int64_t length, std::int64_t block)
{
    std::int64_t next = 1;
    const SilenceSplices::StreamRead stream = [&](float* into, std::int64_t wanted) {
        std::int64_t given = 0;
        for (; given < wanted && next <= length; ++given, ++next) {
            into[2 * given] = float(next);
            into[2 * given + 1] = -float(next);
        }
        return given;
    };
    Reading reading;
    std::vector<float> buffer(std::size_t(2 * block));
    for (std::int64_t got = block; got == block;) {
        got = splices.Read(buffer.data(), block, 2, stream);
        reading.counts.push_back(got);
        for (std::int64_t k = 0; k < got; ++k) {
            reading.frames.push_back(buffer[std::size_t(2 * k)]);
            EXPECT_EQ(buffer[std::size_t(2 * k + 1)], -buffer[std::size_t(2 * k)]) << "frame " << k;
        }
    }
    return reading;
}

// Each splice's silence comes before the stream's frame at its place, at every block size; a splice at
// the stream's end follows its last frame; one past where the stream ends gives nothing; reads give
// fewer frames than asked for only at the end, and none after it.
TEST(SilenceSplices, PutEachSilenceBeforeItsFrame)
{
    const struct {
        const char* name;
        std::vector<SilenceSplices::Splice> splices;
        std::int64_t length;
        std::vector<float> expected;
    } cases[] = {
        {"none", {}, 4, {1, 2, 3, 4}},
        {"at the start", {{0, 2}}, 3, {0, 0, 1, 2, 3}},
        {"in the middle", {{2, 3}}, 4, {1, 2, 0, 0, 0, 3, 4}},
        {"two, one after the other's place", {{1, 1}, {2, 2}}, 3, {1, 0, 2, 0, 0, 3}},
        {"two at one place", {{1, 1}, {1, 2}}, 2, {1, 0, 0, 0, 2}},
        {"at the end", {{3, 2}}, 3, {1, 2, 3, 0, 0}},
        {"past the end, which the stream does not reach", {{5, 2}}, 3, {1, 2, 3}},
        {"of no frames", {{1, 0}}, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        for (const std::int64_t block : {1, 2, 3, 64}) {
            SilenceSplices splices(c.splices);
            const Reading reading = ReadThrough(splices, c.length, block);
            EXPECT_EQ(reading.frames, c.expected) << c.name << ", blocks of " << block;
            for (std::size_t k = 0; k + 1 < reading.counts.size(); ++k) {
                EXPECT_EQ(reading.counts[k], block) << c.name << ", blocks of " << block << ", read " << k;
            }
        }
    }
}

TEST(SilenceSplices, CountAllTheirSilenceAndStartAgainWhenRewound)
{
    SilenceSplices splices({{1, 2}, {3, 4}});
    EXPECT_EQ(splices.Frames(), 6);
    const Reading first = ReadThrough(splices, 4, 3);
    splices.Rewind();
    EXPECT_EQ(ReadThrough(splices, 4, 2).frames, first.frames);
    EXPECT_EQ(first.frames, (std::vector<float>{1, 0, 0, 2, 3, 0, 0, 0, 0, 4}));
}

} // namespace
