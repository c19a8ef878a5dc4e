// Plug-in base audio path: conversions, connections, bypass through the latency delay line.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/ChannelArrays.h"
#include "support/AllocationCounter.h"
#include "tests/core/RecordingPlugin.h"

namespace {

// Processing that is plainly not the dry signal: each output is its input halved and inverted.
class HalvingPlugin : public RecordingPlugin {
public:
    using RecordingPlugin::RecordingPlugin;
    // Multiplying by -0.5 is exact for the samples used here, so the tests can compare with plain
    // equality.
    void ProcessBlock(double** inputs, double** outputs, int frames) override
    {
        ++mBlocks;
        for (int k = 0; k < NOutChannels(); ++k)
            for (int s = 0; s < frames; ++s)
                outputs[k][s] = -0.5 * inputs[k][s];
    }
    int mBlocks = 0;
};

// Host-side float buffers for three inputs (two main channels, side-chain) and two outputs.
struct HostBlock {
    // Inputs start at zero. Outputs start at 777, which no test signal produces, so a sample that
    // was never written can be told from silence.
    explicit HostBlock(int frames, float fill = 777.0f)
        : in(3, std::vector<float>(frames)), out(2, std::vector<float>(frames, fill))
    {
        for (int k = 0; k < 3; ++k)
            inPtrs[k] = in[k].data();
        for (int k = 0; k < 2; ++k)
            outPtrs[k] = out[k].data();
    }
    std::vector<std::vector<float>> in, out;
    // These point into the vectors above. Resizing a vector could leave them dangling, and a
    // copied HostBlock would still point into the original, so it is passed by reference.
    float* inPtrs[3];
    float* outPtrs[2];
};

// Sample t of channel k of the test signal: exact in float, distinct per channel, never zero.
float Signal(int k, long t)
{
    // The factor runs from 1 to 1000, so the largest magnitude is 1000000, below the 2^24 up to
    // which float holds every integer. The pattern repeats after 1000 samples, well beyond the
    // longest latency tested.
    return static_cast<float>((t % 1000) + 1) * (k == 0 ? 1.0f : k == 1 ? -1.0f : 1000.0f);
}

// Runs one host block: inputs are imported and outputs bound before rendering, because the render
// calls take only a frame count and work on what was set up before.
void Render(PluginBase& plug, HostBlock& block, int frames, bool bypassed)
{
    plug.ImportHostInputs(0, plug.NInChannels(), block.inPtrs, frames);
    plug.BindHostOutputs(0, plug.NOutChannels(), block.outPtrs);
    plug.SetHostBypassed(bypassed);
    if (bypassed)
        plug.RenderBypassed(frames);
    else
        plug.RenderProcessed(frames);
}

} // namespace

TEST(PluginBaseAudio, BypassIsTheInputDelayedByTheLatencyAcrossRandomBlocks)
{
    // Zero means no delay, one is the shortest, and 300 exceeds the largest block of 256, so
    // delayed samples must survive across several calls.
    for (int latency : {0, 1, 64, 300}) {
        HalvingPlugin plug(1, "2-1 3-2", latency, 256);
        // The seed depends only on the latency, which makes a failing sequence repeatable.
        std::mt19937 rng(latency + 7);
        std::uniform_int_distribution<int> blockSize(1, 256);
        long t = 0;
        for (int block = 0; block < 60; ++block) {
            const int frames = blockSize(rng);
            const bool bypassed = (rng() & 1) != 0;
            HostBlock host(frames);
            for (int k = 0; k < 3; ++k)
                for (int s = 0; s < frames; ++s)
                    host.in[k][s] = Signal(k, t + s);
            Render(plug, host, frames, bypassed);
            for (int k = 0; k < 2; ++k)
                for (int s = 0; s < frames; ++s) {
                    // With latency 64, sample 10 of the first block gives -54, before the stream
                    // began, so silence is expected. At t = 100 the same sample gives 46, and
                    // channel 0 must deliver 47.
                    const long src = t + s - latency;
                    const float dry = src < 0 ? 0.0f : Signal(k, src);
                    // The dry signal may come from blocks that were processed, not bypassed, so
                    // the delay line has to be fed in both modes. Processed output is expected
                    // without added delay.
                    const float expected = bypassed ? dry : -0.5f * Signal(k, t + s);
                    ASSERT_EQ(host.out[k][s], expected)
                        << "latency " << latency << " block " << block << " ch " << k << " s " << s;
                }
            t += frames;
        }
    }
}

