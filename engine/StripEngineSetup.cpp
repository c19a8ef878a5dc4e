// StripEngine DSP set-up: every coefficient and state of the strip's records for the processing rate, the
// equaliser band and compressor designs, and the full re-initialisation after a rate change.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <numbers>

#include "dsp/CompressorType.h"
#include "dsp/DspMath.h"
#include "engine/StripEngine.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

namespace {

// The process-wide generator's range; the draws below divide by it.
constexpr double kRandMax = 2147483647.0;
static_assert(RAND_MAX == 2147483647, "the random draws assume a 31-bit generator");

// A random nudge moves a value by at most this fraction of its range on its own scale.
constexpr double kNudgeSpan = 0.01;

// Bands and solo copies are designed with one extra stage: it doubles the pass types of the solo
// copies and leaves bells and shelves alone.
constexpr int kBandExtraStages = 1;

// Both limiters get this block value through Prepare in SetupDSP, so a change here affects both
// alike.
constexpr int kLimiterBlock = 128;
// Together with the base below this goes to every limiter's Setup as a fixed argument; no user
// setting reaches either of them.
constexpr int kLimiterWindowMode = 4;
constexpr int kLimiterWindowBase = 64;

// In decibels; SetupDSP turns it into a linear amplitude with 10^(dB / 20), so -87 becomes about
// 0.0000447.
constexpr double kNoiseLevelDb = -87.0;

// Stored as p0, with 1 - p0 = 0.001 as p1, so the two weights always add up to 1.
constexpr double kSatPostFilter = 0.999;
constexpr double kSatClassicDivisor = 200.0;
// Time constant of the one-pole smoothers of the odd and even fluctuation; SetupSaturation
// converts it to a coefficient for the host rate.
constexpr double kSatFluctuationSmoothingSeconds = 0.4;
constexpr double kSatFluctuationIntervalSeconds = 0.2;

// Returns 0 to 1 with both ends possible, because std::rand includes 0 and RAND_MAX. The
// generator's state is shared by the whole process, so each call also shifts what the next caller
// draws.
double RandomUnit()
{
    return std::rand() / kRandMax;
}

// Used before a band is designed. ClearProcessingHistory does not come through here: it calls
// Reset() directly and does not write the correction flag itself.
void ResetBand(FilterBand& band)
{
    band.correctionOn = false;
    band.Reset();
}

// Both parts are reset whatever the slope, so the caller need not know which of them the coming
// design will use.
void ResetSlopeFilter(SlopeFilter& filter)
{
    ResetBand(filter.firstOrder);
    ResetBand(filter.cascade);
}

// One parametric band of the first equaliser: its on/off parameter (the second equaliser's lie the
// same distance further on), whether a shelf/bell type parameter follows, and the designs of the
// shelf type and of its solo copy. Bells always solo as a band-pass.
struct BandRow {
    // The band's other parameters follow directly: the type if there is one, then frequency, gain
    // and Q. SetupEQBand counts on that order.
    int offonParam;
    // A type parameter moves frequency, gain and Q one place further from the on/off parameter.
    bool typed;
    // Read only when typed is true; for the other rows SetupEQBand picks the bell and band-pass by
    // itself.
    FilterBandType shelf;
    FilterBandType shelfSolo;
};

// The index is the band number used for the settings, the filters and kSetupOrder, so the rows
// cannot be reordered on their own.
constexpr BandRow kBandRows[EqualiserFilters::kNumBands] = {
    {kFilter0HF_offon, true, FilterBandType::HighShelf, FilterBandType::HighPass},
    {kFilter0HMF_offon, false, FilterBandType::Bell, FilterBandType::BandPass},
    {kFilter0MF_offon, false, FilterBandType::Bell, FilterBandType::BandPass},
    {kFilter0LMF_offon, false, FilterBandType::Bell, FilterBandType::BandPass},
    {kFilter0LF_offon, true, FilterBandType::LowShelf, FilterBandType::LowPass},
};

// Adding this to any parameter of the first equaliser gives the same one of the second. It holds
// only while both groups list their parameters in the same order.
constexpr int kEqParamDistance = kAllEQ1_offon - kAllEQ0_offon;

// The type parameter's value of a shelf; any other value is a bell.
constexpr int kShelfTypeValue = 0;

// Display times of the gain-reduction meters in seconds.
struct GainReductionTimes {
    double attack;
    double release;
    double hold;
    int invert;
};
// Values are in the order of the struct: 10 ms attack, 270 ms release, no hold, not inverted.
constexpr GainReductionTimes kFollowTimes = {0.01, 0.27, 0.0, 0};
// No attack time, so a peak shows at once, then 2 s of hold and a 0.1 s release.
constexpr GainReductionTimes kHeldTimes = {0.0, 0.1, 2.0, 0};
// The clipper's meter is fed a gain and shows 1 - gain.
constexpr GainReductionTimes kClipperTimes = {0.0, 0.1, 2.0, 1};

// Calls f with every gain-reduction meter and its display times: the totals, their held displays, the
// clipper's and the modules' own.
template <class F> void ForEachGainReductionMeter(StripEngine::Meters& meters, ModuleRecords& modules, F f)
{
    f(meters.totalLeft, kFollowTimes);
    f(meters.totalRight, kFollowTimes);
    f(meters.heldLeft, kHeldTimes);
    f(meters.heldRight, kHeldTimes);
    f(meters.clip, kClipperTimes);
    for (int module = 0; module < kNumModuleIds; ++module) {
        // A module without a meter of its own gives a null pointer here and is skipped.
        if (GainReductionMeter* meter = modules.Meter(module)) {
            f(*meter, kFollowTimes);
        }
    }
}

} // namespace

