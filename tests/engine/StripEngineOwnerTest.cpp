// The calls the engine's owner makes beyond single copies: the host format it takes, the routing
// swaps that keep the order a permutation, and the settings whose change reaches further than a copy.
#include <gtest/gtest.h>

#include <limits>

#include "model/ModuleId.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/engine/StripEngineProbe.h"

TEST(StripEngineOwner, HostFormatCountsAsChangedOnlyWhenItDiffers)
{
    StripEngine engine;
    EXPECT_TRUE(engine.TakeHostFormat(44100.0, 512));
    EXPECT_FALSE(engine.TakeHostFormat(44100.0, 512));
    EXPECT_TRUE(engine.TakeHostFormat(44100.0, 1024));
    EXPECT_TRUE(engine.TakeHostFormat(48000.0, 1024));
    // At the factor of 1 the processing rate is the host rate taken.
    EXPECT_EQ(engine.ProcessingRate(), 48000.0);
    // A NaN rate never equals the one taken before, itself included.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(engine.TakeHostFormat(nan, 1024));
    EXPECT_TRUE(engine.TakeHostFormat(nan, 1024));
}

TEST(StripEngineOwner, SwapIntoPositionKeepsThePermutation)
{
    struct Case {
        const char* what;
        int position;
        int module;
        bool swapped;
        int expected[StripEngine::kNumRoutingSlots];
    };
    // The fixture's order is the module order: position k holds module k.
    const Case cases[] = {
        {"swap", 2, kModLimit2, true, {0, 1, 12, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2}},
        {"already there", 4, 4, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"position below range", -1, 3, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"position above range",
         StripEngine::kNumRoutingSlots,
         3,
         false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"module held nowhere", 3, kNumModuleIds, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        EngineFixture e;
        EXPECT_EQ(e.engine->SwapIntoPosition(c.position, c.module), c.swapped) << c.what;
        for (int k = 0; k < StripEngine::kNumRoutingSlots; ++k) {
            EXPECT_EQ(e.engine->ModuleAt(k), c.expected[k]) << c.what << " position " << k;
        }
    }
}

TEST(StripEngineOwner, SwapIntoPositionTakesTheHighestPositionThatHoldsTheModule)
{
    // A host may leave a module in two positions; the swap fetches it from the later one.
    EngineFixture e;
    e.Place(9, kModComp1);
    ASSERT_TRUE(e.engine->SwapIntoPosition(0, kModComp1));
    EXPECT_EQ(e.engine->ModuleAt(0), kModComp1);
    EXPECT_EQ(e.engine->ModuleAt(9), kModInputMeter);
    EXPECT_EQ(e.engine->ModuleAt(kModComp1), kModComp1);
}

TEST(StripEngineOwner, AClipCeilingClearsTheClipMeterOnlyWhenItMoves)
{
    EngineFixture e;
    GainReductionMeter& meter = StripEngineProbe::Meters(*e.engine).clip;
    meter.value = meter.peak = 0.5;
    const double ceiling = e.engine->GetSettings().clipCeiling;
    EXPECT_FALSE(e.engine->SetClipCeiling(ceiling));
    EXPECT_EQ(meter.peak, 0.5);
    EXPECT_TRUE(e.engine->SetClipCeiling(ceiling - 6.0));
    EXPECT_EQ(meter.value, 0.0);
    EXPECT_EQ(meter.peak, 0.0);
    // Both channels' clippers take the new ceiling.
    ClipperState expected;
    expected.SetCeiling(ceiling - 6.0);
    for (const ClipperState& clipper : StripEngineProbe::Dsp(*e.engine).clipper) {
        EXPECT_EQ(clipper.knee, expected.knee);
        EXPECT_EQ(clipper.range, expected.range);
    }
}
