// The per-sample module chain: solo rule, look-ahead compensation of muted limiters, input gain and
// phase, the routing positions with stereo placement and side-chain, and the module bodies the
// chain runs itself (gates, noise, equalisers, level-meter feeds).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dsp/CompressorType.h"
#include "engine/ModuleId.h"
#include "engine/StereoPlacement.h"
#include "plugin/Ostrel.h"

namespace {

// The process-wide generator's range: noise draws are mapped from it onto -1..1.
constexpr double kRandMax = 2147483647.0;

// The eleven modules the solo rule governs (the noise module is not one of them).
constexpr int kNumSoloModules = Ostrel::kStripSat + 1;

struct DynamicsSlot {
    int strip;
    int meter;
};

DynamicsSlot DynamicsOf(int id)
{
    switch (id) {
    case kModGate1:
        return {Ostrel::kStripGate1, Ostrel::kGRGate1};
    case kModGate2:
        return {Ostrel::kStripGate2, Ostrel::kGRGate2};
    case kModDeesser1:
        return {Ostrel::kStripDeesser1, Ostrel::kGRDeesser1};
    case kModDeesser2:
        return {Ostrel::kStripDeesser2, Ostrel::kGRDeesser2};
    case kModComp1:
        return {Ostrel::kStripComp1, Ostrel::kGRComp1};
    default:
        return {Ostrel::kStripComp2, Ostrel::kGRComp2};
    }
}

// A boost shows as the reduction of the reciprocal cut.
double DeEsserReduction(double held)
{
    return GainReductionMeter::ReductionOf(held > 1.0 ? 1.0 / held : held);
}

// Runs a module's body on the two channels its stereo placement splits the pair into; the second
// channel is the body's to process only when stereo is true.
template <class Body> void Placed(int mode, double* left, double* right, Body body)
{
    double x, y;
    StereoPlacement::Split(mode, *left, *right, &x, &y);
    body(x, y, StereoPlacement::IsStereo(mode));
    StereoPlacement::Join(mode, x, y, left, right);
}

} // namespace

void Ostrel::ProcessModuleChain(double* left, double* right, double sideLeft, double sideRight)
{
    bool anySolo = false;
    for (int m = 0; m < kNumSoloModules; ++m) {
        anySolo = anySolo || mSettings.modules[m].Solo == 1;
    }
    for (int m = 0; m < kNumSoloModules; ++m) {
        mSettings.modules[m].active =
            mSettings.modules[m].offon == 1 && (!anySolo || mSettings.modules[m].Solo == 1);
    }

    double L = *left;
    double R = *right;
    if (anySolo) {
        // A limiter muted by a solo still delays by its look-ahead: the host's latency stays true.
        const int strips[] = {kStripLimit1, kStripLimit2};
        for (int i = 0; i < 2; ++i) {
            const StripModule& m = mSettings.modules[strips[i]];
            if (m.offon != 0 && m.Solo == 0) {
                DelayRing* ring = mRings.limiter[i];
                L = ring[kRingLeft].Step(L);
                R = ring[kRingRight].Step(R);
                sideLeft = ring[kRingSideLeft].Step(sideLeft);
                sideRight = ring[kRingSideRight].Step(sideRight);
            }
        }
    }

    L *= mDsp.inGainL;
    R *= mDsp.inGainR;
    if (mSettings.phase0Invert != 0) {
        L = -L;
    }
    if (mSettings.phase1Invert != 0) {
        R = -R;
    }
    const double inL = L;
    const double inR = R;

    bool monitoring = false;
    double monitorL = 0.0;
    double monitorR = 0.0;
    for (int slot = 0; slot < kNumRoutingSlots; ++slot) {
        const int id = mDsp.processingOrder[slot];
        switch (id) {
        case kModInputMeter:
            MeterInputs(L, R);
            break;
        case kModNoise:
            AddNoise(&L, &R);
            break;
        case kModEQ1:
            ProcessEqualiser(0, &L, &R);
            break;
        case kModEQ2:
            ProcessEqualiser(1, &L, &R);
            break;
        case kModSat:
            ProcessSaturation(&L, &R);
            break;
        case kModLimit1:
            ProcessLimiter(0, &L, &R);
            break;
        case kModLimit2:
            ProcessLimiter(1, &L, &R);
            break;
        case kModGate1:
        case kModGate2:
        case kModDeesser1:
        case kModDeesser2:
        case kModComp1:
        case kModComp2:
            ProcessDynamics(id, &L, &R, sideLeft, sideRight, &monitoring, &monitorL, &monitorR);
            break;
        default:
            break; // a stored position outside the known modules is skipped
        }
    }
    if (monitoring) {
        L = monitorL;
        R = monitorR;
    }
    ProcessOutputStage(&L, &R, inL, inR);
    *left = L;
    *right = R;
}