// The rate of the oversampled section: factor 4 at 48000 Hz gives 192000. It is worked out anew on
// each call, but the coefficients designed from it are not, so a change of factor or host rate
// needs the set-up to run again.
double StripEngine::ProcessingRate() const
{
    return mOs.factor * mEngineSampleRate;
}

// Maps the value to a position from 0 to 1 within its range, shifts that by up to 0.01 either way
// and maps it back. On a logarithmic scale from 20 to 20000 the span is 3 decades, so 1000 moves
// by at most 0.03 decades and lands between about 933 and 1072. The logarithmic form needs lo and
// value above 0, and both forms need hi above lo.
double StripEngine::RandomNudge(double value, double lo, double hi, bool logarithmic)
{
    // Spreads the 0 to 1 draw over -1 to 1, so the nudge goes up as readily as down.
    const double n = RandomUnit() * 2.0 - 1.0;
    double moved;
    if (logarithmic) {
        const double l = std::log10(lo);
        const double span = std::log10(hi) - l;
        const double p = std::clamp((std::log10(value) - l) / span + kNudgeSpan * n, 0.0, 1.0);
        moved = std::pow(10.0, l + p * span);
    } else {
        const double p = std::clamp((value - lo) / (hi - lo) + kNudgeSpan * n, 0.0, 1.0);
        moved = lo + p * (hi - lo);
    }
    // p is already limited, but log10 and pow round, so a value at the end of its range could
    // otherwise come out just past it.
    return std::clamp(moved, lo, hi);
}

// Redesigns a module's four side-chain filters from its low-cut and high-cut settings; the first
// and second filter of each pair get the same design. The filters are reset first, so a call while
// audio runs also drops their history.
void StripEngine::SetupSideChainFilters(int module)
{
    StripModule& m = mModules.Strip(module);
    SideChainFilter& filters = m.sideChain;
    SlopeFilter* all[] = {&filters.lowCutFirst, &filters.lowCutSecond, &filters.highCutFirst,
                          &filters.highCutSecond};
    for (SlopeFilter* filter : all) {
        ResetSlopeFilter(*filter);
    }
    const double rate = ProcessingRate();
    const bool oversampled = mOs.factor > 1;
    filters.lowCutFirst.Setup(SlopeFilter::Kind::HighPass, m.SCLCSlope, m.SCLCf, rate, oversampled);
    filters.lowCutSecond.Setup(SlopeFilter::Kind::HighPass, m.SCLCSlope, m.SCLCf, rate, oversampled);
    filters.highCutFirst.Setup(SlopeFilter::Kind::LowPass, m.SCHCSlope, m.SCHCf, rate, oversampled);
    filters.highCutSecond.Setup(SlopeFilter::Kind::LowPass, m.SCHCSlope, m.SCHCf, rate, oversampled);
}

