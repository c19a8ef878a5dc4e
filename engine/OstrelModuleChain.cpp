// The per-sample module chain: solo rule, look-ahead compensation of muted limiters, input gain and
// phase, the routing positions with stereo placement and side-chain, and the module bodies the
// chain runs itself (gates, noise, equalisers, level-meter feeds).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "dsp/CompressorType.h"
#include "engine/StereoPlacement.h"
#include "model/ModuleId.h"
#include "plugin/Ostrel.h"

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

int Ostrel::ChainChunkLength(int frames) const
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

void Ostrel::ProcessModuleChain(double* left, double* right, const double* sideLeft, const double* sideRight,
                                int frames)
{
    bool anySolo = false;
    for (const int m : kSoloModules) {
        anySolo = anySolo || mModules.Strip(m).Solo == 1;
    }
    for (const int m : kSoloModules) {
        StripModule& module = mModules.Strip(m);
        module.active = module.offon == 1 && (!anySolo || module.Solo == 1);
    }

    ChainScratch& s = mChain;
    double* L = left;
    double* R = right;
    // The side-chain pair is read where it lies, unless a muted limiter's delay works on a copy.
    s.sideChainLeft = sideLeft;
    s.sideChainRight = sideRight;
    if (anySolo) {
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
                    L[n] = ring[LimiterModule::kLeft].Step(L[n]);
                    R[n] = ring[LimiterModule::kRight].Step(R[n]);
                    s.sideLeft[n] = ring[LimiterModule::kSideLeft].Step(s.sideLeft[n]);
                    s.sideRight[n] = ring[LimiterModule::kSideRight].Step(s.sideRight[n]);
                }
            }
        }
    }

    for (int n = 0; n < frames; ++n) {
        L[n] *= mDsp.inGainL;
        R[n] *= mDsp.inGainR;
        if (mSettings.phase0Invert != 0) {
            L[n] = -L[n];
        }
        if (mSettings.phase1Invert != 0) {
            R[n] = -R[n];
        }
        s.inLeft[n] = L[n];
        s.inRight[n] = R[n];
    }

    s.monitoring = false;
    s.inputMetered = false;
    for (bool& written : s.gainWritten) {
        written = false;
    }
    bool limiterPlaced[2] = {};
    for (int slot = 0; slot < kNumRoutingSlots; ++slot) {
        const int id = mDsp.processingOrder[slot];
        switch (id) {
        case kModInputMeter:
            // Metered in the output stage's loop, beside the output meters: nothing reads a meter
            // before the chunk ends, and the four recursions then overlap. A second position of the
            // input meter first meters what the first one saw.
            if (s.inputMetered) {
                for (int n = 0; n < frames; ++n) {
                    MeterInputs(s.meteredLeft[n], s.meteredRight[n]);
                }
            }
            std::copy(L, L + frames, s.meteredLeft);
            std::copy(R, R + frames, s.meteredRight);
            s.inputMetered = true;
            break;
        case kModNoise:
            AddNoise(L, R, frames);
            break;
        case kModEQ1:
            ProcessEqualiser(0, L, R, frames);
            break;
        case kModEQ2:
            ProcessEqualiser(1, L, R, frames);
            break;
        case kModSat:
            ProcessSaturation(L, R, frames);
            break;
        case kModLimit1:
        case kModLimit2: {
            const int limiter = id == kModLimit1 ? 0 : 1;
            ProcessLimiter(limiter, L, R, frames);
            limiterPlaced[limiter] = true;
            break;
        }
        case kModGate1:
        case kModGate2:
        case kModDeesser1:
        case kModDeesser2:
        case kModComp1:
        case kModComp2:
            ProcessDynamics(id, L, R, frames);
            break;
        default:
            break; // a stored position outside the known modules is skipped
        }
    }
    // A limiter that no position holds did not run either: when the routing takes it back, it
    // restarts as after a switch-on instead of playing out the audio it held when it left.
    for (int i = 0; i < 2; ++i) {
        if (!limiterPlaced[i]) {
            mModules.limit[i].strip.ran = false;
        }
    }
    if (s.monitoring) {
        std::copy(s.monitorLeft, s.monitorLeft + frames, L);
        std::copy(s.monitorRight, s.monitorRight + frames, R);
    }
    ProcessOutputStage(L, R, frames);
}

void Ostrel::AddNoise(double* left, double* right, int frames)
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

void Ostrel::ProcessEqualiser(int eq, double* left, double* right, int frames)
{
    const StripModule& m = mModules.eq[eq].strip;
    if (m.active) {
        const ModulePair p = SplitChunk(m.ProcMode, left, right, frames);
        ProcessEQ(eq, p.x, p.y, frames, StereoPlacement::IsStereo(m.ProcMode));
        JoinChunk(m.ProcMode, left, right, frames);
    }
}

void Ostrel::ProcessSaturation(double* left, double* right, int frames)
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

void Ostrel::ProcessLimiter(int i, double* left, double* right, int frames)
{
    StripModule& m = mModules.limit[i].strip;
    Limiter& limiter = mModules.limit[i].limiter;
    GainReductionMeter& meter = mModules.limit[i].meter;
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
    const int id = i == 0 ? kModLimit1 : kModLimit2;
    double* gains = s.gains[id];
    for (int n = 0; n < frames; ++n) {
        limiter.ProcessSample(p.x[n], stereo ? p.y[n] : p.x[n]);
        p.x[n] = limiter.OutputLeft();
        if (stereo) {
            p.y[n] = limiter.OutputRight();
        }
        gains[n] = std::min(limiter.DisplayGainLeft(), limiter.DisplayGainRight());
        meter.Update(GainReductionMeter::ReductionOf(gains[n]));
    }
    s.gainWritten[id] = true;
    JoinChunk(m.ProcMode, left, right, frames);
}

