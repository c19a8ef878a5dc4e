// The "Randomize Parameter" command: small random moves of the continuous settings of every
// switched-on module and equaliser band, each module or band set up again once afterwards.
#include "core/IParam.h"
#include "engine/EqualiserFilters.h"
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// Frequencies, Q and times move in decades, so that a nudge is a like step anywhere in their range.
enum class Scale { Linear, Decades };
enum class SetupKind {
    HighPassSetup,
    LowPassSetup,
    BandSetup,
    CompressorSetup,
    GateSetup,
    DeEsserSetup,
    LimiterSetup,
    SaturationSetup
};

struct Nudged {
    int index = -1; // -1 ends a row's list
    Scale scale = Scale::Linear;
};

constexpr int kMaxNudged = 9;
constexpr int kNoSwitch = -1;

// One module or equaliser band: its on/off parameter, the equaliser's for a band, the set-up that
// follows its last setting (on equaliser or module instance `unit`, and `band` for a band set-up)
// and its settings in the order they are drawn.
struct RandomizeRow {
    int onParam;
    int eqOnParam;
    SetupKind setup;
    int unit;
    int band;
    Nudged params[kMaxNudged];
};

// L logarithmic, N linear.
constexpr Scale L = Scale::Decades;
constexpr Scale N = Scale::Linear;
using enum SetupKind;
using EF = EqualiserFilters;

// clang-format off
constexpr RandomizeRow kRandomizeRows[] = {
    {kFilter0HP_offon, kAllEQ0_offon, HighPassSetup, 0, 0, {{kFilter0HP_freq, L}}},
    {kFilter0LP_offon, kAllEQ0_offon, LowPassSetup, 0, 0, {{kFilter0LP_freq, L}}},
    {kFilter0HF_offon, kAllEQ0_offon, BandSetup, 0, EF::kHF,
     {{kFilter0HF_freq, L}, {kFilter0HF_gain, N}, {kFilter0HF_q, L}}},
    {kFilter0LF_offon, kAllEQ0_offon, BandSetup, 0, EF::kLF,
     {{kFilter0LF_freq, L}, {kFilter0LF_gain, N}, {kFilter0LF_q, L}}},
    {kFilter0HMF_offon, kAllEQ0_offon, BandSetup, 0, EF::kHMF,
     {{kFilter0HMF_freq, L}, {kFilter0HMF_gain, N}, {kFilter0HMF_q, L}}},
    {kFilter0MF_offon, kAllEQ0_offon, BandSetup, 0, EF::kMF,
     {{kFilter0MF_freq, L}, {kFilter0MF_gain, N}, {kFilter0MF_q, L}}},
    {kFilter0LMF_offon, kAllEQ0_offon, BandSetup, 0, EF::kLMF,
     {{kFilter0LMF_freq, L}, {kFilter0LMF_gain, N}, {kFilter0LMF_q, L}}},
    {kFilter1HP_offon, kAllEQ1_offon, HighPassSetup, 1, 0, {{kFilter1HP_freq, L}}},
    {kFilter1LP_offon, kAllEQ1_offon, LowPassSetup, 1, 0, {{kFilter1LP_freq, L}}},
    {kFilter1HF_offon, kAllEQ1_offon, BandSetup, 1, EF::kHF,
     {{kFilter1HF_freq, L}, {kFilter1HF_gain, N}, {kFilter1HF_q, L}}},
    {kFilter1LF_offon, kAllEQ1_offon, BandSetup, 1, EF::kLF,
     {{kFilter1LF_freq, L}, {kFilter1LF_gain, N}, {kFilter1LF_q, L}}},
    {kFilter1HMF_offon, kAllEQ1_offon, BandSetup, 1, EF::kHMF,
     {{kFilter1HMF_freq, L}, {kFilter1HMF_gain, N}, {kFilter1HMF_q, L}}},
    {kFilter1MF_offon, kAllEQ1_offon, BandSetup, 1, EF::kMF,
     {{kFilter1MF_freq, L}, {kFilter1MF_gain, N}, {kFilter1MF_q, L}}},
    {kFilter1LMF_offon, kAllEQ1_offon, BandSetup, 1, EF::kLMF,
     {{kFilter1LMF_freq, L}, {kFilter1LMF_gain, N}, {kFilter1LMF_q, L}}},
    {kComp0_offon, kNoSwitch, CompressorSetup, 0, 0,
     {{kComp0_thres, N}, {kComp0_attack, L}, {kComp0_release, L}, {kComp0_ratio, N}, {kComp0_makeupgain, N},
      {kComp0_mix, N}}},
    {kComp1_offon, kNoSwitch, CompressorSetup, 1, 0,
     {{kComp1_thres, N}, {kComp1_attack, L}, {kComp1_release, L}, {kComp1_ratio, N}, {kComp1_makeupgain, N},
      {kComp1_mix, N}}},
    {kGate0_offon, kNoSwitch, GateSetup, 0, 0,
     {{kGate0_thres, N}, {kGate0_attack, L}, {kGate0_hold, L}, {kGate0_release, L}, {kGate0_range, N}}},
    {kGate1_offon, kNoSwitch, GateSetup, 1, 0,
     {{kGate1_thres, N}, {kGate1_attack, L}, {kGate1_hold, L}, {kGate1_release, L}, {kGate1_range, N}}},
    {kDees0_offon, kNoSwitch, DeEsserSetup, 0, 0,
     {{kDees0_Freq, L}, {kDees0_Q, L}, {kDees0_Gain, N}, {kDees0_Threshold, N}, {kDees0_Ratio, N},
      {kDees0_Attack, L}, {kDees0_Release, L}, {kDees0_MaxGr, N}, {kDees0_Output, N}}},
    {kDees1_offon, kNoSwitch, DeEsserSetup, 1, 0,
     {{kDees1_Freq, L}, {kDees1_Q, L}, {kDees1_Gain, N}, {kDees1_Threshold, N}, {kDees1_Ratio, N},
      {kDees1_Attack, L}, {kDees1_Release, L}, {kDees1_MaxGr, N}, {kDees1_Output, N}}},
    {kLimit0_offon, kNoSwitch, LimiterSetup, 0, 0, {{kLimit0_Gain, N}, {kLimit0_Release, L}}},
    {kLimit1_offon, kNoSwitch, LimiterSetup, 1, 0, {{kLimit1_Gain, N}, {kLimit1_Release, L}}},
    {kSat_offon, kNoSwitch, SaturationSetup, 0, 0,
     {{kSat_driveeven, N}, {kSat_driveodd, N}, {kSat_fluctuation, N}}},
};
// clang-format on

