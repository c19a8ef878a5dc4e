// StripEngine module chain, per sample: solo rule, look-ahead compensation of muted limiters, input gain and
// phase, the routing positions with stereo placement and side-chain, and the module bodies the
// chain runs itself (gates, noise, equalisers, level-meter feeds).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "dsp/CompressorType.h"
#include "engine/StereoPlacement.h"
#include "engine/StripEngine.h"
#include "model/ModuleId.h"

namespace {

// The process-wide generator's range: noise draws are mapped from it onto -1..1.
constexpr double kRandMax = 2147483647.0;

// The eleven modules the solo rule governs: all but the input meter and the noise.
constexpr int kSoloModules[] = {kModGate1, kModGate2, kModEQ1, kModEQ2,    kModDeesser1, kModDeesser2,
                                kModComp1, kModComp2, kModSat, kModLimit1, kModLimit2};

// A boost shows as the reduction of the reciprocal cut.
double DeEsserReduction(double held)
{
    return GainReductionMeter::ReductionOf(held > 1.0 ? 1.0 / held : held);
}

} // namespace

int StripEngine::ChainChunkLength(int frames) const
{
    // A module that runs twice per sample, or noise and saturation drawing from the one shared
    // generator, must see the samples in their per-sample order.
    bool seen[kNumRoutingSlots] = {};
    for (int id : mDsp.processingOrder) {
        if (id >= 0 && id < kNumRoutingSlots) {
            if (seen[id]) {
                return 1;
            }
            seen[id] = true;
        }
    }
    if (mModules.noise.strip.offon != 0 && mModules.sat.strip.offon == 1) {
        return 1;
    }
    // The meter display reads every meter at the sample its interval ends with.
    const int toDisplay = std::max(1, mMeters.updateSamples - mMeters.updateCounter);
    return std::min({frames, kChainChunk, toDisplay});
}

void StripEngine::ProcessModuleChain(double* left, double* right, const double* sideLeft,
                                     const double* sideRight, int frames)
{
    const bool anySolo = ApplySoloRule();
    DelayMutedLimiters(anySolo, left, right, sideLeft, sideRight, frames);
    ApplyInputStage(left, right, frames);
    const unsigned placed = RunPositions(left, right, frames);
    ForgetUnplacedLimiters(placed);
    ApplySideChainMonitor(left, right, frames);
    ProcessOutputStage(left, right, frames);
}

bool StripEngine::ApplySoloRule()
{
    bool anySolo = false;
    for (const int m : kSoloModules) {
        anySolo = anySolo || mModules.Strip(m).Solo == 1;
    }
    for (const int m : kSoloModules) {
        StripModule& module = mModules.Strip(m);
        module.active = module.offon == 1 && (!anySolo || module.Solo == 1);
    }
    return anySolo;
}

void StripEngine::DelayMutedLimiters(bool anySolo, double* left, double* right, const double* sideLeft,
                                     const double* sideRight, int frames)
{
    ChainScratch& s = mChain;
    // The side-chain pair is read where it lies, unless a muted limiter's delay works on a copy.
    s.sideChainLeft = sideLeft;
    s.sideChainRight = sideRight;
    if (!anySolo) {
        return;
    }
    std::copy(sideLeft, sideLeft + frames, s.sideLeft);
    std::copy(sideRight, sideRight + frames, s.sideRight);
    s.sideChainLeft = s.sideLeft;
    s.sideChainRight = s.sideRight;
    // A limiter muted by a solo still delays by its look-ahead: the host's latency stays true.
    for (LimiterModule& limit : mModules.limit) {
        const StripModule& m = limit.strip;
        if (m.offon != 0 && m.Solo == 0) {
            DelayRing* ring = limit.soloDelay;
            for (int n = 0; n < frames; ++n) {
                left[n] = ring[LimiterModule::kLeft].Step(left[n]);
                right[n] = ring[LimiterModule::kRight].Step(right[n]);
                s.sideLeft[n] = ring[LimiterModule::kSideLeft].Step(s.sideLeft[n]);
                s.sideRight[n] = ring[LimiterModule::kSideRight].Step(s.sideRight[n]);
            }
        }
    }
}

