// "Randomize Parameter" checked against a replay of the same random draws: which settings move, in
// which order, by how much, and that the modules are set up from the moved values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "core/IParam.h"
#include "model/GuiCommand.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"
#include "tests/plugin/ParamChangedFixture.h"

namespace {

// A setting the randomizer is expected to draw for, and the scale it moves on.
struct Draw {
    int index;
    bool decades;
};

// The randomizer's rule, written out independently: the position on the scale moves by
// (rand / 2147483647 × 2 − 1) × 1 %, limited to the travel and then to the range.
double Nudged(double v, double mn, double mx, bool decades, int draw)
{
    const double r = (draw / 2147483647.0 * 2.0 - 1.0) * 0.01;
    double t = decades ? (std::log10(v) - std::log10(mn)) / (std::log10(mx) - std::log10(mn)) + r
                       : (v - mn) / (mx - mn) + r;
    t = t < 0.0 ? 0.0 : std::min(t, 1.0);
    const double n =
        decades ? std::pow(10.0, std::log10(mn) + t * (std::log10(mx) - std::log10(mn))) : mn + t * (mx - mn);
    return std::clamp(n, mn, mx);
}

double Position(double v, double mn, double mx, bool decades)
{
    return decades ? (std::log10(v) - std::log10(mn)) / (std::log10(mx) - std::log10(mn))
                   : (v - mn) / (mx - mn);
}

// Every record of the plug-in that the randomizer may reach, by value.
struct Values {
    std::vector<double> params;
    std::vector<double> copies;
};

class RandomizeTest : public ParamChangedTest {
protected:
    static Values Snapshot()
    {
        Values v;
        for (int index = 0; index < kNumParams; ++index) {
            v.params.push_back(Value(index));
            // "OS Off/2x/4x" has no copy of its own.
            v.copies.push_back(plug().ParamMirror(index) ? Copy(index) : 0.0);
        }
        return v;
    }

    // Host switches; every switch not named is off, tolerances off.
    static void SwitchOnly(std::initializer_list<int> on)
    {
        const int switches[] = {kAllEQ0_offon,     kFilter0HP_offon, kFilter0LP_offon,  kFilter0HF_offon,
                                kFilter0HMF_offon, kFilter0MF_offon, kFilter0LMF_offon, kFilter0LF_offon,
                                kAllEQ1_offon,     kFilter1HP_offon, kFilter1LP_offon,  kFilter1HF_offon,
                                kFilter1HMF_offon, kFilter1MF_offon, kFilter1LMF_offon, kFilter1LF_offon,
                                kComp0_offon,      kComp1_offon,     kGate0_offon,      kGate1_offon,
                                kDees0_offon,      kDees1_offon,     kLimit0_offon,     kLimit1_offon,
                                kSat_offon,        kAnalog_offon,    kEQ_Tolerances};
        for (const int s : switches) {
            Host(s, std::find(on.begin(), on.end(), s) != on.end() ? 1 : 0);
        }
    }

    // Runs the command after seeding, replays the seed and answers the draws in order.
    static std::vector<int> RandomizeWithSeed(unsigned seed, int draws)
    {
        std::srand(seed);
        plug().ParamChanged(kCmdRandomizeParameter);
        std::srand(seed);
        std::vector<int> replay;
        for (int k = 0; k < draws; ++k) {
            replay.push_back(std::rand());
        }
        return replay;
    }