TEST(PluginBaseAudio, LatencyChangeClearsTheRing)
{
    RecordingPlugin plug(1, "2-1 3-2", 64, 128);
    HostBlock host(128);
    for (int s = 0; s < 128; ++s)
        host.in[0][s] = host.in[1][s] = 1.0f;
    // Fills the ring with ones. If the latency change kept them, the first 32 samples of the next
    // block would be 1 and not 0.
    Render(plug, host, 128, true);
    plug.UpdateLatency(32);
    Render(plug, host, 128, true);
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(host.out[0][s], s < 32 ? 0.0f : 1.0f) << s;
    plug.UpdateLatency(0);
    EXPECT_TRUE(plug.GetLatencyDelayLine()->Empty());
    // With the delay line empty, bypass passes the input straight through, so even the first
    // sample is already 1.
    Render(plug, host, 128, true);
    EXPECT_EQ(host.out[1][0], 1.0f);
}

TEST(PluginBaseAudio, SideChainIsNeverCopiedToAnOutput)
{
    RecordingPlugin wide(1, "3-2", 0, 16);
    HostBlock host(16);
    for (int s = 0; s < 16; ++s) {
        host.in[0][s] = 1.0f;
        host.in[1][s] = 2.0f;
        host.in[2][s] = 3.0f;
    }
    Render(wide, host, 16, true);
    // Each input has its own constant, so the value names its source; a 3 here would be the
    // side-chain.
    EXPECT_EQ(host.out[0][5], 1.0f);
    EXPECT_EQ(host.out[1][5], 2.0f);
}

TEST(PluginBaseAudio, MonoSideChainLandsInTheSecondChannelRecord)
{
    // Mono configuration: the host connects the main input and the side-chain, a prefix of two.
    class Capture : public RecordingPlugin {
    public:
        Capture() : RecordingPlugin(1, "2-1 3-2", 0, 8) {}
        void ProcessBlock(double** inputs, double** outputs, int frames) override
        {
            // Reads all three inputs, connected or not, so an unconnected channel needs a valid
            // buffer too. The last frame is taken to show that the whole block was converted.
            for (int k = 0; k < 3; ++k)
                seen[k] = inputs[k][frames - 1];
            // The base processing carries input 0 to output 0, which the check of the host output
            // below relies on.
            PluginBase::ProcessBlock(inputs, outputs, frames);
        }
        double seen[3] = {};
    } plug;
    plug.MarkInputsConnected(0, 2, true);
    // Must precede the import. The host array has two pointers although three channels are
    // requested, and the third must not be looked up.
    plug.MarkInputsConnected(2, 1, false);
    plug.MarkOutputsConnected(0, 1, true);
    // The same holds for outputs: one host pointer serves a range of two.
    plug.MarkOutputsConnected(1, 1, false);
    std::vector<float> main(8, 0.25f), side(8, -0.75f), out(8, 9.0f);
    float* ins[] = {main.data(), side.data()};
    float* outs[] = {out.data()};
    plug.ImportHostInputs(0, 3, ins, 8);
    plug.BindHostOutputs(0, 2, outs);
    plug.RenderProcessed(8);
    EXPECT_EQ(plug.seen[0], 0.25);
    EXPECT_EQ(plug.seen[1], -0.75);
    EXPECT_EQ(plug.seen[2], 0.0); // reads its own, zeroed buffer
    EXPECT_EQ(out[3], 0.25f);
    EXPECT_FALSE(plug.InputIsConnected(2));
    // Indices outside the channel range answer false, at the upper end here and below zero in the
    // next check.
    EXPECT_FALSE(plug.InputIsConnected(3));
    EXPECT_FALSE(plug.OutputIsConnected(-1));
}