// Shared by the high-pass and low-pass of an equaliser. It only redesigns and does not reset,
// which lets a frequency or slope change keep the filters' history; SetupEQ does the reset itself
// beforehand.
void StripEngine::SetupEQSlope(int eq, SlopeFilter::Kind kind)
{
    const bool highPass = kind == SlopeFilter::Kind::HighPass;
    const EqualiserSettings& s = mModules.eq[eq].settings;
    // Needed only to look up the parameter's range for the nudge; the frequency itself comes from
    // the settings.
    const int freqParam = (highPass ? kFilter0HP_freq : kFilter0LP_freq) + eq * kEqParamDistance;
    const double freq = highPass ? s.HPfreq : s.LPfreq;
    const int slope = highPass ? s.HPslope : s.LPslope;
    double freqs[EqualiserFilters::kNumChannels] = {freq, freq};
    // With tolerances on, left and right get separate draws and so differ slightly. Each call
    // draws again, so every redesign moves both cut-offs to a new place around the set frequency.
    if (mSettings.eqTolerances != 0) {
        const ParameterTable::Row& p = *ParameterTable::Find(freqParam);
        for (double& f : freqs) {
            f = RandomNudge(freq, p.min, p.max, true);
        }
    }
    EqualiserFilters& eqFilters = mModules.eq[eq].filters;
    SlopeFilter* filters = highPass ? eqFilters.highPass : eqFilters.lowPass;
    for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
        filters[ch].Setup(kind, slope, freqs[ch], ProcessingRate(), mOs.factor > 1);
    }
}

void StripEngine::SetupEQHighPass(int eq)
{
    SetupEQSlope(eq, SlopeFilter::Kind::HighPass);
}

void StripEngine::SetupEQLowPass(int eq)
{
    SetupEQSlope(eq, SlopeFilter::Kind::LowPass);
}

// Designs one band and its solo copy for both channels. With changedIndex -1 the tolerances nudge
// frequency, gain and Q; with a parameter's index only that one is nudged and the other two are
// designed from their exact settings.
void StripEngine::SetupEQBand(int eq, int band, int changedIndex)
{
    const BandRow& row = kBandRows[band];
    const EqBandSettings& s = mModules.eq[eq].settings.bands[band];
    // Steps over the on/off parameter, and over the type parameter where there is one.
    const int freqParam = row.offonParam + eq * kEqParamDistance + (row.typed ? 2 : 1);
    const int params[3] = {freqParam, freqParam + 1, freqParam + 2}; // F, G, Q
    const double exact[3] = {s.freq, s.gain, s.q};
    // One row per parameter, one column per channel; both columns hold the exact setting until a
    // nudge replaces it.
    double values[3][EqualiserFilters::kNumChannels] = {{s.freq, s.freq}, {s.gain, s.gain}, {s.q, s.q}};
    if (mSettings.eqTolerances != 0) {
        // F, then G, then Q; left before right. Gain lies on a linear scale.
        for (int k = 0; k < 3; ++k) {
            if (changedIndex != -1 && changedIndex != params[k]) {
                continue;
            }
            const ParameterTable::Row& p = *ParameterTable::Find(params[k]);
            for (double& v : values[k]) {
                v = RandomNudge(exact[k], p.min, p.max, k != 1);
            }
        }
    }
    // An untyped band is a bell whatever its stored type says.
    const bool shelf = row.typed && s.type == kShelfTypeValue;
    const FilterBandType type = shelf ? row.shelf : FilterBandType::Bell;
    const FilterBandType soloType = shelf ? row.shelfSolo : FilterBandType::BandPass;
    const double rate = ProcessingRate();
    const bool oversampled = mOs.factor > 1;
    EqualiserFilters& filters = mModules.eq[eq].filters;
    for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
        filters.band[band][ch].SetParams(type, values[0][ch], values[1][ch], values[2][ch], kBandExtraStages,
                                         rate, oversampled);
    }
    for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
        // The solo copies take the exact settings, so left and right stay identical even with
        // tolerances on.
        filters.solo[band][ch].SetParams(soloType, s.freq, s.gain, s.q, kBandExtraStages, rate, oversampled);
    }
}