// Each equaliser's bands draw in the order the set-up designs them.
constexpr bool BandsInSetupOrder()
{
    int next[2] = {0, 0};
    for (const RandomizeRow& row : kRandomizeRows) {
        if (row.setup == BandSetup && row.band != EF::kSetupOrder[next[row.unit]++]) {
            return false;
        }
    }
    return next[0] == EF::kNumBands && next[1] == EF::kNumBands;
}
static_assert(BandsInSetupOrder());

} // namespace

void Ostrel::RandomizeParameter()
{
    for (const RandomizeRow& row : kRandomizeRows) {
        // Only what is heard moves: a switched-off module or band draws nothing.
        if (ParamMirror(row.onParam).Get() == 0.0 ||
            (row.eqOnParam != kNoSwitch && ParamMirror(row.eqOnParam).Get() == 0.0)) {
            continue;
        }
        for (const Nudged& p : row.params) {
            if (p.index < 0) {
                break;
            }
            const IParam* param = GetParam(p.index);
            WriteThrough(p.index, RandomNudge(param->Value(), param->Min(), param->Max(), p.scale == L));
        }
        switch (row.setup) {
        case HighPassSetup:
            SetupEQHighPass(row.unit);
            break;
        case LowPassSetup:
            SetupEQLowPass(row.unit);
            break;
        case BandSetup:
            SetupEQBand(row.unit, row.band, -1);
            break;
        case CompressorSetup:
            SetupCompressor(row.unit);
            break;
        case GateSetup:
            SetupGate(row.unit);
            break;
        case DeEsserSetup:
            SetupDeEsser(row.unit);
            break;
        case LimiterSetup:
            SetupLimiter(row.unit);
            break;
        case SaturationSetup:
            SetupSaturationSettings();
            break;
        }
    }
}
