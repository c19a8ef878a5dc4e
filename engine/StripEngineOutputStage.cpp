// StripEngine output stage, the chain's tail: loudness matching, output gain, soft clipper, output meters,
// monitor modes and the totals of the gain-reduction displays.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/CompressorType.h"
#include "dsp/LanePair.h"
#include "engine/StereoPlacement.h"
#include "engine/StripEngine.h"

namespace {

enum MonitorMode : int { kMonitorStereo = 0, kMonitorLeft, kMonitorRight, kMonitorMid, kMonitorSide };
constexpr int kMonitorInPlace = 1;

// The modules whose gains the gain-reduction totals multiply, in the order they multiply them.
constexpr int kTotalsOrder[] = {kModComp1, kModComp2, kModLimit1, kModLimit2, kModDeesser1, kModDeesser2};

// The gain a counted module holds when a chunk did not run it.
double HeldGainOf(ModuleRecords& modules, int module)
{
    const int n = InstanceOf(ModuleId(module));
    switch (FirstOfPair(ModuleId(module))) {
    case kModComp1: {
        CompressorModule& c = modules.comp[n];
        return c.typeInUse == int(CompressorType::Fet) ? c.fet.CurrentGain() : c.vca.CurrentGain();
    }
    case kModLimit1:
        return std::min(modules.limit[n].limiter.DisplayGainLeft(),
                        modules.limit[n].limiter.DisplayGainRight());
    default:
        return modules.dees[n].deEsser.HeldGain();
    }
}

// |preGain × x| < knee for every sample of both channels, the clipper's own linear test.
bool StaysBelowKnees(const ClipperState& clipL, const ClipperState& clipR, const double* left,
                     const double* right, int frames)
{
    const LanePair preGains = MakeLanePair(clipL.preGain, clipR.preGain);
    const LanePair knees = MakeLanePair(clipL.knee, clipR.knee);
    LaneMask linear = AllLanesSet();
    for (int n = 0; n < frames; ++n) {
        linear = linear & (Abs(preGains * MakeLanePair(left[n], right[n])) < knees);
    }
    return BothSet(linear);
}

// The gains the totals multiply: each switched-on counted module's gains of the chunk, or the gain it
// holds when the chunk did not run it.
struct CountedGains {
    struct Entry {
        const double* gains; // null: held is the gain on every sample
        double held;
        int placement;
    };
    Entry entries[std::size(kTotalsOrder)];
    int count = 0;
    // No counted module ran: the totals are the same on every sample.
    bool constant = true;

    // The totals of both channels at sample n, each module's gain applied to the channels it is
    // placed on.
    void TotalsAt(int n, double* totalL, double* totalR) const
    {
        *totalL = 1.0;
        *totalR = 1.0;
        for (int i = 0; i < count; ++i) {
            const Entry& e = entries[i];
            const double gain = e.gains != nullptr ? e.gains[n] : e.held;
            if (e.placement != StereoPlacement::kRight) {
                *totalL *= gain;
            }
            if (e.placement != StereoPlacement::kLeft) {
                *totalR *= gain;
            }
        }
    }
};

// written and gains: the chunk's per-module gains and whether each module wrote them (by ModuleId).
CountedGains CollectCountedGains(ModuleRecords& modules, const bool* written,
                                 const double (*gains)[StripEngine::kChainChunk])
{
    CountedGains counted;
    for (const int module : kTotalsOrder) {
        const StripModule& strip = modules.Strip(module);
        if (!strip.active) {
            continue;
        }
        const double* moduleGains = written[module] ? gains[module] : nullptr;
        counted.entries[counted.count++] = {
            moduleGains, moduleGains != nullptr ? 0.0 : HeldGainOf(modules, module), strip.ProcMode};
        counted.constant = counted.constant && moduleGains == nullptr;
    }
    return counted;
}

// The totals and their held displays with the same reductions on every sample: once an update
// changes none of the four meters, the rest of the chunk would change nothing either.
void UpdateTotalsRepeated(StripEngine::Meters& m, double reductionL, double reductionR, int frames)
{
    for (int n = 0; n < frames; ++n) {
        bool changed = m.totalLeft.UpdateChanges(reductionL);
        changed = m.totalRight.UpdateChanges(reductionR) || changed;
        changed = m.heldLeft.UpdateChanges(m.totalLeft.Reading()) || changed;
        changed = m.heldRight.UpdateChanges(m.totalRight.Reading()) || changed;
        if (!changed) {
            break;
        }
    }
}

// The totals and their held displays sample by sample. counted is a copy of its own, which no meter
// update can write to, so its entries stay in registers.
void UpdateTotalsPerSample(StripEngine::Meters& m, const CountedGains counted, int frames)
{
    for (int n = 0; n < frames; ++n) {
        double totalL, totalR;
        counted.TotalsAt(n, &totalL, &totalR);
        m.totalLeft.Update(GainReductionMeter::ReductionOf(totalL));
        m.totalRight.Update(GainReductionMeter::ReductionOf(totalR));
        m.heldLeft.Update(m.totalLeft.Reading());
        m.heldRight.Update(m.totalRight.Reading());
    }
}

} // namespace