void StripEngine::ApplyInputStage(double* left, double* right, int frames)
{
    ChainScratch& s = mChain;
    for (int n = 0; n < frames; ++n) {
        left[n] *= mDsp.inGainL;
        right[n] *= mDsp.inGainR;
        if (mSettings.phase0Invert != 0) {
            left[n] = -left[n];
        }
        if (mSettings.phase1Invert != 0) {
            right[n] = -right[n];
        }
        s.inLeft[n] = left[n];
        s.inRight[n] = right[n];
    }
}

const StripEngine::PositionRow* StripEngine::PositionRows()
{
    // One row per module a routing position can hold, in ModuleId order.
    static constexpr PositionRow kRows[] = {
        {kModInputMeter, &StripEngine::MeterInputPosition, nullptr},
        {kModGate1, &StripEngine::ProcessDynamics, &StripEngine::RunGate},
        {kModGate2, &StripEngine::ProcessDynamics, &StripEngine::RunGate},
        {kModNoise, &StripEngine::AddNoise, nullptr},
        {kModEQ1, &StripEngine::ProcessEqualiser, nullptr},
        {kModEQ2, &StripEngine::ProcessEqualiser, nullptr},
        {kModDeesser1, &StripEngine::ProcessDynamics, &StripEngine::RunDeEsser},
        {kModDeesser2, &StripEngine::ProcessDynamics, &StripEngine::RunDeEsser},
        {kModComp1, &StripEngine::ProcessDynamics, &StripEngine::RunCompressor},
        {kModComp2, &StripEngine::ProcessDynamics, &StripEngine::RunCompressor},
        {kModSat, &StripEngine::ProcessSaturation, nullptr},
        {kModLimit1, &StripEngine::ProcessLimiter, nullptr},
        {kModLimit2, &StripEngine::ProcessLimiter, nullptr},
    };
    static_assert(std::size(kRows) == kNumModuleIds);
    static_assert([] {
        for (int m = 0; m < kNumModuleIds; ++m) {
            if (kRows[m].module != m) {
                return false;
            }
        }
        return true;
    }());
    static_assert(kNumModuleIds <= 32, "one bit per module in the answer of RunPositions");
    return kRows;
}

unsigned StripEngine::RunPositions(double* left, double* right, int frames)
{
    ChainScratch& s = mChain;
    s.monitoring = false;
    s.inputMetered = false;
    for (bool& written : s.gainWritten) {
        written = false;
    }
    const PositionRow* rows = PositionRows();
    unsigned placed = 0;
    for (int slot = 0; slot < kNumRoutingSlots; ++slot) {
        const int module = mDsp.processingOrder[slot];
        // A stored position outside the known modules holds none.
        if (module >= 0 && module < kNumModuleIds) {
            (this->*rows[module].run)(module, left, right, frames);
            placed |= 1u << module;
        }
    }
    return placed;
}

void StripEngine::ForgetUnplacedLimiters(unsigned placed)
{
    // A limiter that no position holds did not run either: when the routing takes it back, it
    // restarts as after a switch-on instead of playing out the audio it held when it left.
    for (const int module : {kModLimit1, kModLimit2}) {
        if ((placed & (1u << module)) == 0) {
            mModules.Strip(module).ran = false;
        }
    }
}

void StripEngine::ApplySideChainMonitor(double* left, double* right, int frames)
{
    const ChainScratch& s = mChain;
    if (s.monitoring) {
        std::copy(s.monitorLeft, s.monitorLeft + frames, left);
        std::copy(s.monitorRight, s.monitorRight + frames, right);
    }
}