    // Each expected setting moved by its own draw from its value before; nothing else changed.
    static void ExpectMoved(const Values& before, const std::vector<Draw>& expected,
                            const std::vector<int>& draws, const std::vector<int>& drawOf)
    {
        std::vector<bool> moved(kNumParams, false);
        std::vector<int> sent;
        for (size_t k = 0; k < expected.size(); ++k) {
            const Draw& d = expected[k];
            const IParam* p = plug().GetParam(d.index);
            const double was = before.params[d.index];
            const double want = Nudged(was, p->Min(), p->Max(), d.decades, draws[drawOf[k]]);
            SCOPED_TRACE(testing::Message() << "parameter " << d.index);
            EXPECT_NEAR(Copy(d.index), want, 1e-12 * std::max(1.0, std::fabs(want)));
            EXPECT_NEAR(Value(d.index), want, 1e-9 * std::max(1.0, std::fabs(want)));
            const double travel = Position(Copy(d.index), p->Min(), p->Max(), d.decades) -
                                  Position(was, p->Min(), p->Max(), d.decades);
            EXPECT_LE(std::fabs(travel), 0.01 + 1e-12);
            EXPECT_GE(Copy(d.index), p->Min());
            EXPECT_LE(Copy(d.index), p->Max());
            // The bound control shows the value and passed it on to the host.
            EXPECT_DOUBLE_EQ(BoundControlOf(d.index)->GetValue(), p->ToNormalized(Value(d.index)));
            if (p->ToNormalized(want) != p->ToNormalized(was)) {
                sent.push_back(d.index);
            }
            moved[d.index] = true;
        }
        for (int index = 0; index < kNumParams; ++index) {
            if (!moved[index]) {
                EXPECT_EQ(Value(index), before.params[index]) << index;
                EXPECT_EQ(plug().ParamMirror(index) ? Copy(index) : 0.0, before.copies[index]) << index;
            }
        }
        EXPECT_EQ(plug().mSent, sent);
    }
};

// A copy of a record fed the same noise as another copy: equal outputs mean equal set-ups.
template <class Record, class Step> bool SoundsAlike(Record a, Record b, Step step)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (int n = 0; n < 4096; ++n) {
        const double l = noise(rng), r = noise(rng);
        step(a, l, r);
        step(b, l, r);
        if (a.OutputLeft() != b.OutputLeft() || a.OutputRight() != b.OutputRight()) {
            return false;
        }
    }
    return true;
}

const auto kCompStep = [](VcaCompressor& c, double l, double r) { c.ProcessSample(l, r, l, r, 100.0); };
const auto kDeesStep = [](DeEsser& d, double l, double r) { d.ProcessSample(l, r, l, r, 0, 0, false); };
const auto kLimitStep = [](Limiter& d, double l, double r) { d.ProcessSample(2.0 * l, 2.0 * r); };