Ostrel::ModulePair Ostrel::SplitChunk(int mode, double* left, double* right, int frames)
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

void Ostrel::JoinChunk(int mode, double* left, double* right, int frames)
{
    if (mode == StereoPlacement::kMid || mode == StereoPlacement::kSide) {
        for (int n = 0; n < frames; ++n) {
            StereoPlacement::Join(mode, mChain.x[n], mChain.y[n], &left[n], &right[n]);
        }
    }
}

void Ostrel::ProcessDynamics(int id, double* left, double* right, int frames)
{
    StripModule& m = mModules.Strip(id);
    GainReductionMeter& meter = *mModules.Meter(id);
    if (!m.active) {
        meter.UpdateRepeated(0.0, frames);
        return;
    }
    ChainScratch& s = mChain;
    const bool external = m.SCMode == 1;
    for (int n = 0; n < frames; ++n) {
        double scL = external ? s.sideChainLeft[n] : left[n];
        double scR = external ? s.sideChainRight[n] : right[n];
        m.ProcessSideChainFilter(&scL, &scR);
        s.scx[n] = scL;
        s.scy[n] = scR;
    }
    if (m.SCMonitor != 0) {
        s.monitoring = true;
        std::copy(s.scx, s.scx + frames, s.monitorLeft);
        std::copy(s.scy, s.scy + frames, s.monitorRight);
    }
    const int mode = m.ProcMode;
    const bool stereo = StereoPlacement::IsStereo(mode);
    const ModulePair p = SplitChunk(mode, left, right, frames);
    double* scx = s.scx;
    double* scy = s.scy;
    if (mode == StereoPlacement::kRight) {
        std::swap(scx, scy);
    } else if (mode == StereoPlacement::kMid || mode == StereoPlacement::kSide) {
        for (int n = 0; n < frames; ++n) {
            StereoPlacement::Split(mode, scx[n], scy[n], &scx[n], &scy[n]);
        }
    }

    switch (id) {
    case kModGate1:
    case kModGate2: {
        const int gate = id == kModGate1 ? 0 : 1;
        for (int n = 0; n < frames; ++n) {
            ProcessGate(gate, &p.x[n], &p.y[n], scx[n], scy[n], stereo);
            meter.Update(GainReductionMeter::ReductionOf(mModules.gate[gate].gate.gain));
        }
        break;
    }
    case kModDeesser1:
    case kModDeesser2: {
        const int d = id == kModDeesser1 ? 0 : 1;
        DeEsser& dees = mModules.dees[d].deEsser;
        const bool bandDetection = mModules.dees[d].settings.Wideband == 0;
        const int listen = mModules.dees[d].settings.Listen;
        double* gains = s.gains[id];
        for (int n = 0; n < frames; ++n) {
            if (stereo) {
                dees.ProcessSample(p.x[n], p.y[n], scx[n], scy[n], 0, listen, bandDetection);
                p.x[n] = dees.OutputLeft();
                p.y[n] = dees.OutputRight();
            } else {
                dees.ProcessSample(p.x[n], p.x[n], scx[n], scx[n], 1, listen, bandDetection);
                p.x[n] = dees.OutputLeft();
            }
            gains[n] = dees.HeldGain();
            meter.Update(DeEsserReduction(gains[n]));
        }
        s.gainWritten[id] = true;
        break;
    }
    default: {
        const int c = id == kModComp1 ? 0 : 1;
        CompressorModule& comp = mModules.comp[c];
        double* gains = s.gains[id];
        const double mix = comp.settings.mix;
        // Both cores share one interface; the set-up chose which one this compressor runs.
        auto run = [&](auto& core) {
            for (int n = 0; n < frames; ++n) {
                core.ProcessSample(p.x[n], p.y[n], scx[n], scy[n], mix);
                p.x[n] = core.OutputLeft();
                if (stereo) {
                    p.y[n] = core.OutputRight();
                }
                gains[n] = core.CurrentGain();
                meter.Update(GainReductionMeter::ReductionOf(gains[n]));
            }
        };
        if (comp.typeInUse == int(CompressorType::Fet)) {
            run(comp.fet);
        } else {
            run(comp.vca);
        }
        s.gainWritten[id] = true;
        break;
    }
    }
    JoinChunk(mode, left, right, frames);
}

void Ostrel::ProcessGate(int gate, double* x, double* y, double sideX, double sideY, bool bothChannels)
{
    const double level = bothChannels ? std::max(std::fabs(sideX), std::fabs(sideY)) : std::fabs(sideX);
    const double gain = mModules.gate[gate].gate.Step(level);
    *x *= gain;
    if (bothChannels) {
        *y *= gain;
    }
}

void Ostrel::ProcessEQ(int eq, double* x, double* y, bool bothChannels)
{
    ProcessEQ(eq, x, y, 1, bothChannels);
}

void Ostrel::ProcessEQ(int eq, double* x, double* y, int frames, bool bothChannels)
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