void StripEngine::MeterInputPosition(int, double* left, double* right, int frames)
{
    // Metered in the output stage's loop, beside the output meters: nothing reads a meter before the
    // chunk ends, and the four recursions then overlap. A second position of the input meter first
    // meters what the first one saw.
    ChainScratch& s = mChain;
    if (s.inputMetered) {
        for (int n = 0; n < frames; ++n) {
            MeterInputs(s.meteredLeft[n], s.meteredRight[n]);
        }
    }
    std::copy(left, left + frames, s.meteredLeft);
    std::copy(right, right + frames, s.meteredRight);
    s.inputMetered = true;
}

void StripEngine::AddNoise(int, double* left, double* right, int frames)
{
    const NoiseModule& noise = mModules.noise;
    if (noise.strip.offon == 0) {
        return;
    }
    for (int n = 0; n < frames; ++n) {
        const double a = std::rand();
        const double b = std::rand();
        left[n] += (a / kRandMax * 2.0 - 1.0) * noise.level[0];
        right[n] += (b / kRandMax * 2.0 - 1.0) * noise.level[1];
    }
}

void StripEngine::ProcessEqualiser(int module, double* left, double* right, int frames)
{
    const StripModule& m = mModules.Strip(module);
    if (m.active) {
        const ModulePair p = SplitChunk(m.ProcMode, left, right, frames);
        ProcessEQ(InstanceOf(ModuleId(module)), p.x, p.y, frames, StereoPlacement::IsStereo(m.ProcMode));
        JoinChunk(m.ProcMode, left, right, frames);
    }
}

void StripEngine::ProcessSaturation(int, double* left, double* right, int frames)
{
    SaturationModule& sat = mModules.sat;
    const StripModule& m = sat.strip;
    if (!m.active) {
        return;
    }
    const ModulePair p = SplitChunk(m.ProcMode, left, right, frames);
    const bool stereo = StereoPlacement::IsStereo(m.ProcMode);
    // Both stages per sample: with fluctuation they draw from the shared generator in turn.
    for (int n = 0; n < frames; ++n) {
        p.x[n] = sat.stages[0].ProcessSample(p.x[n]);
        if (stereo) {
            p.y[n] = sat.stages[1].ProcessSample(p.y[n]);
        }
    }
    JoinChunk(m.ProcMode, left, right, frames);
}

void StripEngine::ProcessLimiter(int module, double* left, double* right, int frames)
{
    LimiterModule& limit = mModules.limit[InstanceOf(ModuleId(module))];
    StripModule& m = limit.strip;
    Limiter& limiter = limit.limiter;
    GainReductionMeter& meter = limit.meter;
    // Its lines hold nothing current after a pause: a limiter that starts running mid-stream
    // restarts with its look-ahead full, so no sample passes before its reduction.
    const bool starts = m.active && !m.ran;
    m.ran = m.active;
    if (!m.active) {
        meter.UpdateRepeated(0.0, frames);
        return;
    }
    if (starts) {
        limiter.Restart();
    }
    ChainScratch& s = mChain;
    const ModulePair p = SplitChunk(m.ProcMode, left, right, frames);
    const bool stereo = StereoPlacement::IsStereo(m.ProcMode);
    double* gains = s.gains[module];
    for (int n = 0; n < frames; ++n) {
        limiter.ProcessSample(p.x[n], stereo ? p.y[n] : p.x[n]);
        p.x[n] = limiter.OutputLeft();
        if (stereo) {
            p.y[n] = limiter.OutputRight();
        }
        gains[n] = std::min(limiter.DisplayGainLeft(), limiter.DisplayGainRight());
        meter.Update(GainReductionMeter::ReductionOf(gains[n]));
    }
    s.gainWritten[module] = true;
    JoinChunk(m.ProcMode, left, right, frames);
}