TEST_F(RandomizeTest, SwitchedOnModulesAndBandsMoveByTheirOwnDrawsInTableOrder)
{
    SwitchOnly({kAllEQ0_offon, kFilter0HP_offon, kFilter0HF_offon, kFilter0LF_offon, kFilter0MF_offon,
                kFilter1HF_offon, kComp0_offon, kComp1_offon, kGate1_offon, kDees0_offon, kLimit1_offon,
                kSat_offon});
    // Linked compressors still move apart; values at their bounds can only move inwards.
    Host(kComp0_ModLink, 1);
    Host(kComp0_thres, -20.0);
    Host(kComp1_thres, -30.0);
    Host(kFilter0HP_freq, plug().GetParam(kFilter0HP_freq)->Min());
    Host(kSat_fluctuation, 100.0);
    Host(kSat_driveodd, 40.0);
    Host(kGate1_range, -40.0);

    const Values before = Snapshot();
    const VcaCompressor compBefore = OstrelProbe::Engine(plug()).GetModules().comp[1].vca;
    const GateState gate0Before = OstrelProbe::Engine(plug()).GetModules().gate[0].gate;
    LinkedParamPair pairsBefore[Ostrel::kNumLinks];
    std::copy(std::begin(OstrelProbe::Links(plug())), std::end(OstrelProbe::Links(plug())), pairsBefore);
    plug().mSent.clear();
    OstrelProbe::LatencySamples(plug()) = -1;

    // L true, N false, in the randomizer's order: EQ1 HP, HF, LF, MF; both compressors; the second
    // gate; the first de-esser; the second limiter; saturation.
    // clang-format off
    const std::vector<Draw> expected = {
        {kFilter0HP_freq, true},
        {kFilter0HF_freq, true}, {kFilter0HF_gain, false}, {kFilter0HF_q, true},
        {kFilter0LF_freq, true}, {kFilter0LF_gain, false}, {kFilter0LF_q, true},
        {kFilter0MF_freq, true}, {kFilter0MF_gain, false}, {kFilter0MF_q, true},
        {kComp0_thres, false}, {kComp0_attack, true}, {kComp0_release, true}, {kComp0_ratio, false},
        {kComp0_makeupgain, false}, {kComp0_mix, false},
        {kComp1_thres, false}, {kComp1_attack, true}, {kComp1_release, true}, {kComp1_ratio, false},
        {kComp1_makeupgain, false}, {kComp1_mix, false},
        {kGate1_thres, false}, {kGate1_attack, true}, {kGate1_hold, true}, {kGate1_release, true},
        {kGate1_range, false},
        {kDees0_Freq, true}, {kDees0_Q, true}, {kDees0_Gain, false}, {kDees0_Threshold, false},
        {kDees0_Ratio, false}, {kDees0_Attack, true}, {kDees0_Release, true}, {kDees0_MaxGr, false},
        {kDees0_Output, false},
        {kLimit1_Gain, false}, {kLimit1_Release, true},
        {kSat_driveeven, false}, {kSat_driveodd, false}, {kSat_fluctuation, false},
    };
    // clang-format on
    std::vector<int> drawOf(expected.size());
    std::iota(drawOf.begin(), drawOf.end(), 0);
    const std::vector<int> draws = RandomizeWithSeed(20261214, int(expected.size()));
    ExpectMoved(before, expected, draws, drawOf);
    EXPECT_NE(Copy(kComp0_thres) - -20.0, Copy(kComp1_thres) - -30.0);
    EXPECT_GT(Copy(kFilter0HP_freq), plug().GetParam(kFilter0HP_freq)->Min());
    EXPECT_LE(Copy(kSat_fluctuation), 100.0);

    // The remembered previous values of the linked pairs stay.
    for (int k = 0; k < Ostrel::kNumLinks; ++k) {
        EXPECT_EQ(OstrelProbe::Links(plug())[k].mPrevDoubleA, pairsBefore[k].mPrevDoubleA) << k;
        EXPECT_EQ(OstrelProbe::Links(plug())[k].mPrevDoubleB, pairsBefore[k].mPrevDoubleB) << k;
    }

    // Each module is set up from its moved values.
    const Ostrel& p = plug();
    for (int ch = 0; ch < 2; ++ch) {
        const auto& bands = OstrelProbe::Engine(p).GetModules().eq[0].filters.band;
        EXPECT_EQ(bands[EqualiserFilters::kHF][ch].frequency, Copy(kFilter0HF_freq));
        EXPECT_EQ(bands[EqualiserFilters::kHF][ch].q, Copy(kFilter0HF_q));
        EXPECT_EQ(bands[EqualiserFilters::kMF][ch].frequency, Copy(kFilter0MF_freq));
        EXPECT_EQ(OstrelProbe::Engine(p).GetModules().eq[0].filters.highPass[ch].cascade.frequency,
                  Copy(kFilter0HP_freq));
    }
    const GateState& gate = OstrelProbe::Engine(p).GetModules().gate[1].gate;
    const double fs = p.ProcessingRate();
    EXPECT_DOUBLE_EQ(gate.threshold, std::pow(10.0, Copy(kGate1_thres) / 20.0));
    EXPECT_DOUBLE_EQ(gate.attackFactor, std::exp(-1.0 / (Copy(kGate1_attack) / 1000.0 * fs)));
    EXPECT_DOUBLE_EQ(gate.holdFactor, std::exp(-1.0 / (Copy(kGate1_hold) / 1000.0 * fs)));
    EXPECT_DOUBLE_EQ(gate.releaseFactor, std::exp(-1.0 / (Copy(kGate1_release) / 1000.0 * fs)));
    EXPECT_DOUBLE_EQ(gate.range, std::pow(10.0, Copy(kGate1_range) / 20.0));
    EXPECT_EQ(OstrelProbe::Engine(p).GetModules().gate[0].gate.threshold, gate0Before.threshold);
    for (const SaturationStage& stage : OstrelProbe::Engine(p).GetModules().sat.stages) {
        EXPECT_DOUBLE_EQ(stage.evenAmount, 100.0 * std::pow(Copy(kSat_driveeven) / 100.0, 3.0));
        EXPECT_DOUBLE_EQ(stage.oddAmount, 100.0 * std::pow(Copy(kSat_driveodd) / 100.0, 3.0));
        EXPECT_EQ(stage.fluctuation, Copy(kSat_fluctuation));
        EXPECT_EQ(stage.classicDrive, Copy(kSat_driveodd));
    }
    const VcaCompressor compAfter = OstrelProbe::Engine(plug()).GetModules().comp[1].vca;
    const DeEsser deesAfter = OstrelProbe::Engine(plug()).GetModules().dees[0].deEsser;
    const Limiter limitAfter = OstrelProbe::Engine(plug()).GetModules().limit[1].limiter;
    plug().SetupCompressor(1);
    plug().SetupDeEsser(0);
    plug().SetupLimiter(1);
    EXPECT_TRUE(SoundsAlike(compAfter, OstrelProbe::Engine(plug()).GetModules().comp[1].vca, kCompStep));
    EXPECT_FALSE(SoundsAlike(compBefore, OstrelProbe::Engine(plug()).GetModules().comp[1].vca, kCompStep));
    EXPECT_TRUE(SoundsAlike(deesAfter, OstrelProbe::Engine(plug()).GetModules().dees[0].deEsser, kDeesStep));
    EXPECT_TRUE(
        SoundsAlike(limitAfter, OstrelProbe::Engine(plug()).GetModules().limit[1].limiter, kLimitStep));

    // The handler's tail ran after the command.
    EXPECT_EQ(OstrelProbe::Engine(plug()).LatencySamples(), plug().ComputeLatency());
}