TEST(PluginBaseAudio, HostBuffersGoToConnectedChannelsInOrder)
{
    class Capture : public RecordingPlugin {
    public:
        Capture() : RecordingPlugin(1, "2-1 3-2", 0, 4) {}
        void ProcessBlock(double** inputs, double**, int) override
        {
            for (int k = 0; k < 3; ++k)
                seen[k] = inputs[k][0];
        }
        double seen[3] = {};
    } plug;
    // Host pointers are counted over connected channels, not by channel number: with channel 0
    // off, the first buffer goes to channel 1 and the second to channel 2.
    plug.MarkInputsConnected(0, 1, false);
    std::vector<float> a(4, 1.0f), b(4, 2.0f);
    float* ins[] = {a.data(), b.data()};
    plug.ImportHostInputs(0, 3, ins, 4);
    plug.RenderProcessed(4);
    EXPECT_EQ(plug.seen[0], 0.0);
    EXPECT_EQ(plug.seen[1], 1.0);
    EXPECT_EQ(plug.seen[2], 2.0);
}

TEST(PluginBaseAudio, UnconnectedOutputsAreNotConverted)
{
    HalvingPlugin plug(1, "2-1 3-2", 0, 32);
    HostBlock host(32, 777.0f);
    for (int s = 0; s < 32; ++s)
        host.in[0][s] = host.in[1][s] = 2.0f;
    plug.MarkOutputsConnected(0, 1, false);
    // The second output is the only connected one, so it takes the first host buffer.
    float* outs[] = {host.out[1].data()};
    plug.ImportHostInputs(0, 3, host.inPtrs, 32);
    plug.BindHostOutputs(0, 2, outs);
    plug.RenderProcessed(32);
    // The fill value is still there, so nothing was written to this buffer; the other one holds
    // -0.5 * 2 = -1.
    EXPECT_EQ(host.out[0][0], 777.0f);
    EXPECT_EQ(host.out[1][0], -1.0f);
}

TEST(PluginBaseAudio, LongerHostBlocksNeverOverrunTheBuffers)
{
    HalvingPlugin plug(1, "2-1 3-2", 16, 64);
    HostBlock host(200);
    for (int s = 0; s < 200; ++s)
        host.in[0][s] = host.in[1][s] = 4.0f;
    Render(plug, host, 200, false);
    // The block buffers hold 64 frames of the 200 asked for. Index 63 is the last processed
    // sample, 4 * -0.5 = -2, and from 64 to the end the host gets silence.
    EXPECT_EQ(host.out[0][63], -2.0f);
    EXPECT_EQ(host.out[0][64], 0.0f);
    EXPECT_EQ(host.out[1][199], 0.0f);
    Render(plug, host, 200, true);
    // Index 16 minus the latency of 16 is sample 0 of this same block, so the 4 does not depend on
    // what the ring held before. Index 150 again lies past the 64 frames.
    EXPECT_EQ(host.out[0][16], 4.0f);
    EXPECT_EQ(host.out[0][150], 0.0f);
}

TEST(PluginBaseAudio, BuffersAreSizedOnlyOnAChange)
{
    RecordingPlugin plug(1, "2-1 3-2", 0, 8);
    std::vector<float> a(8, 3.0f);
    // One buffer can stand for all three inputs because importing only reads from it.
    float* ins[] = {a.data(), a.data(), a.data()};
    plug.ImportHostInputs(0, 3, ins, 8);
    EXPECT_EQ(plug.ResizeBlockBuffers(8), 8);
    // Unchanged: the imported samples are still there and reach the outputs.
    std::vector<float> out0(8), out1(8);
    float* outs[] = {out0.data(), out1.data()};
    plug.BindHostOutputs(0, 2, outs);
    plug.RenderProcessed(8);
    EXPECT_EQ(out1[7], 3.0f);
    plug.ClearChannelBuffers();
    plug.MarkInputsConnected(0, 3, false);
    // There is no new import or bind: the earlier output pointers still apply, and the zeros from
    // the cleared buffers replace the 3 written before.
    plug.RenderProcessed(8);
    EXPECT_EQ(out1[7], 0.0f);
}