void Ostrel::AddNoise(double* left, double* right)
{
    if (mSettings.modules[kStripNoise].offon == 0) {
        return;
    }
    const double a = std::rand();
    const double b = std::rand();
    *left += (a / kRandMax * 2.0 - 1.0) * mDsp.noiseLevel[0];
    *right += (b / kRandMax * 2.0 - 1.0) * mDsp.noiseLevel[1];
}

void Ostrel::ProcessEqualiser(int eq, double* left, double* right)
{
    const StripModule& m = mSettings.modules[eq == 0 ? kStripEQ1 : kStripEQ2];
    if (m.active) {
        Placed(m.ProcMode, left, right,
               [&](double& x, double& y, bool stereo) { ProcessEQ(eq, &x, &y, stereo); });
    }
}

void Ostrel::ProcessSaturation(double* left, double* right)
{
    const StripModule& m = mSettings.modules[kStripSat];
    if (m.active) {
        Placed(m.ProcMode, left, right, [&](double& x, double& y, bool stereo) {
            x = mDsp.saturation[0].ProcessSample(x);
            if (stereo) {
                y = mDsp.saturation[1].ProcessSample(y);
            }
        });
    }
}

void Ostrel::ProcessLimiter(int i, double* left, double* right)
{
    const StripModule& m = mSettings.modules[i == 0 ? kStripLimit1 : kStripLimit2];
    Limiter& limiter = mDsp.limiters[i];
    double reduction = 0.0;
    if (m.active) {
        Placed(m.ProcMode, left, right, [&](double& x, double& y, bool stereo) {
            limiter.ProcessSample(x, stereo ? y : x);
            x = limiter.OutputLeft();
            if (stereo) {
                y = limiter.OutputRight();
            }
        });
        reduction =
            GainReductionMeter::ReductionOf(std::min(limiter.DisplayGainLeft(), limiter.DisplayGainRight()));
    }
    mMeters.gainReduction[i == 0 ? kGRLimit1 : kGRLimit2].Update(reduction);
}