// Resets and redesigns all filters of one equaliser. With tolerances on, each design takes draws
// from the shared generator, so the order of high-pass, low-pass and bands decides which draw each
// filter gets.
void StripEngine::SetupEQ(int eq)
{
    EqualiserFilters& filters = mModules.eq[eq].filters;
    for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
        ResetSlopeFilter(filters.highPass[ch]);
    }
    SetupEQHighPass(eq);
    for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
        ResetSlopeFilter(filters.lowPass[ch]);
    }
    SetupEQLowPass(eq);
    for (int band : EqualiserFilters::kSetupOrder) {
        for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
            ResetBand(filters.band[band][ch]);
            ResetBand(filters.solo[band][ch]);
        }
        // -1 stands for no single changed parameter, so all three values of the band are nudged.
        SetupEQBand(eq, band, -1);
    }
}

// Derives the type in use first, because the branch and the window length below both depend on it.
// A type of 7, for example, runs as 3.
void StripEngine::SetupCompressor(int comp)
{
    CompressorModule& c = mModules.comp[comp];
    const CompressorSettings& s = c.settings;
    // Type values beyond the defined characters are kept within the module chain's switch.
    c.typeInUse = s.type < 4 ? s.type : 3;
    const double rate = ProcessingRate();
    const double releaseMs = s.release * 1000.0; // the parameter is in seconds
    // The FET compressor gets its settings only while it is the chosen type, so a change of type
    // has to come through here too. The VCA below is set up for every type.
    if (c.typeInUse == int(CompressorType::Fet)) {
        c.fet.Setup(s.thres, s.ratio, s.makeupgain, s.attack, releaseMs, 0, s.autorelease, rate);
    }
    const double windowMs = CompressorWindowMs(CompressorType(c.typeInUse));
    c.vca.Setup(s.thres, s.ratio, s.attack, 0.0, releaseMs, s.autorelease, windowMs, 0, 0, s.makeupgain,
                rate);
}

// Passes on settings only. The callers that need a fresh gate, SetupDSP and
// ClearProcessingHistory, call Reset() before this.
void StripEngine::SetupGate(int gate)
{
    const GateSettings& s = mModules.gate[gate].settings;
    mModules.gate[gate].gate.Setup(s.thres, s.attack, s.hold, s.release, s.rangemode, s.range,
                                   ProcessingRate());
}

// Takes no rate: the de-esser learns it from Prepare, which both SetupDSP and
// ClearProcessingHistory call just before this.
void StripEngine::SetupDeEsser(int dees)
{
    const DeEsserSettings& s = mModules.dees[dees].settings;
    mModules.dees[dees].deEsser.Setup(s.Threshold, s.Ratio, s.Attack, s.Release, s.MaxGr, s.Type, s.Freq, s.Q,
                                      s.Gain, s.Output);
}

// The limiter also gets its rate from Prepare, so that has to come first; only the oversampling
// factor is passed again here.
void StripEngine::SetupLimiter(int limiter)
{
    const LimiterSettings& s = mModules.limit[limiter].settings;
    mModules.limit[limiter].limiter.Setup(s.Gain, s.Ceiling, s.Ceiling, 0.0, s.Release, s.Autorelease, 0,
                                          kLimiterWindowMode, kLimiterWindowBase, 0.0, 0, mOs.factor);
}

// Copies the user's settings and the values derived from them to every stage. Smoothers, counters
// and random targets are left as they are, so a settings change does not restart the fluctuation.
void StripEngine::SetupSaturationSettings()
{
    const SaturationSettings& s = mModules.sat.settings;
    // A cubic taper that leaves the ends of 0 to 100 in place and gives fine control at the low
    // end: a drive of 50 becomes 100 * 0.5^3 = 12.5.
    const double even = 100.0 * std::pow(s.driveeven / 100.0, 3.0);
    const double odd = 100.0 * std::pow(s.driveodd / 100.0, 3.0);
    // Maps a drive of 0 to 100 onto 0 to a quarter turn: 50 gives pi / 4 and a sine of about
    // 0.707, 100 gives pi / 2 and a sine of 1.
    const double angle = s.driveodd / kSatClassicDivisor * std::numbers::pi;
    for (SaturationStage& stage : mModules.sat.stages) {
        stage.fluctuation = s.fluctuation;
        stage.evenAmount = even;
        stage.oddAmount = odd;
        stage.mode = s.mode;
        stage.stages = s.stages;
        stage.classicDrive = s.driveodd;
        stage.classicAngle = angle;
        stage.classicNormaliser = std::sin(angle);
    }
}

