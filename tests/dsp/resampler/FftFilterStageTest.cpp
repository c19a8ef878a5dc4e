// One 2x stage on its own: per-call counts, discard, decimation phase, refusals and in-place running.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dsp/resampler/FftFilterStage.h"
#include "dsp/resampler/FilterKernelCache.h"
#include "dsp/resampler/ResamplerTestSignals.h"

using resamplertest::Noise;

namespace {

// Apart from the check of the start figures, these tests feed noise to single stages and compare
// counts and output pointers with derived numbers, or samples bit for bit with a second stage.
// InitStage binds a stage to a kernel from the shared cache, where a transition band of 4 gives
// 256-sample blocks and 34 gives 32-sample ones. Process takes the address of an output pointer. A
// stage first drops as many samples as its latency and may move that pointer past them, so results
// are read from the returned pointer and not from the start of the buffer.
void InitStage(FftFilterStage& stage, double transitionBand, FftFilterStageKind kind)
{
    stage.Init(FilterKernelCache::Acquire(0.5, transitionBand, 63.5, 0), kind);
}

} // namespace

TEST(FftFilterStage, StartStateOfBothDesigns)
{
    FftFilterStage narrow, wide;
    InitStage(narrow, 4.0, FftFilterStageKind::Up2x);
    InitStage(wide, 34.0, FftFilterStageKind::Down2x);
    EXPECT_EQ(narrow.BlockLength(), 256);
    // The latency is the block length plus the kernel's half length: 256 + 126 = 382 here, and 32
    // + 15 = 47 for the wide design.
    EXPECT_EQ(narrow.Latency(), 382);
    EXPECT_EQ(narrow.Kind(), FftFilterStageKind::Up2x);
    EXPECT_EQ(wide.BlockLength(), 32);
    EXPECT_EQ(wide.Latency(), 47);
    EXPECT_EQ(wide.Kind(), FftFilterStageKind::Down2x);
}

TEST(FftFilterStage, UpStageFedThirtyTwoPerCallDiscardsThenStreams)
{
    FftFilterStage stage;
    InitStage(stage, 4.0, FftFilterStageKind::Up2x);
    const std::vector<double> input = Noise(32 * 10, 1u);
    std::vector<double> out(64);
    for (int call = 0; call < 10; ++call) {
        double* position = out.data();
        const int count = stage.Process(input.data() + 32 * call, &position, 32);
        // Each call turns 32 samples into 64, and 382 must be dropped. Five calls make 320, all
        // dropped. The sixth reaches 384, so only its last 2 samples survive, at offset 62.
        if (call < 5) {
            EXPECT_EQ(count, 0) << "call " << call;
            EXPECT_EQ(position, out.data());
        } else if (call == 5) {
            EXPECT_EQ(count, 2);
            EXPECT_EQ(position, out.data() + 62);
        } else {
            EXPECT_EQ(count, 64) << "call " << call;
            EXPECT_EQ(position, out.data());
        }
    }
}

TEST(FftFilterStage, DownStageFedThreePerCallKeepsEverySecondSample)
{
    // Reference: the same stream through a second stage in one call, past the discard.
    const int total = 382 + 3 * 40;
    const std::vector<double> input = Noise(total, 2u);
    FftFilterStage reference;
    InitStage(reference, 4.0, FftFilterStageKind::Down2x);
    std::vector<double> whole = input;
    double* wholeOut = whole.data();
    // This runs in place. Of the 502 samples 382 are dropped, and every second one of the
    // remaining 120 is kept, which makes 60.
    const int wholeCount = reference.Process(whole.data(), &wholeOut, total);
    ASSERT_EQ(wholeCount, 60);

    FftFilterStage stage;
    InitStage(stage, 4.0, FftFilterStageKind::Down2x);
    std::vector<double> scratch(382);
    double* position = scratch.data();
    // Feeding exactly the latency uses up the discard without any output, so the loop below starts
    // on the first sample that is kept.
    ASSERT_EQ(stage.Process(input.data(), &position, 382), 0);
    std::vector<double> collected;
    // Counted from the end of the discard, even offsets are kept. Call 0 covers offsets 0 to 2 and
    // keeps two, call 1 covers 3 to 5 and keeps only 4, call 2 covers 6 to 8 and keeps two again.
    // The phase must therefore carry over from call to call.
    const int expectedCounts[] = {2, 1, 2, 1};
    for (int call = 0; call < 40; ++call) {
        std::vector<double> buffer(input.begin() + 382 + 3 * call, input.begin() + 385 + 3 * call);
        double* out = buffer.data();
        const int count = stage.Process(buffer.data(), &out, 3);
        EXPECT_EQ(count, expectedCounts[call % 4]) << "call " << call;
        // Copied at once, because out points into buffer, which is destroyed at the end of this
        // pass.
        collected.insert(collected.end(), out, out + count);
    }
    ASSERT_EQ(collected.size(), 60u);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(collected[i], wholeOut[i]) << "sample " << i;
}

