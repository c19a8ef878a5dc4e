// Samples that are not finite at the host's render entry: the input conversion takes them as 0, and a block
// whose output is not finite goes to the host as silence while every DSP record forgets its history, so the
// strip recovers by itself within a block, at every oversampling factor, without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "host/rtas/PluginProcessRTAS.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "support/AllocationCounter.h"

namespace {

constexpr int kBlock = 256;
constexpr int kRate = 48000;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One stereo instance with the side-chain connected, driven through the host's render entry.
struct Strip {
    explicit Strip(int osMode)
    {
        CEffectProcess::Environment environment;
        environment.sampleRate = kRate;
        environment.maxBlock = kBlock;
        CEffectProcess::SetNextEnvironment(environment);
        process = std::make_unique<PluginProcessRTAS>(MakeFourCC("VMQ7"));
        process->PublishHostControls();
        process->HostChangesSideChain(true);
        plug = static_cast<Ostrel*>(process->GetPlugIn());
        Set(kOS_mode, osMode);
    }
    void Set(int param, double value)
    {
        plug->GetParam(param)->SetValue(value);
        plug->ParamChanged(param);
    }
    // One block of noise (seeded by the block's number) with the given samples replaced; the
    // output lands in out[0..1].
    void Render(int number, double replacement = 0.0, std::vector<int> replaced = {})
    {
        std::srand(unsigned(number + 1));
        for (auto& channel : in) {
            channel.resize(kBlock);
            for (float& s : channel)
                s = float(0.5 * (std::rand() / double(RAND_MAX) - 0.5));
            for (int at : replaced)
                channel[size_t(at)] = float(replacement);
        }
        for (auto& channel : out)
            channel.assign(kBlock, 1.0f);
        float* inputs[3] = {in[0].data(), in[1].data(), in[2].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        ASSERT_EQ(process->RenderAudio(inputs, outputs, kBlock), kStatusOK);
    }
    bool OutputFinite() const
    {
        for (const auto& channel : out)
            for (float s : channel)
                if (!std::isfinite(s))
                    return false;
        return true;
    }
    double OutputEnergy() const
    {
        double sum = 0.0;
        for (const auto& channel : out)
            for (float s : channel)
                sum += double(s) * s;
        return sum;
    }

    std::unique_ptr<PluginProcessRTAS> process;
    Ostrel* plug = nullptr;
    std::vector<float> in[3];
    std::vector<float> out[2];
};

// Each switchable module on its own, with its side-chain external where it has one.
struct Module {
    const char* name;
    int offon;
    int sideChainMode; // -1: none
};
const Module kModules[] = {
    {"gate 1", kGate0_offon, kGate0_SCMode},
    {"gate 2", kGate1_offon, kGate1_SCMode},
    {"noise", kAnalog_offon, -1},
    {"EQ 1", kAllEQ0_offon, -1},
    {"EQ 2", kAllEQ1_offon, -1},
    {"de-esser 1", kDees0_offon, kDees0_SCMode},
    {"de-esser 2", kDees1_offon, kDees1_SCMode},
    {"compressor 1", kComp0_offon, kComp0_SCMode},
    {"compressor 2", kComp1_offon, kComp1_SCMode},
    {"saturation", kSat_offon, -1},
    {"limiter 1", kLimit0_offon, -1},
    {"limiter 2", kLimit1_offon, -1},
};

} // namespace

TEST(OstrelNonFinite, InputSamplesThatAreNotFiniteCountAsZeroInMainAndSideChain)
{
    for (int osMode : {0, 1, 2}) {
        for (const Module& m : kModules) {
            // Two instances set alike; one hears NaN and infinities where the other hears zeros.
            Strip poisoned(osMode), clean(osMode);
            for (Strip* s : {&poisoned, &clean}) {
                s->Set(m.offon, 1);
                s->Set(kFilter0HF_offon, 1);
                if (m.sideChainMode >= 0)
                    s->Set(m.sideChainMode, 1);
            }
            for (int block = 0; block < 6; ++block) {
                const bool burst = block == 2;
                poisoned.Render(block, block == 2 ? kNaN : kInf,
                                burst ? std::vector<int>{0, 7, 100} : std::vector<int>{});
                clean.Render(block, 0.0, burst ? std::vector<int>{0, 7, 100} : std::vector<int>{});
                ASSERT_TRUE(poisoned.OutputFinite())
                    << m.name << " at mode " << osMode << ", block " << block;
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(poisoned.out[c], clean.out[c])
                        << m.name << " at mode " << osMode << ", block " << block;
            }
        }
    }
}

TEST(OstrelNonFinite, PoisonedHistoryGoesOutAsOneSilentBlockAndTheNextIsClean)
{
    for (int osMode : {0, 1, 2}) {
        for (const Module& m : kModules) {
            Strip strip(osMode);
            strip.Set(m.offon, 1);
            for (int block = 0; block < 3; ++block)
                strip.Render(block);
            // NaN straight into the processing, past the input conversion, as a module that blew
            // up would leave it.
            {
                const std::lock_guard<RecMutex> lock(strip.plug->PluginLock());
                std::vector<double> poison(kBlock, kNaN), sink0(kBlock), sink1(kBlock);
                double* inputs[3] = {poison.data(), poison.data(), poison.data()};
                double* outputs[2] = {sink0.data(), sink1.data()};
                strip.plug->ProcessBlock(inputs, outputs, kBlock);
            }
            ostrel::test::AllocationCounter counter;
            strip.Render(3);
            EXPECT_TRUE(strip.OutputFinite()) << m.name << " at mode " << osMode;
            double energy = 0.0;
            for (int block = 4; block < 12; ++block) {
                strip.Render(block);
                ASSERT_TRUE(strip.OutputFinite()) << m.name << " at mode " << osMode << ", block " << block;
                energy += strip.OutputEnergy();
            }
            EXPECT_EQ(counter.Count(), 0u) << m.name << " at mode " << osMode;
            EXPECT_GT(energy, 1.0) << m.name << " at mode " << osMode << ": the strip sounds again";
        }
    }
}

TEST(OstrelNonFinite, AModuleInTwoPositionsThatRunsAwayNeverReachesTheHost)
{
    for (int osMode : {0, 2}) {
        Strip strip(osMode);
        strip.Set(kDees0_offon, 1);
        strip.Set(kDees0_Ratio, 0.1);
        strip.Set(kDees0_MaxGr, -24.0);
        strip.Set(kDees0_Threshold, -40.0);
        strip.Set(kRoutingPos0 + 5, kModDeesser1); // the de-esser stands in positions 5 and 6
        strip.Set(kRoutingPos0 + 6, kModDeesser1);
        bool silencedOnce = false;
        for (int block = 0; block < 200; ++block) {
            strip.Render(block);
            ASSERT_TRUE(strip.OutputFinite()) << "mode " << osMode << ", block " << block;
            silencedOnce = silencedOnce || strip.OutputEnergy() == 0.0;
        }
        EXPECT_TRUE(silencedOnce) << "mode " << osMode << ": the settings never ran away";
    }
}