StripEngine::ModulePair StripEngine::SplitChunk(int mode, double* left, double* right, int frames)
{
    // Placements that only pick channels work in place; mid and side are computed.
    switch (mode) {
    case StereoPlacement::kRight:
        return {right, left};
    case StereoPlacement::kMid:
    case StereoPlacement::kSide:
        for (int n = 0; n < frames; ++n) {
            StereoPlacement::Split(mode, left[n], right[n], &mChain.x[n], &mChain.y[n]);
        }
        return {mChain.x, mChain.y};
    default:
        return {left, right};
    }
}

void StripEngine::JoinChunk(int mode, double* left, double* right, int frames)
{
    if (mode == StereoPlacement::kMid || mode == StereoPlacement::kSide) {
        for (int n = 0; n < frames; ++n) {
            StereoPlacement::Join(mode, mChain.x[n], mChain.y[n], &left[n], &right[n]);
        }
    }
}

void StripEngine::ProcessDynamics(int module, double* left, double* right, int frames)
{
    StripModule& m = mModules.Strip(module);
    if (!m.active) {
        mModules.Meter(module)->UpdateRepeated(0.0, frames);
        return;
    }
    FilterSideChain(m, left, right, frames);
    if (m.SCMonitor != 0) {
        KeepMonitorPair(frames);
    }
    const DynamicsChunk chunk{SplitChunk(m.ProcMode, left, right, frames), PlaceSideChain(m.ProcMode, frames),
                              StereoPlacement::IsStereo(m.ProcMode), frames};
    (this->*PositionRows()[module].body)(module, chunk);
    JoinChunk(m.ProcMode, left, right, frames);
}

void StripEngine::FilterSideChain(StripModule& m, const double* left, const double* right, int frames)
{
    ChainScratch& s = mChain;
    const bool external = m.SCMode == 1;
    const double* sourceLeft = external ? s.sideChainLeft : left;
    const double* sourceRight = external ? s.sideChainRight : right;
    for (int n = 0; n < frames; ++n) {
        double scL = sourceLeft[n];
        double scR = sourceRight[n];
        m.ProcessSideChainFilter(&scL, &scR);
        s.scx[n] = scL;
        s.scy[n] = scR;
    }
}

void StripEngine::KeepMonitorPair(int frames)
{
    ChainScratch& s = mChain;
    s.monitoring = true;
    std::copy(s.scx, s.scx + frames, s.monitorLeft);
    std::copy(s.scy, s.scy + frames, s.monitorRight);
}

StripEngine::ModulePair StripEngine::PlaceSideChain(int mode, int frames)
{
    ChainScratch& s = mChain;
    if (mode == StereoPlacement::kRight) {
        return {s.scy, s.scx};
    }
    if (mode == StereoPlacement::kMid || mode == StereoPlacement::kSide) {
        for (int n = 0; n < frames; ++n) {
            StereoPlacement::Split(mode, s.scx[n], s.scy[n], &s.scx[n], &s.scy[n]);
        }
    }
    return {s.scx, s.scy};
}

void StripEngine::RunGate(int module, const DynamicsChunk& c)
{
    const int gate = InstanceOf(ModuleId(module));
    const GateState& state = mModules.gate[gate].gate;
    GainReductionMeter& meter = mModules.gate[gate].meter;
    for (int n = 0; n < c.frames; ++n) {
        ProcessGate(gate, &c.pair.x[n], &c.pair.y[n], c.side.x[n], c.side.y[n], c.stereo);
        meter.Update(GainReductionMeter::ReductionOf(state.gain));
    }
}

void StripEngine::RunDeEsser(int module, const DynamicsChunk& c)
{
    DeEsserModule& d = mModules.dees[InstanceOf(ModuleId(module))];
    DeEsser& dees = d.deEsser;
    const bool bandDetection = d.settings.Wideband == 0;
    const int listen = d.settings.Listen;
    double* x = c.pair.x;
    double* y = c.pair.y;
    const double* scx = c.side.x;
    const double* scy = c.side.y;
    double* gains = mChain.gains[module];
    for (int n = 0; n < c.frames; ++n) {
        if (c.stereo) {
            dees.ProcessSample(x[n], y[n], scx[n], scy[n], 0, listen, bandDetection);
            x[n] = dees.OutputLeft();
            y[n] = dees.OutputRight();
        } else {
            dees.ProcessSample(x[n], x[n], scx[n], scx[n], 1, listen, bandDetection);
            x[n] = dees.OutputLeft();
        }
        gains[n] = dees.HeldGain();
        d.meter.Update(DeEsserReduction(gains[n]));
    }
    mChain.gainWritten[module] = true;
}