void StripEngine::SetupSaturation()
{
    // The stages run their fluctuation at the host rate even while they are fed oversampled.
    const double rate = mEngineSampleRate;
    // One-pole coefficient for the smoothing time: at 48000 Hz it is exp(-2 pi / 19200), about
    // 0.99967. The B coefficients below are 1 minus it, which gives the smoothers unity gain for a
    // steady input.
    const double smoothing = std::exp(-2.0 * std::numbers::pi / (kSatFluctuationSmoothingSeconds * rate));
    for (SaturationStage& stage : mModules.sat.stages) {
        stage.rate = rate;
        stage.p0 = kSatPostFilter;
        stage.p1 = 1.0 - kSatPostFilter;
        stage.dcTracker1 = stage.dcTracker2 = 0.0;
        stage.averagePrevious1 = stage.averagePrevious2 = stage.averagePrevious3 = 0.0;
        stage.classicDivisor = kSatClassicDivisor;
        stage.oddSmootherA = stage.evenSmootherA = smoothing;
        stage.oddSmootherB = stage.evenSmootherB = 1.0 - smoothing;
        stage.oddSmootherValue = stage.evenSmootherValue = 0.0;
        // In host-rate samples, cut to a whole number: 0.2 s at 48000 Hz is 9600.
        stage.fluctuationInterval = int(kSatFluctuationIntervalSeconds * rate);
        stage.fluctuationCounter = 0;
        // Each stage draws its own even and odd target, so the stages do not start out moving
        // together.
        stage.evenTarget = RandomUnit();
        stage.oddTarget = RandomUnit();
        // Mode and stage count are only starting values; SetupSaturationSettings below overwrites
        // both from the settings.
        stage.mode = int(SaturationMode::Clean);
        stage.stages = 1;
    }
    SetupSaturationSettings();
}

// Brings every record to a fresh state for the current factor and host rate, so both must be set
// before the call. Filters, dynamics and saturation come first, then the delays and meters. The
// bypass rings and the matcher are left without delay, which ReinitDSP makes good afterwards.
void StripEngine::SetupDSP()
{
    const double rate = ProcessingRate();
    const int factor = mOs.factor;

    for (ClipperState& clipper : mDsp.clipper) {
        clipper.SetCeiling(mSettings.clipCeiling);
    }
    for (int eq = 0; eq < 2; ++eq) {
        SetupEQ(eq);
    }
    for (const int module : {kModComp1, kModComp2}) {
        SetupSideChainFilters(module);
    }
    for (int comp = 0; comp < 2; ++comp) {
        SetupCompressor(comp);
    }
    for (int ch = 0; ch < 2; ++ch) {
        mModules.noise.level[ch] = std::pow(10.0, kNoiseLevelDb / 20.0);
    }
    for (const int module : {kModGate1, kModGate2}) {
        SetupSideChainFilters(module);
    }
    for (int gate = 0; gate < 2; ++gate) {
        mModules.gate[gate].gate.Reset();
        SetupGate(gate);
    }
    for (const int module : {kModDeesser1, kModDeesser2}) {
        SetupSideChainFilters(module);
    }
    for (int dees = 0; dees < 2; ++dees) {
        // Prepare must come before the settings, as SetupDeEsser passes no rate.
        mModules.dees[dees].deEsser.Prepare(rate);
        SetupDeEsser(dees);
    }
    for (int limiter = 0; limiter < 2; ++limiter) {
        mModules.limit[limiter].limiter.Prepare(rate, kLimiterBlock, factor, factor);
        SetupLimiter(limiter);
        // A set-up in mid-stream (a new rate or factor) must not let audio through a look-ahead that
        // glides up from nothing while the reduction builds: the lines start full, as when a
        // limiter is switched on.
        mModules.limit[limiter].limiter.Restart();
    }
    SetupSaturation();

    for (DelayRing& ring : mBypassRings) {
        ring.Allocate(0);
    }
    // The solo delay is as long as the limiter's latency, so this has to wait until the limiters
    // above have been prepared and set up.
    for (int k = 0; k < 2; ++k) {
        for (DelayRing& ring : mModules.limit[k].soloDelay) {
            ring.Allocate(mModules.limit[k].limiter.LatencySamples());
        }
    }
    for (LevelMeter& meter : mMeters.levels) {
        meter.SetMode(MeterMode(mSettings.meterMode), rate);
    }
    ForEachGainReductionMeter(mMeters, mModules,
                              [rate](GainReductionMeter& meter, const GainReductionTimes& t) {
                                  meter.Configure(t.attack, t.release, t.hold, t.invert, rate);
                              });
    mDsp.loudnessMatcher.Setup(mSettings.loudnessMatchMode, 0, rate);
    mDsp.loudnessMatcherDelay = 0;
    // Converts milliseconds to samples at the processing rate: 50 ms at 48000 Hz is 2400 samples,
    // and twice that with a factor of 2.
    mMeters.updateSamples = int(mMeters.updateIntervalMs * 0.001 * rate);
    mMeters.updateCounter = 0;
}

