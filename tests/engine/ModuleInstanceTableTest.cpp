// Each of the thirteen module instances alone at one routing position, every instance of every kind
// set to work on the strip test signal: it gives its own kind's result (the twin of a pair the same,
// every other kind something else) and moves its own gain-reduction meter and bar and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/MeterDisplaySnapshot.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/support/StripTestSignal.h"
#include "tests/support/WorkingModuleSettings.h"

namespace {

using Signal = EngineFixture::Signal;

constexpr const char* kNames[kNumModuleIds] = {"InputMeter", "Gate1",    "Gate2",    "Noise", "EQ1",
                                               "EQ2",        "Deesser1", "Deesser2", "Comp1", "Comp2",
                                               "Sat",        "Limit1",   "Limit2"};
// Away from both ends of the order, where no module starts.
constexpr int kPosition = 6;
constexpr int kEmpty = -1;
// The run ends in two parts: in mid-loud, where the compressors, de-essers and limiters reduce, and
// then in mid-quiet, where the gates do; the meters are read at both ends.
constexpr long kLoudEnd = 12 * StripTestSignal::kPeriod + StripTestSignal::kPeriod / 4;
constexpr long kQuietEnd = kLoudEnd + StripTestSignal::kPeriod / 2;
constexpr unsigned kNoiseSeed = 5;
// Other kinds differ by far more; the analog noise, the smallest difference, lies near 4.5e-5.
constexpr double kDiffers = 1e-6;

// The gain-reduction meter of a module, named here from the records rather than through their table.
const GainReductionMeter* OwnMeter(const ModuleRecords& r, int module)
{
    switch (module) {
    case kModGate1:
    case kModGate2:
        return &r.gate[InstanceOf(ModuleId(module))].meter;
    case kModDeesser1:
    case kModDeesser2:
        return &r.dees[InstanceOf(ModuleId(module))].meter;
    case kModComp1:
    case kModComp2:
        return &r.comp[InstanceOf(ModuleId(module))].meter;
    case kModLimit1:
    case kModLimit2:
        return &r.limit[InstanceOf(ModuleId(module))].meter;
    default:
        return nullptr;
    }
}

struct Result {
    Signal left, right;
    // By ModuleId, the peak each module's meter held and the largest bar the meter display showed for it;
    // -1 for the modules without a meter.
    double meterPeaks[kNumModuleIds] = {};
    double shownBars[kNumModuleIds] = {};
};

// The part from first to last of the test signal through the engine, its output appended to r's.
void RunPart(EngineFixture& e, long first, long last, Result* r)
{
    Signal left, right;
    e.Run(StripTestSignal::Channel(0, first, last - first), StripTestSignal::Channel(1, first, last - first),
          {}, 512, &left, &right);
    r->left.insert(r->left.end(), left.begin(), left.end());
    r->right.insert(r->right.end(), right.begin(), right.end());
    MeterDisplaySnapshot shown;
    e.engine->ComputeMeterSnapshot(shown);
    for (int m = 0; m < kNumModuleIds; ++m) {
        r->shownBars[m] = std::max(r->shownBars[m], shown.bars[m]);
    }
}

// Every instance set to work with its kind's settings, every switch off but module's, and module alone
// at kPosition.
Result RunAlone(int module)
{
    EngineFixture e;
    for (int m = kModInputMeter + 1; m < kNumModuleIds; ++m) {
        for (const ParamSetting& s : WorkingSettings(m)) {
            e.Set(TwinParam(s.index, InstanceOf(ModuleId(m))), s.value);
        }
        e.Set(kOnSwitches[m], m == module ? 1 : 0);
    }
    std::fill(std::begin(e.order), std::end(e.order), kEmpty);
    e.Place(kPosition, module);
    std::srand(kNoiseSeed);
    Result r;
    RunPart(e, 0, kLoudEnd, &r);
    RunPart(e, kLoudEnd, kQuietEnd, &r);
    for (int m = 0; m < kNumModuleIds; ++m) {
        const GainReductionMeter* meter = OwnMeter(e.engine->GetModules(), m);
        r.meterPeaks[m] = meter != nullptr ? meter->peak : -1.0;
        r.shownBars[m] = meter != nullptr ? r.shownBars[m] : -1.0;
    }
    return r;
}

double MaxDifference(const Result& a, const Result& b)
{
    double d = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i) {
        d = std::max({d, std::fabs(a.left[i] - b.left[i]), std::fabs(a.right[i] - b.right[i])});
    }
    return d;
}

TEST(ModuleInstanceTable, EachInstanceAloneGivesItsOwnKindsResultAndMovesOnlyItsOwnMeter)
{
    Result results[kNumModuleIds];
    for (int m = 0; m < kNumModuleIds; ++m) {
        results[m] = RunAlone(m);
    }
    for (int m = 0; m < kNumModuleIds; ++m) {
        for (int k = m + 1; k < kNumModuleIds; ++k) {
            const std::string pair = std::string(kNames[m]) + " / " + kNames[k];
            if (FirstOfPair(ModuleId(m)) == FirstOfPair(ModuleId(k))) {
                EXPECT_EQ(MaxDifference(results[m], results[k]), 0.0) << pair << ": twins differ";
            } else {
                EXPECT_GT(MaxDifference(results[m], results[k]), kDiffers) << pair << ": two kinds alike";
            }
        }
        for (int k = 0; k < kNumModuleIds; ++k) {
            if (results[m].meterPeaks[k] < 0.0) {
                continue;
            }
            if (k == m) {
                EXPECT_GT(results[m].meterPeaks[k], 0.01) << kNames[m] << " left its own meter still";
                EXPECT_GT(results[m].shownBars[k], 0.01) << kNames[m] << "'s bar shows nothing";
            } else {
                EXPECT_EQ(results[m].meterPeaks[k], 0.0) << kNames[m] << " moved the meter of " << kNames[k];
                EXPECT_EQ(results[m].shownBars[k], 0.0) << kNames[m] << " shows on the bar of " << kNames[k];
            }
        }
    }
    // The input meter only meters: what it gives is the input.
    EXPECT_EQ(results[kModInputMeter].left, StripTestSignal::Channel(0, 0, kQuietEnd));
    EXPECT_EQ(results[kModInputMeter].right, StripTestSignal::Channel(1, 0, kQuietEnd));
}

} // namespace