void StripEngine::RunCompressor(int module, const DynamicsChunk& c)
{
    CompressorModule& comp = mModules.comp[InstanceOf(ModuleId(module))];
    double* gains = mChain.gains[module];
    const double mix = comp.settings.mix;
    // Both cores share one interface; the set-up chose which one this compressor runs.
    auto run = [&](auto& core) {
        double* x = c.pair.x;
        double* y = c.pair.y;
        for (int n = 0; n < c.frames; ++n) {
            core.ProcessSample(x[n], y[n], c.side.x[n], c.side.y[n], mix);
            x[n] = core.OutputLeft();
            if (c.stereo) {
                y[n] = core.OutputRight();
            }
            gains[n] = core.CurrentGain();
            comp.meter.Update(GainReductionMeter::ReductionOf(gains[n]));
        }
    };
    if (comp.typeInUse == int(CompressorType::Fet)) {
        run(comp.fet);
    } else {
        run(comp.vca);
    }
    mChain.gainWritten[module] = true;
}

void StripEngine::ProcessGate(int gate, double* x, double* y, double sideX, double sideY, bool bothChannels)
{
    const double level = bothChannels ? std::max(std::fabs(sideX), std::fabs(sideY)) : std::fabs(sideX);
    const double gain = mModules.gate[gate].gate.Step(level);
    *x *= gain;
    if (bothChannels) {
        *y *= gain;
    }
}

void StripEngine::ProcessEQ(int eq, double* x, double* y, int frames, bool bothChannels)
{
    const EqualiserSettings& s = mModules.eq[eq].settings;
    EqualiserFilters& f = mModules.eq[eq].filters;
    bool anyBandSolo = false;
    for (const EqBandSettings& band : s.bands) {
        anyBandSolo = anyBandSolo || band.solo == 1;
    }
    using F = EqualiserFilters;
    // Each filter is a causal system of its own: it runs over the whole chunk before the next. With
    // both channels, the filters' sections join one two-lane series where left and right match.
    BiquadPairCascade& series = mChain.eqSeries;
    series.Clear();
    auto run = [&](auto& left, auto& right) {
        if (bothChannels) {
            BiquadSection* ls[SlopeFilter::kMaxRunSections];
            BiquadSection* rs[SlopeFilter::kMaxRunSections];
            const int count = left.RunSections(ls);
            if (count == right.RunSections(rs) && series.Append(ls, rs, count)) {
                return;
            }
            series.Run(x, y, frames);
            series.Clear();
        }
        for (int n = 0; n < frames; ++n) {
            x[n] = left.ProcessSample(x[n]);
            if (bothChannels) {
                y[n] = right.ProcessSample(y[n]);
            }
        }
    };
    if (!anyBandSolo && s.HPoffon == 1) {
        run(f.highPass[F::kLeft], f.highPass[F::kRight]);
    }
    // Band order HF, HMF, MF, LMF, LF is the order of the band records.
    for (int b = 0; b < F::kNumBands; ++b) {
        const EqBandSettings& band = s.bands[b];
        if (band.offon != 1 || (anyBandSolo && band.solo != 1)) {
            continue;
        }
        FilterBand* filters = band.solo != 0 ? f.solo[b] : f.band[b];
        run(filters[F::kLeft], filters[F::kRight]);
    }
    if (!anyBandSolo && s.LPoffon == 1) {
        run(f.lowPass[F::kLeft], f.lowPass[F::kRight]);
    }
    series.Run(x, y, frames);
}
