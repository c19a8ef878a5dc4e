// The plug-in's hooks around its engine: the host rate taken and set up under the plug-in lock, the
// connected channels and the latency report of its processing callback, the latency report after a
// parameter change, and the render path with the report.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/IParam.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"
#include "tests/support/AllocationCounter.h"

namespace {

constexpr int kFactors[] = {1, 2, 4};

// Through the parameter path, as a host sets it.
void Set(Ostrel& plug, int index, double plain)
{
    plug.GetParam(index)->SetValue(plain);
    plug.ParamChanged(index);
}

void SetFactor(Ostrel& plug, int factor)
{
    Set(plug, kOS_mode, factor == 4 ? 2 : factor == 2 ? 1 : 0);
}

// A host rate and factor as a rate change and a factor change leave the plug-in.
void SetUpFor(Ostrel& plug, double hostRate, int factor)
{
    SetFactor(plug, factor);
    plug.StoreSampleRate(hostRate);
    plug.ResetProcessing();
    plug.ReinitDSP();
}

void Connect(Ostrel& plug, int inputs, int outputs)
{
    plug.MarkInputsConnected(0, 3, false);
    plug.MarkOutputsConnected(0, 2, false);
    plug.MarkInputsConnected(0, inputs, true);
    plug.MarkOutputsConnected(0, outputs, true);
}

// One block of the constants 1, 2 and 3 on the three inputs; answers the last sample of each output.
std::vector<double> ProcessConstants(Ostrel& plug, int frames)
{
    std::vector<double> in[3] = {std::vector<double>(size_t(frames), 1.0),
                                 std::vector<double>(size_t(frames), 2.0),
                                 std::vector<double>(size_t(frames), 3.0)};
    std::vector<double> out[2] = {std::vector<double>(size_t(frames)), std::vector<double>(size_t(frames))};
    double* inputs[3] = {in[0].data(), in[1].data(), in[2].data()};
    double* outputs[2] = {out[0].data(), out[1].data()};
    plug.ProcessBlock(inputs, outputs, frames);
    return {out[0].back(), out[1].back()};
}

} // namespace

TEST(OstrelHostHooks, LimiterSwitchedOffAgainBeforeABlockLeavesNoDelay)
{
    auto plug = std::make_unique<Ostrel>();
    Set(*plug, kLimit0_offon, 1);
    ASSERT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 133);
    // No block ran in between, so the reported latency is still 0: the new latency equals it.
    Set(*plug, kLimit0_offon, 0);
    ASSERT_EQ(plug->Latency(), 0);
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 0);
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[1].delay, 0);
    EXPECT_EQ(OstrelProbe::Dsp(*plug).loudnessMatcherDelay, 0);
}

TEST(OstrelHostHooks, ReportActsNeverUnderTheRtasHost)
{
    auto plug = std::make_unique<Ostrel>();
    plug->ReportLatencyAfterParamChange(133);
    EXPECT_EQ(plug->Latency(), 0);
}

TEST(OstrelHostHooks, ZeroFramesStillReportsTheLatency)
{
    auto plug = std::make_unique<Ostrel>();
    Set(*plug, kLimit0_offon, 1);
    plug->ReinitDSP();
    double* none[3] = {nullptr, nullptr, nullptr};
    plug->ProcessBlock(none, none, 0);
    EXPECT_EQ(plug->Latency(), 133);
}

// Each block reports the engine's latency before it runs, whatever the factor and limiters.
TEST(OstrelHostHooks, EveryBlockReportsTheEnginesLatency)
{
    for (int factor : kFactors) {
        auto plug = std::make_unique<Ostrel>();
        SetFactor(*plug, factor);
        for (int limiters : {0, 1, 2}) {
            Set(*plug, kLimit0_offon, limiters >= 1 ? 1 : 0);
            Set(*plug, kLimit1_offon, limiters >= 2 ? 1 : 0);
            const int expected = OstrelProbe::Engine(*plug).LatencySamples();
            ProcessConstants(*plug, 64);
            EXPECT_EQ(plug->Latency(), expected) << factor << "x, " << limiters << " limiters";
            EXPECT_EQ(plug->Latency(), OstrelProbe::Engine(*plug).ComputeLatency());
        }
    }
}

