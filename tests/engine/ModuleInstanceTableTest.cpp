// Each of the thirteen module instances alone at one routing position, every instance of every kind
// set to work on the strip test signal: it gives its own kind's result (the twin of a pair the same,
// every other kind something else) and moves its own gain-reduction meter and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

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
constexpr long kLength = 12 * StripTestSignal::kPeriod;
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
    // By ModuleId, the peak each module's meter showed; -1 for the modules without one.
    double meterPeaks[kNumModuleIds] = {};
};

// Every instance set to work with its kind's settings, every switch off but module's, and module alone
// at kPosition.
Result RunAlone(int module)
{
    EngineFixture e;
    for (int m = kModInputMeter + 1; m < kNumModuleIds; ++m) {
        for (const ParamSetting& s : WorkingSettings(m)) {
            e.Set(TwinParam(s.index, InstanceOf(ModuleId(m))), s.value);
        }
        e.Set(ParameterTable::ParamOf(m, ParameterTable::Rule::ModuleOn), m == module ? 1 : 0);
    }
    std::fill(std::begin(e.order), std::end(e.order), kEmpty);
    e.Place(kPosition, module);
    std::srand(kNoiseSeed);
    Result r;
    e.Run(StripTestSignal::Channel(0, 0, kLength), StripTestSignal::Channel(1, 0, kLength), {}, 512, &r.left,
          &r.right);
    for (int m = 0; m < kNumModuleIds; ++m) {
        const GainReductionMeter* meter = OwnMeter(e.engine->GetModules(), m);
        r.meterPeaks[m] = meter != nullptr ? meter->peak : -1.0;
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
            } else {
                EXPECT_EQ(results[m].meterPeaks[k], 0.0) << kNames[m] << " moved the meter of " << kNames[k];
            }
        }
    }
    // The input meter only meters: what it gives is the input.
    EXPECT_EQ(results[kModInputMeter].left, StripTestSignal::Channel(0, 0, kLength));
    EXPECT_EQ(results[kModInputMeter].right, StripTestSignal::Channel(1, 0, kLength));
}

} // namespace