void StripEngine::MeterInputs(double left, double right)
{
    LevelMeter* const meters[2] = {&mMeters.levels[kMeterInLeft], &mMeters.levels[kMeterInRight]};
    const double* const inputs[2] = {&left, &right};
    LevelMeter::ProcessChunk(meters, inputs, 2, 1);
}

void StripEngine::ProcessOutputStage(double* left, double* right, int frames)
{
    ApplyMatchingAndOutputGain(left, right, frames);
    ApplyClipper(left, right, frames);
    FeedLevelMeters(left, right, frames);
    ApplyMonitorMode(left, right, frames);
    UpdateTotalGainMeters(frames);
}

void StripEngine::ApplyMatchingAndOutputGain(double* left, double* right, int frames)
{
    const ChainScratch& s = mChain;
    const double outGainL = mDsp.outGainL;
    const double outGainR = mDsp.outGainR;
    if (mDsp.loudnessMatcher.Matching()) {
        for (int n = 0; n < frames; ++n) {
            const double g = mDsp.loudnessMatcher.ComputeGain(s.inLeft[n], s.inRight[n], left[n], right[n]);
            left[n] = left[n] * g * outGainL;
            right[n] = right[n] * g * outGainR;
        }
    } else {
        // A gain of exactly 1 changes no product.
        for (int n = 0; n < frames; ++n) {
            left[n] *= outGainL;
            right[n] *= outGainR;
        }
    }
}

void StripEngine::ApplyClipper(double* left, double* right, int frames)
{
    const ClipperState clipL = mDsp.clipper[0];
    const ClipperState clipR = mDsp.clipper[1];
    const bool clipOn = mSettings.clipOn == 1;
    GainReductionMeter& clipMeter = mMeters.clip;
    // A chunk that stays below both knees is linear throughout: each sample becomes preGain × itself
    // and reads a gain of exactly 1, so the meter repeats one update.
    if (StaysBelowKnees(clipL, clipR, left, right, frames)) {
        if (clipOn) {
            for (int n = 0; n < frames; ++n) {
                left[n] = clipL.preGain * left[n];
                right[n] = clipR.preGain * right[n];
            }
        }
        clipMeter.UpdateRepeated(1.0, frames);
        return;
    }
    for (int n = 0; n < frames; ++n) {
        double clipGainL, clipGainR;
        const double clippedL = clipL.Process(left[n], &clipGainL);
        const double clippedR = clipR.Process(right[n], &clipGainR);
        if (clipOn) {
            left[n] = clippedL;
            right[n] = clippedR;
        }
        clipMeter.Update(std::min(clipGainL, clipGainR));
    }
}

void StripEngine::FeedLevelMeters(const double* left, const double* right, int frames)
{
    // Both pairs in one loop, so that their recursions overlap.
    const ChainScratch& s = mChain;
    LevelMeter* meters[4];
    const double* inputs[4];
    int numMeters = 0;
    auto addMeter = [&](int index, const double* values) {
        meters[numMeters] = &mMeters.levels[index];
        inputs[numMeters++] = values;
    };
    if (s.inputMetered) {
        addMeter(kMeterInLeft, s.meteredLeft);
        addMeter(kMeterInRight, s.meteredRight);
    }
    addMeter(kMeterOutLeft, left);
    addMeter(kMeterOutRight, right);
    LevelMeter::ProcessChunk(meters, inputs, numMeters, frames);
}

void StripEngine::ApplyMonitorMode(double* left, double* right, int frames)
{
    const bool inPlace = mSettings.monitorMode1 == kMonitorInPlace;
    switch (mSettings.monitorMode0) {
    case kMonitorLeft:
        for (int n = 0; n < frames; ++n) {
            right[n] = inPlace ? left[n] : 0.0;
        }
        break;
    case kMonitorRight:
        for (int n = 0; n < frames; ++n) {
            left[n] = inPlace ? right[n] : 0.0;
        }
        break;
    case kMonitorMid:
        for (int n = 0; n < frames; ++n) {
            const double mid = (left[n] + right[n]) * 0.5;
            left[n] = right[n] = mid;
        }
        break;
    case kMonitorSide:
        for (int n = 0; n < frames; ++n) {
            const double side = (left[n] - right[n]) * 0.5;
            left[n] = side;
            right[n] = inPlace ? side : -side;
        }
        break;
    default:
        break;
    }
}

void StripEngine::UpdateTotalGainMeters(int frames)
{
    const CountedGains counted = CollectCountedGains(mModules, mChain.gainWritten, mChain.gains);
    if (counted.constant) {
        double totalL, totalR;
        counted.TotalsAt(0, &totalL, &totalR);
        UpdateTotalsRepeated(mMeters, GainReductionMeter::ReductionOf(totalL),
                             GainReductionMeter::ReductionOf(totalR), frames);
        return;
    }
    UpdateTotalsPerSample(mMeters, counted, frames);
}

double StripEngine::GainReductionDb()
{
    return GainReductionMeter::ReadingDb(std::max(mMeters.totalLeft.Reading(), mMeters.totalRight.Reading()));
}