TEST(FftFilterStage, EmptyCallChangesNothingAndOversizedCallIsRefused)
{
    const std::vector<double> input = Noise(400, 3u);
    FftFilterStage a, b;
    InitStage(a, 34.0, FftFilterStageKind::Up2x);
    InitStage(b, 34.0, FftFilterStageKind::Up2x);
    // Only b gets this limit, so 101 below is the smallest count it must refuse.
    b.SetMaxInput(100);
    std::vector<double> outA(800), outB(800);
    double* pa = outA.data();
    double* pb = outB.data();
    EXPECT_EQ(b.Process(input.data(), &pb, 0), 0);
    EXPECT_EQ(b.Process(input.data(), &pb, 101), 0);
    EXPECT_EQ(b.Process(input.data(), &pb, -1), 0);
    EXPECT_EQ(pb, outB.data());
    // b must still be exactly where a fresh stage is: a pending discard included.
    const int countA = a.Process(input.data(), &pa, 100);
    const int countB = b.Process(input.data(), &pb, 100);
    // 100 inputs become 200 samples, less the 47 dropped: 153.
    ASSERT_EQ(countA, 200 - 47);
    ASSERT_EQ(countB, countA);
    EXPECT_EQ(pa - outA.data(), pb - outB.data());
    for (int i = 0; i < countA; ++i)
        EXPECT_EQ(pa[i], pb[i]);
}

TEST(FftFilterStage, DownStageInPlaceEqualsSeparateOutput)
{
    const std::vector<double> input = Noise(1000, 4u);
    FftFilterStage inPlace, separate;
    InitStage(inPlace, 34.0, FftFilterStageKind::Down2x);
    InitStage(separate, 34.0, FftFilterStageKind::Down2x);
    for (int start = 0, call = 0; start < 1000; ++call) {
        // The sizes cycle through 37, 50 and 63, so odd counts shift the decimation phase between
        // calls; the last call gets the 13 samples left over. The first call stays below the
        // latency of 47 and the second crosses it.
        const int n = std::min(37 + 13 * (call % 3), 1000 - start);
        std::vector<double> buffer(input.begin() + start, input.begin() + start + n);
        std::vector<double> out(n);
        double* p1 = buffer.data();
        double* p2 = out.data();
        // Input and output share one buffer here, so no output sample may land on an input sample
        // that is still to be read.
        const int c1 = inPlace.Process(buffer.data(), &p1, n);
        const int c2 = separate.Process(input.data() + start, &p2, n);
        ASSERT_EQ(c1, c2);
        EXPECT_EQ(p1 - buffer.data(), p2 - out.data());
        for (int i = 0; i < c1; ++i)
            ASSERT_EQ(p1[i], p2[i]);
        start += n;
    }
}

TEST(FftFilterStage, ResetReturnsToTheStartState)
{
    const std::vector<double> input = Noise(300, 5u);
    FftFilterStage used, fresh;
    InitStage(used, 34.0, FftFilterStageKind::Up2x);
    InitStage(fresh, 34.0, FftFilterStageKind::Up2x);
    std::vector<double> out1(600), out2(600);
    double* p = out1.data();
    used.Process(input.data(), &p, 300);
    // The 300 inputs have taken the stage past its discard. Reset must bring that back too, so
    // that the next run again drops 47 of 600 samples and returns 553.
    used.Reset();
    double* p1 = out1.data();
    double* p2 = out2.data();
    const int c1 = used.Process(input.data(), &p1, 300);
    const int c2 = fresh.Process(input.data(), &p2, 300);
    ASSERT_EQ(c1, c2);
    for (int i = 0; i < c1; ++i)
        ASSERT_EQ(p1[i], p2[i]);
}
