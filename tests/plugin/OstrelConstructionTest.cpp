// Construction and teardown of the plug-in object: defaults, the default preset file, threads.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>

#include "host/rtas/PluginProcess.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/plugin/OstrelProbe.h"

using ostrel::test::ScopedEnv;
using ostrel::test::TempDir;

TEST(OstrelConstruction, WithoutADefaultPresetFileEverythingStartsAtTheDefaults)
{
    // The data folder points at a fresh directory, so a default preset saved by whoever runs the
    // tests cannot change the result. It is declared before the variable's guard and therefore
    // outlives it.
    TempDir home("no-default");
    ScopedEnv env("XDG_DATA_HOME", home.Path().c_str());
    std::unique_ptr<PluginRTAS> made(CreatePluginInstance());
    auto* plug = dynamic_cast<Ostrel*>(made.get());
    ASSERT_NE(plug, nullptr);
    EXPECT_TRUE(plug->CurrentPresetName().Equals("Init"));
    EXPECT_EQ(plug->FactoryPresetCount(), 17);
    EXPECT_EQ(plug->NPresets(), 18);
    EXPECT_EQ(OstrelProbe::Engine(*plug).LatencySamples(), 0);
    EXPECT_EQ(OstrelProbe::Engine(*plug).OversamplingFactor(), 1);
    int order[Ostrel::kNumRoutingSlots];
    // Slot i holds module i by default, and the stored settings and the engine have to agree on
    // that order.
    std::iota(std::begin(order), std::end(order), 0);
    for (int i = 0; i < Ostrel::kNumRoutingSlots; ++i) {
        EXPECT_EQ(OstrelProbe::PlugSettings(*plug).routingSlots[i], order[i]);
        EXPECT_EQ(OstrelProbe::Engine(*plug).ModuleAt(i), order[i]);
    }
    EXPECT_EQ(OstrelProbe::Oversampling(*plug).upChains.size(), 3u);
    EXPECT_EQ(OstrelProbe::Oversampling(*plug).downChains.size(), 2u);
    // No host has set a rate yet, so the interval follows from 44100 Hz: 0.025 * 44100 is 1102.5,
    // truncated to 1102.
    EXPECT_EQ(OstrelProbe::Meters(*plug).updateSamples, int(0.025 * 44100.0));
    // An idle call with nothing changed must not bring in a latency.
    plug->HostIdle();
    EXPECT_EQ(OstrelProbe::Engine(*plug).LatencySamples(), 0);
}

// One instance saves its parameters as the default preset and is destroyed; a second, built under
// the same data folder, has to pick them up in its constructor. No ParamChanged is called on
// either, so the engine state checked below comes from construction alone.
TEST(OstrelConstruction, DefaultPresetFileReachesParametersEngineAndLatency)
{
    TempDir home("with-default");
    ScopedEnv env("XDG_DATA_HOME", home.Path().c_str());
    {
        auto writer = std::make_unique<Ostrel>();
        writer->GetParam(kSat_offon)->SetValue(1.0);
        writer->GetParam(kSat_stages)->SetValue(3.0);
        writer->GetParam(kOS_mode)->SetValue(1.0); // 2x
        writer->GetParam(kLimit0_offon)->SetValue(1.0);
        writer->GetParam(kInVolL)->SetValue(-6.0);
        writer->SaveDefaultPresetFile(writer->HostFolder());
    }
    auto plug = std::make_unique<Ostrel>();
    // Stops here if the file was not loaded, as the later checks would then all fail for that one
    // reason.
    ASSERT_EQ(plug->GetParam(kSat_offon)->Value(), 1.0);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().Strip(kModSat).offon, 1);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().sat.settings.stages, 3);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().sat.stages[0].stages, 3);
    EXPECT_EQ(plug->GetParam(kOS_mode)->Value(), 1.0);
    EXPECT_EQ(OstrelProbe::Engine(*plug).OversamplingFactor(), 2);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().limit[0].limiter.Capacity(), 256);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().Strip(kModLimit1).offon, 1);
    // 382 for the 2x chains, 130 for Limit1's look-ahead at the host rate.
    EXPECT_EQ(OstrelProbe::Engine(*plug).LatencySamples(), 512);
    // The bypass path and the loudness matcher must be delayed alike, here by 261 samples. With
    // the limiter on at 1x the same delay is 128 + 5 = 133.
    EXPECT_EQ(OstrelProbe::BypassRings(*plug)[0].delay, 2 * 128 + 5);
    EXPECT_EQ(OstrelProbe::Dsp(*plug).loudnessMatcherDelay, 2 * 128 + 5);
    // The filters run at the oversampled rate, 2 * 44100.
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().eq[0].filters.band[0][0].sampleRate, 88200.0);
    // -6 dB is a gain of about 0.501. Only the left volume was saved, so the right stays at
    // exactly 1.
    EXPECT_DOUBLE_EQ(OstrelProbe::Dsp(*plug).inGainL, std::pow(10.0, -6.0 / 20.0));
    EXPECT_EQ(OstrelProbe::Dsp(*plug).inGainR, 1.0);
}

// Several rounds let anything one teardown leaves behind meet the next construction.
TEST(OstrelConstruction, ConstructAndDestroyRepeatedly)
{
    for (int round = 0; round < 4; ++round) {
        std::unique_ptr<PluginRTAS> plug(CreatePluginInstance());
        ASSERT_NE(plug, nullptr);
    }
}

// The threads share no instance, so only state common to all instances can collide. There are no
// expectations: the test passes by both threads finishing.
TEST(OstrelConstruction, TwoThreadsConstructAtOnce)
{
    auto work = [] {
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<PluginRTAS> plug(CreatePluginInstance());
            auto* ostrel = static_cast<Ostrel*>(plug.get());
            // 2x through the parameter path, whose handler builds the chains; then built again.
            ostrel->GetParam(kOS_mode)->SetValue(1.0);
            // Setting the value does not run the handler, so it is called here as a host change
            // would.
            ostrel->ParamChanged(kOS_mode);
            ostrel->ReinitDSP();
        }
    };
    std::thread a(work);
    std::thread b(work);
    a.join();
    b.join();
}