// The engine hears how many of the declared inputs and outputs the host has connected: an external
// side-chain reads the third input only while it is connected, and a mono output shows the right channel.
TEST(OstrelHostHooks, ProcessBlockCountsTheConnectedChannels)
{
    struct Case {
        int inputs;
        int outputs;
        double left, right; // what the monitored side-chain pair brings out
    };
    const Case cases[] = {{3, 2, 3, 3}, {2, 2, 1, 2}, {2, 1, 2, 2}, {1, 1, 1, 1}};
    auto plug = std::make_unique<Ostrel>();
    Set(*plug, kGate0_SCMode, 1);
    Set(*plug, kGate0_offon, 1);
    Set(*plug, kGate0_SCMonitor, 1);
    for (const Case& c : cases) {
        Connect(*plug, c.inputs, c.outputs);
        const std::vector<double> out = ProcessConstants(*plug, 64);
        if (c.outputs == 1) {
            EXPECT_EQ(out[0], c.right) << c.inputs << c.outputs;
        } else {
            EXPECT_EQ(out[0], c.left) << c.inputs << c.outputs;
            EXPECT_EQ(out[1], c.right) << c.inputs << c.outputs;
        }
    }
}

TEST(OstrelHostHooks, RenderPathAllocatesNothingOnceTheLatencyIsReported)
{
    for (int factor : {1, 4}) {
        auto plug = std::make_unique<Ostrel>();
        SetFactor(*plug, factor);
        for (int module = kModGate1; module < kNumModuleIds; ++module) {
            Set(*plug, ParameterTable::ParamOf(module, ParameterTable::Rule::ModuleOn), 1);
        }
        Set(*plug, kComp0_SCMode, 1);
        Set(*plug, kClip_offon, 1);
        plug->ReinitDSP();
        Connect(*plug, 3, 2);
        std::vector<double> in(512, 0.25), o0(512), o1(512);
        double* inputs[3] = {in.data(), in.data(), in.data()};
        double* outputs[2] = {o0.data(), o1.data()};
        plug->ProcessBlock(inputs, outputs, 512); // reports the new latency: the one allowed allocation
        ostrel::test::AllocationCounter counter;
        for (int i = 0; i < 20; ++i) {
            plug->ProcessBlock(inputs, outputs, 512);
        }
        EXPECT_EQ(counter.Count(), 0u) << "factor " << factor;
    }
}

TEST(OstrelHostHooks, HostRatesOutsideTheBuiltRangeAreLimitedAndProcessFinite)
{
    const struct {
        double host;
        double used;
    } cases[] = {{2.0, 8000.0}, {1e9, 768000.0}, {-48000.0, 8000.0}, {std::nan(""), 44100.0}};
    for (const auto& c : cases) {
        for (int factor : kFactors) {
            SCOPED_TRACE(testing::Message() << c.host << " Hz x " << factor);
            auto plug = std::make_unique<Ostrel>();
            plug->GetParam(kFilter0HF_offon)->SetValue(1.0);
            plug->ParamChanged(kFilter0HF_offon);
            plug->GetParam(kComp0_offon)->SetValue(1.0);
            plug->ParamChanged(kComp0_offon);
            SetUpFor(*plug, c.host, factor);
            EXPECT_EQ(plug->SampleRate(), c.used);
            std::vector<double> in(2048), out0(2048), out1(2048);
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = 0.5 * std::sin(0.05 * double(i));
            double* inputs[3] = {in.data(), in.data(), in.data()};
            double* outputs[2] = {out0.data(), out1.data()};
            for (int block = 0; block < 4; ++block)
                plug->ProcessBlock(inputs, outputs, int(in.size()));
            for (size_t i = 0; i < in.size(); ++i)
                ASSERT_TRUE(std::isfinite(out0[i]) && std::isfinite(out1[i])) << "sample " << i;
        }
    }
}
