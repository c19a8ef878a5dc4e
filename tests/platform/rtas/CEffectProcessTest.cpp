// The library's process: environment, control value paths with the immediate echo, bypass, side-chain.
#include <gtest/gtest.h>

#include <vector>

#include "platform/rtas/LibraryError.h"
#include "tests/platform/rtas/RecordingProcess.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {
// Drives a RecordingProcess from both the plug-in's and the host's side and checks who hears of
// each change. The fixture queues an environment, constructs the process that takes it, then
// publishes three controls: bypass at 1, gain at 2 and mode at 3. What the process tells the host
// arrives in this log through the callbacks, while what reaches the plug-in is recorded in the
// process itself. Comparing the two records separates a plug-in's set, which both sides see, from
// a host's set and a silent store.
struct HostLog {
    std::vector<std::pair<int, int>> touches; // index, touched
    std::vector<std::pair<int, int>> values;  // index, value
};

OstrelHostCallbacks LoggingCallbacks(HostLog& log)
{
    // Value initialisation leaves the callbacks that are not set here null.
    OstrelHostCallbacks callbacks{};
    // The callbacks are plain function pointers whose lambdas capture nothing, so the log travels
    // as the context and must outlive every process that uses it.
    callbacks.context = &log;
    callbacks.controlTouched = [](void* context, int32_t index, int32_t touched) {
        static_cast<HostLog*>(context)->touches.emplace_back(index, touched);
    };
    callbacks.controlValueSent = [](void* context, int32_t index, int32_t value) {
        static_cast<HostLog*>(context)->values.emplace_back(index, value);
    };
    return callbacks;
}

class CEffectProcessTest : public ::testing::Test {
protected:
    CEffectProcessTest()
    {
        CEffectProcess::Environment environment;
        environment.sampleRate = 48000;
        environment.maxBlock = 256;
        environment.mainInputs = 1;
        environment.outputs = 1;
        environment.callbacks = LoggingCallbacks(log);
        // This has to precede construction, because the next process constructed takes the
        // environment and later ones get the defaults.
        CEffectProcess::SetNextEnvironment(environment);
        process = std::make_unique<RecordingProcess>();
        process->PublishHostControls();
    }
    // Declared before the process, so it is destroyed after it and the context pointer stays valid
    // throughout.
    HostLog log;
    std::unique_ptr<RecordingProcess> process;
};
} // namespace

TEST_F(CEffectProcessTest, TakesTheEnvironmentGivenBeforeConstruction)
{
    EXPECT_EQ(process->HostSampleRate(), 48000);
    EXPECT_EQ(process->MaxBlockSize(), 256);
    EXPECT_EQ(process->MainInputCount(), 1);
    // The next process gets the defaults again; a host without a maximum block gets 32.
    RecordingProcess other;
    EXPECT_EQ(other.HostSampleRate(), 44100);
    EXPECT_EQ(other.MaxBlockSize(), CEffectProcess::kDefaultMaxBlock);
    EXPECT_NE(other.MessageId(), process->MessageId());
}

TEST_F(CEffectProcessTest, ControlsCountFromOneInOrderOfAdding)
{
    EXPECT_EQ(process->ControlCount(), 3);
    EXPECT_FALSE(process->IsValidControlIndex(0));
    EXPECT_TRUE(process->IsValidControlIndex(3));
    EXPECT_FALSE(process->IsValidControlIndex(4));
    EXPECT_EQ(FourCCText(process->GetControl(2)->Code()), "gain");
    EXPECT_EQ(process->GetControl(4), nullptr);
}