// Every finite float reaches the processing bit for bit; infinities and NaNs of either sign come in
// as +0. On the way out, a value that overflows float is caught and the block goes out silent.
TEST(PluginBaseAudio, OnlyFiniteSamplesCrossTheConversions)
{
    class Relay : public RecordingPlugin {
    public:
        Relay() : RecordingPlugin(1, "2-1 3-2", 0, 16) {}
        void ProcessBlock(double** inputs, double** outputs, int frames) override
        {
            seen.assign(inputs[0], inputs[0] + frames);
            // Copies all eight samples whatever the frame count, so renders here must ask for
            // eight; the buffers have room for sixteen.
            for (int k = 0; k < 2; ++k)
                std::copy(send.begin(), send.end(), outputs[k]);
        }
        std::vector<double> seen;
        std::vector<double> send = std::vector<double>(8, 0.25);
    } plug;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float in[8] = {-0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::lowest(),
                         inf,
                         -inf,
                         nan,
                         -nan};
    std::vector<float> a(in, in + 8), out0(8, 9.0f), out1(8, 9.0f);
    float* ins[] = {a.data(), a.data(), a.data()};
    float* outs[] = {out0.data(), out1.data()};
    plug.ImportHostInputs(0, 3, ins, 8);
    plug.BindHostOutputs(0, 2, outs);
    plug.RenderProcessed(8);
    ASSERT_EQ(plug.seen.size(), 8u);
    // Compared as bit patterns because -0.0 == +0.0 would hide a lost sign. Widening a float to
    // double is exact, so the expected bits are well defined.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plug.seen[s]), std::bit_cast<std::uint64_t>(double(in[s])))
            << s;
    // All bits zero means +0; a negative zero would fail here.
    for (int s = 4; s < 8; ++s)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(plug.seen[s]), 0u) << s;
    EXPECT_EQ(out1[7], 0.25f);

    plug.send[5] = -1e300; // finite as a double, -infinity as a float
    // Sends the same block again with one sample changed. That sample silences the whole block,
    // including the valid 0.25 values around it.
    plug.RenderProcessed(8);
    EXPECT_EQ(out0, std::vector<float>(8, 0.0f));
    EXPECT_EQ(out1, std::vector<float>(8, 0.0f));
}

TEST(PluginBaseAudio, RenderingAllocatesNothing)
{
    HalvingPlugin plug(1, "2-1 3-2", 64, 128);
    HostBlock host(128);
    // Created after the plug-in and the host buffers, so that their allocations are not counted.
    ostrel::test::AllocationCounter counter;
    for (int i = 0; i < 4; ++i) {
        // Even rounds are bypassed and odd ones processed, so both paths run twice, with 100
        // frames inside the 128 prepared.
        Render(plug, host, 100, i % 2 == 0);
        plug.MarkInputsConnected(0, 3, true);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(ChannelArrays, CopyAndClear)
{
    double src[3] = {1, 2, 3};
    double dst[5] = {9, 9, 9, 9, 9};
    // A null source or destination makes the copy do nothing, so dst keeps its nines.
    CopySamplesAt(nullptr, dst, 3, 0);
    CopySamplesAt(src, nullptr, 3, 0);
    EXPECT_EQ(dst[0], 9.0);
    // The offset applies to the destination alone: dst becomes 9, 9, 1, 2, 3. Applied to src as
    // well, it would read past its three samples.
    CopySamplesAt(src, dst, 3, 2);
    EXPECT_EQ(dst[1], 9.0);
    EXPECT_EQ(dst[4], 3.0);
    double* channels[] = {dst, src};
    // Clears three samples in each of two channels: dst[3] lies beyond them and keeps its 2.
    ClearChannelArrays(channels, 3, 2);
    EXPECT_EQ(dst[2], 0.0);
    EXPECT_EQ(dst[3], 2.0);
    EXPECT_EQ(src[2], 0.0);
}
