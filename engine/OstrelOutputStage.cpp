// The chain's tail: loudness matching, output gain, soft clipper, output meters, monitor modes and
// the totals of the gain-reduction displays.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "dsp/CompressorType.h"
#include "dsp/LanePair.h"
#include "engine/StereoPlacement.h"
#include "engine/StripEngine.h"

namespace {

// Runs the last steps on a processed chunk, in place on the two channel buffers, and feeds the
// meters from it. ProcessOutputStage fixes the order: gain, clipper, level meters, monitor mode,
// then gain-reduction totals. The clipper therefore sees the output gain, and the output level
// meters read the signal before a monitor mode rearranges it. The steps share the mChain scratch,
// which carries the chain's input and the per-module gains, and the mMeters record, from which
// GainReductionDb reads the totals.
enum MonitorMode : int { kMonitorStereo = 0, kMonitorLeft, kMonitorRight, kMonitorMid, kMonitorSide };
// With monitorMode1 at this value, a monitored left, right or side signal plays identically on
// both channels. Otherwise left and right keep to their own channel, and side comes out in
// opposite polarity.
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
        // The smaller gain is the deeper reduction, so 0.9 left and 0.7 right count as 0.7.
        return std::min(modules.limit[n].limiter.DisplayGainLeft(),
                        modules.limit[n].limiter.DisplayGainRight());
    // kTotalsOrder holds just compressors, limiters and de-essers, so what arrives here is a
    // de-esser.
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
    // Starting with both lanes set makes an empty chunk count as linear. A NaN sample fails the
    // comparison and sends the chunk to the full clipper.
    LaneMask linear = AllLanesSet();
    for (int n = 0; n < frames; ++n) {
        linear = linear & (Abs(preGains * MakeLanePair(left[n], right[n])) < knees);
    }
    return BothSet(linear);
}

} // namespace

void StripEngine::MeterInputs(double left, double right)
{
    LevelMeter* const meters[2] = {&mMeters.levels[kMeterInLeft], &mMeters.levels[kMeterInRight]};
    const double* const inputs[2] = {&left, &right};
    // The two arguments serve as one-sample buffers: two meters, one frame.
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
            // The gain is computed from the sample before the output gain is applied, so the
            // output setting does not feed back into the matching. Both channels share it, which
            // keeps their balance.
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
    // The switch decides only whether samples are rewritten. The meter is fed either way, so with
    // the clipper off it shows the reduction clipping would make, and preGain does not reach the
    // audio.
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
    // Room for the most that can be added below: two input and two output meters.
    LevelMeter* meters[4];
    const double* inputs[4];
    int numMeters = 0;
    auto addMeter = [&](int index, const double* values) {
        meters[numMeters] = &mMeters.levels[index];
        inputs[numMeters++] = values;
    };
    // The input meters join in only when the chunk has metered input copies. MeterInputs feeds the
    // same two meters one sample at a time.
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
            // Worked out before either channel is overwritten, since it needs both: 0.8 and 0.2
            // give 0.5 on each side.
            const double mid = (left[n] + right[n]) * 0.5;
            left[n] = right[n] = mid;
        }
        break;
    case kMonitorSide:
        for (int n = 0; n < frames; ++n) {
            const double side = (left[n] - right[n]) * 0.5;
            left[n] = side;
            // For 0.8 and 0.2 the side is 0.3, which plays as 0.3 and 0.3 in place, or as 0.3 and
            // -0.3 otherwise.
            right[n] = inPlace ? side : -side;
        }
        break;
    // Stereo and any unknown mode leave the samples untouched.
    default:
        break;
    }
}

void StripEngine::UpdateTotalGainMeters(int frames)
{
    const ChainScratch& s = mChain;
    // The totals take each counted module's gain of the same sample; a module the chunk did not run
    // keeps the gain it holds.
    struct Counted {
        // Null for a module the chunk did not run; held is used instead.
        const double* gains;
        double held;
        int placement;
    };
    Counted counted[std::size(kTotalsOrder)];
    int numCounted = 0;
    bool constant = true;
    for (const int module : kTotalsOrder) {
        const StripModule& strip = mModules.Strip(module);
        // Leaving out an inactive module equals a gain of 1. With none active, both totals are 1.
        if (!strip.active) {
            continue;
        }
        const double* gains = s.gainWritten[module] ? s.gains[module] : nullptr;
        counted[numCounted++] = {gains, gains != nullptr ? 0.0 : HeldGainOf(mModules, module),
                                 strip.ProcMode};
        // One module with per-sample gains is enough to rule out the shortcut below.
        constant = constant && gains == nullptr;
    }
    auto totalsAt = [&](int n, double* totalL, double* totalR) {
        *totalL = 1.0;
        *totalR = 1.0;
        for (int i = 0; i < numCounted; ++i) {
            const Counted& c = counted[i];
            const double gain = c.gains != nullptr ? c.gains[n] : c.held;
            // Only the Left and Right placements spare a channel; the others reduce both. A stereo
            // gain of 0.5 and a Left gain of 0.8 give 0.4 left and 0.5 right.
            if (c.placement != StereoPlacement::kRight) {
                *totalL *= gain;
            }
            if (c.placement != StereoPlacement::kLeft) {
                *totalR *= gain;
            }
        }
    };
    GainReductionMeter& totalLeft = mMeters.totalLeft;
    GainReductionMeter& totalRight = mMeters.totalRight;
    GainReductionMeter& heldLeft = mMeters.heldLeft;
    GainReductionMeter& heldRight = mMeters.heldRight;
    if (constant) {
        // The same totals on every sample: once an update changes none of the four meters, the rest
        // of the chunk would change nothing either.
        double totalL, totalR;
        totalsAt(0, &totalL, &totalR);
        const double reductionL = GainReductionMeter::ReductionOf(totalL);
        const double reductionR = GainReductionMeter::ReductionOf(totalR);
        for (int n = 0; n < frames; ++n) {
            bool changed = totalLeft.UpdateChanges(reductionL);
            // The update stands before the ||, so it runs even when changed is already true.
            changed = totalRight.UpdateChanges(reductionR) || changed;
            changed = heldLeft.UpdateChanges(totalLeft.Reading()) || changed;
            changed = heldRight.UpdateChanges(totalRight.Reading()) || changed;
            if (!changed) {
                break;
            }
        }
        return;
    }
    for (int n = 0; n < frames; ++n) {
        double totalL, totalR;
        totalsAt(n, &totalL, &totalR);
        totalLeft.Update(GainReductionMeter::ReductionOf(totalL));
        totalRight.Update(GainReductionMeter::ReductionOf(totalR));
        // The held meters take the readings just updated, so they must come after the totals.
        heldLeft.Update(totalLeft.Reading());
        heldRight.Update(totalRight.Reading());
    }
}

double StripEngine::GainReductionDb()
{
    // The totals are fed reductions rather than gains, so the larger reading belongs to the more
    // reduced channel.
    return GainReductionMeter::ReadingDb(std::max(mMeters.totalLeft.Reading(), mMeters.totalRight.Reading()));
}