TEST_F(RandomizeTest, EachBandIsSetUpOnceAfterItsLastSetting)
{
    // With tolerances on, every band set-up draws six offsets (F, G, Q for both channels): the
    // draws of the next band show how many set-ups ran in between.
    SwitchOnly({kAllEQ1_offon, kFilter1HF_offon, kFilter1LF_offon, kEQ_Tolerances});
    plug().mEcho = true;
    const Values before = Snapshot();
    plug().mSent.clear();
    const std::vector<Draw> expected = {
        {kFilter1HF_freq, true}, {kFilter1HF_gain, false}, {kFilter1HF_q, true},
        {kFilter1LF_freq, true}, {kFilter1LF_gain, false}, {kFilter1LF_q, true},
    };
    const std::vector<int> drawOf = {0, 1, 2, 9, 10, 11};
    const std::vector<int> draws = RandomizeWithSeed(4242, 18);
    ExpectMoved(before, expected, draws, drawOf);

    // The LF band's filters carry its own tolerance draws around its moved values.
    const IParam* f = plug().GetParam(kFilter1LF_freq);
    for (int ch = 0; ch < 2; ++ch) {
        const FilterBand& band =
            OstrelProbe::Engine(plug()).GetModules().eq[1].filters.band[EqualiserFilters::kLF][ch];
        EXPECT_DOUBLE_EQ(band.frequency,
                         Nudged(Copy(kFilter1LF_freq), f->Min(), f->Max(), true, draws[12 + ch]));
    }
}

TEST_F(RandomizeTest, SwitchedOffModulesAndBandsDrawNothingAndSendNothing)
{
    // An equaliser without a band on, and bands on under an equaliser that is off.
    SwitchOnly({kAllEQ0_offon, kFilter1HP_offon, kFilter1MF_offon, kAnalog_offon});
    const Values before = Snapshot();
    plug().mSent.clear();
    const std::vector<int> draws = RandomizeWithSeed(99, 1);
    ExpectMoved(before, {}, draws, {});
    // The generator is where the seed left it.
    std::srand(99);
    plug().ParamChanged(kCmdRandomizeParameter);
    EXPECT_EQ(std::rand(), draws[0]);
}

} // namespace
