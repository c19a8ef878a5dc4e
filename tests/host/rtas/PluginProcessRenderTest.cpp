// The render entry: channel connection with side-chain, latency-compensated master bypass, long and
// tiny host blocks, the delay answer, and no allocation on the way.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "support/AllocationCounter.h"
#include "tests/host/rtas/HostedProcess.h"

namespace {
using T = TestStripPlugin;

// Distinct values per channel and sample: channel c, sample s gives c * 1000 + s + 1.
std::vector<std::vector<float>> Ramp(int channels, int frames)
{
    // Each channel is a copy of this zeroed vector, so the channels have separate memory of equal
    // length.
    const std::vector<float> silence(static_cast<std::size_t>(frames));
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels), silence);
    for (int c = 0; c < channels; ++c) {
        for (int s = 0; s < frames; ++s) {
            // Values this small are exact in a float, so the tests can compare with ==. Channel 2,
            // sample 5 holds 2006.
            buffers[c][s] = float(c * 1000 + s + 1);
        }
    }
    return buffers;
}

// The pointers refer into the given vectors and stay valid only while those live and are not
// resized.
std::vector<float*> Pointers(std::vector<std::vector<float>>& buffers)
{
    std::vector<float*> pointers;
    for (auto& b : buffers) {
        pointers.push_back(b.data());
    }
    return pointers;
}

// A setup with as many outputs as main inputs. The default maximum of 64 is larger than the blocks
// of 8 and 16 frames used with it below, so those are rendered in one piece.
HostedProcess::Setup Type(int channels, int maxBlock = 64)
{
    HostedProcess::Setup setup;
    setup.mainInputs = channels;
    setup.outputs = channels;
    setup.maxBlock = maxBlock;
    return setup;
}

// A failed ASSERT in here leaves only this helper; the calling test carries on with its own
// checks.
void Render(HostedProcess& hosted, std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
            int frames)
{
    auto inputs = Pointers(in);
    auto outputs = Pointers(out);
    ASSERT_EQ(hosted.process->RenderAudio(inputs.data(), outputs.data(), frames), kStatusOK);
}
} // namespace

TEST(PluginProcessRender, StereoSideChainIsTheThirdInput)
{
    HostedProcess hosted(Type(2));
    hosted.process->HostChangesSideChain(true);
    // Channels 0 and 1 are the main inputs and channel 2 is the side-chain, so the plug-in should
    // see 2006 at sample 5 of input 2.
    auto in = Ramp(3, 16);
    auto out = Ramp(2, 16);
    Render(hosted, in, out, 16);
    EXPECT_TRUE(hosted.plugin->InputIsConnected(2));
    EXPECT_EQ(hosted.plugin->mSeen[2][5], in[2][5]);
    EXPECT_EQ(out[1][5], in[1][5]);

    hosted.process->HostChangesSideChain(false);
    // The same three channels are passed again, so zeros on input 2 can come only from the
    // disconnection. The record in mSeen goes on growing across renders, which puts sample 5 of
    // this second block at 16 + 5.
    Render(hosted, in, out, 16);
    EXPECT_FALSE(hosted.plugin->InputIsConnected(2));
    EXPECT_EQ(hosted.plugin->mSeen[2][16 + 5], 0.0); // a disconnected input reads zeros
}

TEST(PluginProcessRender, MonoSideChainIsTheSecondInputAndOneOutput)
{
    HostedProcess hosted(Type(1));
    hosted.process->HostChangesSideChain(true);
    auto in = Ramp(2, 8);
    auto out = Ramp(1, 8);
    Render(hosted, in, out, 8);
    EXPECT_TRUE(hosted.plugin->InputIsConnected(1));
    // Only two input pointers were passed. Input 2 must stay disconnected and read zeros, since
    // the array has no third pointer to follow.
    EXPECT_FALSE(hosted.plugin->InputIsConnected(2));
    EXPECT_TRUE(hosted.plugin->OutputIsConnected(0));
    EXPECT_FALSE(hosted.plugin->OutputIsConnected(1));
    EXPECT_EQ(hosted.plugin->mSeen[1][3], in[1][3]);
    EXPECT_EQ(hosted.plugin->mSeen[2][3], 0.0);
    EXPECT_EQ(out[0][7], in[0][7]);
}

TEST(PluginProcessRender, SideChainNoticeZeroesBuffersOnlyOnAChange)
{
    HostedProcess hosted(Type(2));
    hosted.process->HostChangesSideChain(true);
    auto in = Ramp(3, 8);
    auto out = Ramp(2, 8);
    Render(hosted, in, out, 8); // the side-chain record's scratch buffer holds its ramp now
    auto inputs = Pointers(in);
    auto outputs = Pointers(out);
    // Rendering with the side-chain record marked disconnected shows what its buffer holds.
    auto seenSideChainAfterNotice = [&](bool connected) {
        // The plug-in is driven directly here, because a normal render would connect the
        // side-chain again and overwrite the buffer under test. The channels are connected first
        // and the side-chain marked disconnected after that, so that the mark is the last word.
        hosted.process->HostChangesSideChain(connected);
        hosted.plugin->ConnectHostChannels(2, 2);
        hosted.plugin->MarkInputsConnected(2, 1, false);
        // Taken before the block runs, so first + 3 is sample 3 of this block whatever was
        // recorded before. An untouched buffer gives 2004 there.
        const int first = hosted.plugin->mSeenCount;
        hosted.plugin->ProcessHostBlock(inputs.data(), outputs.data(), 8);
        return hosted.plugin->mSeen[2][first + 3];
    };
    EXPECT_EQ(seenSideChainAfterNotice(true), in[2][3]); // repeated notice: nothing zeroed
    EXPECT_EQ(seenSideChainAfterNotice(false), 0.0);     // a change zeroes
}