void Ostrel::ProcessDynamics(int id, double* left, double* right, double sideLeft, double sideRight,
                             bool* monitoring, double* monitorLeft, double* monitorRight)
{
    const DynamicsSlot slot = DynamicsOf(id);
    StripModule& m = mSettings.modules[slot.strip];
    GainReductionMeter& meter = mMeters.gainReduction[slot.meter];
    if (!m.active) {
        meter.Update(0.0);
        return;
    }
    double scL = m.SCMode == 1 ? sideLeft : *left;
    double scR = m.SCMode == 1 ? sideRight : *right;
    m.ProcessSideChainFilter(&scL, &scR);
    if (m.SCMonitor != 0) {
        *monitoring = true;
        *monitorLeft = scL;
        *monitorRight = scR;
    }
    const int mode = m.ProcMode;
    const bool stereo = StereoPlacement::IsStereo(mode);
    double x, y, scx, scy;
    StereoPlacement::Split(mode, *left, *right, &x, &y);
    StereoPlacement::Split(mode, scL, scR, &scx, &scy);

    double reduction = 0.0;
    switch (id) {
    case kModGate1:
    case kModGate2: {
        const int gate = id == kModGate1 ? 0 : 1;
        ProcessGate(gate, &x, &y, scx, scy, stereo);
        reduction = GainReductionMeter::ReductionOf(mDsp.gates[gate].gain);
        break;
    }
    case kModDeesser1:
    case kModDeesser2: {
        const int d = id == kModDeesser1 ? 0 : 1;
        DeEsser& dees = mDsp.deEssers[d];
        const bool bandDetection = mSettings.dees[d].Wideband == 0;
        if (stereo) {
            dees.ProcessSample(x, y, scx, scy, 0, mSettings.dees[d].Listen, bandDetection);
            x = dees.OutputLeft();
            y = dees.OutputRight();
        } else {
            dees.ProcessSample(x, x, scx, scx, 1, mSettings.dees[d].Listen, bandDetection);
            x = dees.OutputLeft();
        }
        reduction = DeEsserReduction(dees.HeldGain());
        break;
    }
    default: {
        const int c = id == kModComp1 ? 0 : 1;
        // Both cores share one interface; the set-up chose which one this compressor runs.
        auto run = [&](auto& comp) {
            comp.ProcessSample(x, y, scx, scy, mSettings.comp[c].mix);
            x = comp.OutputLeft();
            if (stereo) {
                y = comp.OutputRight();
            }
            reduction = GainReductionMeter::ReductionOf(comp.CurrentGain());
        };
        if (mDsp.compTypeInUse[c] == int(CompressorType::Fet)) {
            run(mDsp.fet[c]);
        } else {
            run(mDsp.vca[c]);
        }
        break;
    }
    }
    StereoPlacement::Join(mode, x, y, left, right);
    meter.Update(reduction);
}

void Ostrel::ProcessGate(int gate, double* x, double* y, double sideX, double sideY, bool bothChannels)
{
    const double level = bothChannels ? std::max(std::fabs(sideX), std::fabs(sideY)) : std::fabs(sideX);
    const double gain = mDsp.gates[gate].Step(level);
    *x *= gain;
    if (bothChannels) {
        *y *= gain;
    }
}

void Ostrel::ProcessEQ(int eq, double* x, double* y, bool bothChannels)
{
    const EqualiserSettings& s = mSettings.eq[eq];
    EqualiserFilters& f = mDsp.eqFilters[eq];
    bool anyBandSolo = false;
    for (const EqBandSettings& band : s.bands) {
        anyBandSolo = anyBandSolo || band.solo == 1;
    }
    using F = EqualiserFilters;
    if (!anyBandSolo && s.HPoffon == 1) {
        *x = f.highPass[F::kLeft].ProcessSample(*x);
        if (bothChannels) {
            *y = f.highPass[F::kRight].ProcessSample(*y);
        }
    }
    // Band order HF, HMF, MF, LMF, LF is the order of the band records.
    for (int b = 0; b < F::kNumBands; ++b) {
        const EqBandSettings& band = s.bands[b];
        if (band.offon != 1 || (anyBandSolo && band.solo != 1)) {
            continue;
        }
        FilterBand* filters = band.solo != 0 ? f.solo[b] : f.band[b];
        *x = filters[F::kLeft].ProcessSample(*x);
        if (bothChannels) {
            *y = filters[F::kRight].ProcessSample(*y);
        }
    }
    if (!anyBandSolo && s.LPoffon == 1) {
        *x = f.lowPass[F::kLeft].ProcessSample(*x);
        if (bothChannels) {
            *y = f.lowPass[F::kRight].ProcessSample(*y);
        }
    }
}

void Ostrel::MeterInputs(double left, double right)
{
    FeedLevelMeter(mMeters.levels[kMeterInLeft], left, 1);
    FeedLevelMeter(mMeters.levels[kMeterInRight], right, 2);
}

void Ostrel::MeterOutputs(double left, double right)
{
    FeedLevelMeter(mMeters.levels[kMeterOutLeft], left, 1);
    FeedLevelMeter(mMeters.levels[kMeterOutRight], right, 2);
}

void Ostrel::FeedLevelMeter(LevelMeter& meter, double value, int select)
{
    meter.ProcessSample(value, value, select);
    meter.Follower().Update(std::fabs(meter.Level() * meter.CalibrationGain()));
}