TEST_F(CEffectProcessTest, ASetFromThePlugInReachesTheHostAndComesStraightBack)
{
    EXPECT_EQ(process->SetControlValue(3, 2), kStatusOK);
    EXPECT_EQ(log.values, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(process->changes, std::vector<int>{3});
    // The -1 start would expose a read that reported success without writing anything.
    std::int32_t value = -1;
    process->ReadControlValue(3, &value);
    EXPECT_EQ(value, 2);
}

TEST_F(CEffectProcessTest, StoringTellsNobodyAndHostSetsReachOnlyThePlugIn)
{
    process->StoreControlValue(2, 1000);
    EXPECT_TRUE(process->changes.empty());
    process->HostSetControlValue(2, 5000);
    EXPECT_EQ(process->changes, std::vector<int>{2});
    EXPECT_TRUE(log.values.empty());
}

TEST_F(CEffectProcessTest, InvalidIndicesChangeNothing)
{
    // With three controls numbered from 1, these are the two values just below the range and the
    // one just above.
    for (int index : {0, -1, 4}) {
        EXPECT_EQ(process->SetControlValue(index, 1), kStatusBadArgument);
        EXPECT_EQ(process->HostSetControlValue(index, 1), kStatusBadArgument);
        EXPECT_EQ(process->TouchControl(index), kStatusBadArgument);
        std::int32_t value = 9;
        // Unlike the setters, reading an invalid index succeeds and writes 0; the 9 beforehand
        // proves the write.
        EXPECT_EQ(process->ReadControlValue(index, &value), kStatusOK);
        EXPECT_EQ(value, 0);
    }
    EXPECT_TRUE(process->changes.empty());
    EXPECT_TRUE(log.values.empty());
    EXPECT_TRUE(log.touches.empty());
}

TEST_F(CEffectProcessTest, TouchAndReleaseFrameAGesture)
{
    process->TouchControl(2);
    EXPECT_TRUE(process->IsControlTouched(2));
    process->ReleaseControl(2);
    EXPECT_FALSE(process->IsControlTouched(2));
    EXPECT_EQ(log.touches, (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}}));
}

TEST_F(CEffectProcessTest, BypassFollowsTheMasterBypassControl)
{
    EXPECT_FALSE(process->IsBypassed());
    // Index 1 counts as the bypass because PublishHostControls named it with SetMasterBypassIndex.
    process->HostSetControlValue(1, 1);
    EXPECT_TRUE(process->IsBypassed());
    std::int32_t byDefault = -1;
    // The default must stay 0 although the current value is now 1.
    process->ReadControlDefault(1, &byDefault);
    EXPECT_EQ(byDefault, 0);
}

TEST_F(CEffectProcessTest, SideChainNoticesSetTheFlag)
{
    process->HostChangesSideChain(true);
    EXPECT_TRUE(process->IsSideChainConnected());
    EXPECT_EQ(process->sideChainNotices, 1);
    process->HostChangesSideChain(false);
    EXPECT_FALSE(process->IsSideChainConnected());
}

TEST_F(CEffectProcessTest, RenderFlushesDenormalsOnlyForTheCall)
{
    float in[4] = {1, 2, 3, 4};
    float out[4] = {};
    float* inputs[] = {in};
    float* outputs[] = {out};
#if defined(__SSE__) || defined(__x86_64__)
    // Taken before the call so that the floating-point control state can be compared afterwards.
    const unsigned before = _mm_getcsr();
#endif
    EXPECT_EQ(process->RenderAudio(inputs, outputs, 4), kStatusOK);
    // RecordingProcess doubles its input, so the last sample, 4, becomes 8.
    EXPECT_EQ(out[3], 8.0f);
#if defined(__SSE__) || defined(__x86_64__)
    // 0x8000 is flush-to-zero and 0x0040 is denormals-are-zero; both bits must be set while the
    // block renders.
    EXPECT_EQ(process->csrDuringRender & 0x8040u, 0x8040u);
    EXPECT_EQ(_mm_getcsr(), before);
#endif
    EXPECT_EQ(process->RenderAudio(nullptr, outputs, 4), kStatusBadArgument);
    EXPECT_EQ(process->RenderAudio(inputs, outputs, -1), kStatusBadArgument);
    // Still the 4 frames of the first call: the two refused calls never reached RenderHostBlock.
    EXPECT_EQ(process->renderedFrames, 4);
}

TEST_F(CEffectProcessTest, ResourceFileIsSwappedAndRestored)
{
    // The return value is the file that was current before, which the caller must keep to restore
    // it.
    const int previous = CProcess::UseResourceFile();
    EXPECT_NE(CProcess::CurrentResourceFile(), previous);
    CProcess::RestoreResourceFile(previous);
    EXPECT_EQ(CProcess::CurrentResourceFile(), previous);
}