// Empties the memory of the processing without a new design of the equaliser and side-chain
// filters, so their tolerance draws stay as they are. Rings are cleared rather than allocated
// again, which keeps their lengths.
void StripEngine::ClearProcessingHistory()
{
    const double rate = ProcessingRate();
    for (EqualiserModule& module : mModules.eq) {
        EqualiserFilters& eq = module.filters;
        for (int ch = 0; ch < EqualiserFilters::kNumChannels; ++ch) {
            eq.highPass[ch].Reset();
            eq.lowPass[ch].Reset();
            for (int band = 0; band < EqualiserFilters::kNumBands; ++band) {
                eq.band[band][ch].Reset();
                eq.solo[band][ch].Reset();
            }
        }
    }
    // Relies on the order of the module ids: each one from kModGate1 up to the end must be a strip
    // module with side-chain filters.
    for (int module = kModGate1; module < kNumModuleIds; ++module) {
        StripModule& m = mModules.Strip(module);
        m.sideChain.lowCutFirst.Reset();
        m.sideChain.lowCutSecond.Reset();
        m.sideChain.highCutFirst.Reset();
        m.sideChain.highCutSecond.Reset();
    }
    // k picks one of two in each of these groups: compressors, gates, de-essers, limiters,
    // saturation stages and bypass rings.
    for (int k = 0; k < 2; ++k) {
        mModules.comp[k].vca.Reset();
        mModules.comp[k].fet.Reset();
        mModules.gate[k].gate.Reset();
        // The settings are given again after the reset, as in SetupDSP; the de-esser below follows
        // the same pattern.
        SetupGate(k);
        mModules.dees[k].deEsser.Prepare(rate);
        SetupDeEsser(k);
        mModules.limit[k].limiter.Restart();
        mModules.sat.stages[k].ClearState();
        for (DelayRing& ring : mModules.limit[k].soloDelay) {
            ring.Clear();
        }
        mBypassRings[k].Clear();
    }
    for (LevelMeter& meter : mMeters.levels) {
        meter.Clear();
    }
    ForEachGainReductionMeter(mMeters, mModules,
                              [](GainReductionMeter& meter, const GainReductionTimes&) { meter.Clear(); });
    mDsp.loudnessMatcher.Reset();
    // The oversampling chains keep history of their own, which would otherwise carry old audio
    // into the cleared strip.
    for (auto& chain : mOs.upChains) {
        chain->Reset();
    }
    for (auto& chain : mOs.downChains) {
        chain->Reset();
    }
}

// Full restart after a change of rate or factor; mOs.factor must already hold the new value, since
// both the set-up and the oversamplers read it.
void StripEngine::ReinitDSP()
{
    SetupDSP();
    FreeOversamplers();
    BuildOversamplers(mOs.factor);
    // Worked out only now that the limiters and the oversamplers are both in their new state.
    mLatencySamples = ComputeLatency();
    // The set-up cleared the bypass rings' and the matcher's delays; give them the limiter part
    // back at once rather than at the next latency change.
    ApplyLimiterDelays();
}