TEST(PluginProcessRender, MasterBypassIsTheInputDelayedByTheLatency)
{
    // Latency 0 covers the bypass that passes the input straight through, and 5 the one that needs
    // the delay.
    for (int latency : {0, 5}) {
        HostedProcess hosted(Type(2, 16));
        {
            // The latency is changed under the plug-in's lock, and the inner scope releases it
            // before rendering starts.
            RecMutex::Guard lock(hosted.plugin->PluginLock());
            hosted.plugin->UpdateLatency(latency);
        }
        hosted.process->HostSetControlValue(1, 1);
        const int frames = 40; // three host sub-blocks
        auto in = Ramp(2, frames);
        auto out = Ramp(2, frames);
        Render(hosted, in, out, frames);
        EXPECT_EQ(hosted.plugin->mBlocks, 0) << "processing must not run while bypassed";
        EXPECT_TRUE(hosted.plugin->IsHostBypassed());
        for (int c = 0; c < 2; ++c) {
            for (int s = 0; s < frames; ++s) {
                // With latency 5, samples 0 to 4 are silent and sample 5 of channel 0 is 1, the
                // first input value. Sample 16 opens the second sub-block and needs input sample
                // 11 from the first, so the delay has to carry its content across sub-blocks.
                const float expected = s >= latency ? in[c][s - latency] : 0.0f;
                ASSERT_EQ(out[c][s], expected)
                    << "latency " << latency << " channel " << c << " sample " << s;
            }
        }
        int answer = -1;
        hosted.process->HostLatency(&answer);
        EXPECT_EQ(answer, latency);
    }
}

TEST(PluginProcessRender, LongHostBlocksAreRenderedInPiecesOfTheMaximum)
{
    HostedProcess hosted(Type(2, 16));
    const int frames = 50;
    auto in = Ramp(2, frames);
    auto out = Ramp(2, frames);
    for (auto& channel : out) {
        // The ramp would already equal the input, so the output gets a value the input never has.
        // Any sample left unrendered then breaks the comparison of the whole buffers.
        std::fill(channel.begin(), channel.end(), -1.0f);
    }
    Render(hosted, in, out, frames);
    // 50 frames at a maximum of 16 make 16 + 16 + 16 + 2, which is four blocks with the short one
    // last.
    EXPECT_EQ(hosted.plugin->mBlocks, 4);
    EXPECT_EQ(hosted.plugin->mLargestBlock, 16);
    EXPECT_EQ(out, in);
    EXPECT_FALSE(hosted.plugin->IsHostBypassed());
}

TEST(PluginProcessRender, BlocksOfOneSample)
{
    HostedProcess hosted(Type(2));
    auto in = Ramp(2, 9);
    auto out = Ramp(2, 9);
    std::vector<float> collected;
    for (int s = 0; s < 9; ++s) {
        // Each pass hands over pointers to the single sample s, so the process must carry nothing
        // over from the pointers of an earlier call.
        float* inputs[] = {&in[0][s], &in[1][s]};
        float one[2] = {};
        float* outputs[] = {&one[0], &one[1]};
        ASSERT_EQ(hosted.process->RenderAudio(inputs, outputs, 1), kStatusOK);
        collected.push_back(one[1]);
    }
    EXPECT_EQ(collected, in[1]);
    EXPECT_EQ(hosted.plugin->mBlocks, 9);
}

TEST(PluginProcessRender, RenderingAllocatesNothing)
{
    HostedProcess hosted(Type(2, 32));
    hosted.process->HostChangesSideChain(true);
    auto in = Ramp(3, 100);
    auto out = Ramp(2, 100);
    // Built before the counter starts, since these vectors allocate. The 100 frames exceed the
    // maximum of 32, so the splitting into 32 + 32 + 32 + 4 is counted too.
    auto inputs = Pointers(in);
    auto outputs = Pointers(out);
    hosted.process->RenderAudio(inputs.data(), outputs.data(), 100); // warm up
    ostrel::test::AllocationCounter counter;
    hosted.process->RenderAudio(inputs.data(), outputs.data(), 100);
    // Switching the bypass on inside the counted stretch covers the control change and the
    // bypassed render as well as normal processing.
    hosted.process->HostSetControlValue(1, 1);
    hosted.process->RenderAudio(inputs.data(), outputs.data(), 100);
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(PluginProcessRender, WithoutAPlugInNothingIsTouched)
{
    CEffectProcess::SetNextEnvironment(CEffectProcess::Environment());
    PluginProcessRTAS empty(PluginGroup::kPluginCode, nullptr);
    // Publishing without a plug-in must be harmless and add no control at all, not even the master
    // bypass.
    empty.PublishHostControls();
    EXPECT_EQ(empty.ControlCount(), 0);
    float in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
    float* inputs[] = {in, in};
    float* outputs[] = {out, out};
    // Rendering still answers OK, and the 9 in the output shows that the buffer was neither copied
    // into nor cleared.
    EXPECT_EQ(empty.RenderAudio(inputs, outputs, 4), kStatusOK);
    EXPECT_EQ(out[3], 9.0f);
}
