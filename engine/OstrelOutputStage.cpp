// The chain's tail: loudness matching, output gain, soft clipper, output meters, monitor modes and
// the totals of the gain-reduction displays.
#include <algorithm>
#include <cmath>

#include "dsp/CompressorType.h"
#include "engine/StereoPlacement.h"
#include "plugin/Ostrel.h"

namespace {

enum MonitorMode : int { kMonitorStereo = 0, kMonitorLeft, kMonitorRight, kMonitorMid, kMonitorSide };
constexpr int kMonitorInPlace = 1;

// One sample of a left and a right level meter and their display followers. Local, so that the
// output stage's loop inlines it and the four meters' recursions overlap (a member would be an
// interposable symbol in the shared library, never inlined).
inline void FeedLevelMeters(LevelMeter& left, LevelMeter& right, double leftValue, double rightValue)
{
    left.ProcessSample(leftValue, leftValue, 1);
    right.ProcessSample(rightValue, rightValue, 2);
    left.Follower().Update(std::fabs(left.Level() * left.CalibrationGain()));
    right.Follower().Update(std::fabs(right.Level() * right.CalibrationGain()));
}

} // namespace

void Ostrel::MeterInputs(double left, double right)
{
    FeedLevelMeters(mMeters.levels[kMeterInLeft], mMeters.levels[kMeterInRight], left, right);
}

void Ostrel::MeterOutputs(double left, double right)
{
    FeedLevelMeters(mMeters.levels[kMeterOutLeft], mMeters.levels[kMeterOutRight], left, right);
}

void Ostrel::ProcessOutputStage(double* left, double* right, int frames)
{
    const ChainScratch& s = mChain;
    // The totals take each counted module's gain of the same sample; a module the chunk did not run
    // keeps the gain it holds.
    const double* gainOf[kNumTotalGains] = {};
    double held[kNumTotalGains] = {};
    for (int c = 0; c < 2; ++c) {
        held[kTotalComp1 + c] = mDsp.compTypeInUse[c] == int(CompressorType::Fet) ? mDsp.fet[c].CurrentGain()
                                                                                  : mDsp.vca[c].CurrentGain();
        held[kTotalLimit1 + c] =
            std::min(mDsp.limiters[c].DisplayGainLeft(), mDsp.limiters[c].DisplayGainRight());
        held[kTotalDeesser1 + c] = mDsp.deEssers[c].HeldGain();
    }
    constexpr int kStripOfTotal[kNumTotalGains] = {kStripComp1,  kStripComp2,    kStripLimit1,
                                                   kStripLimit2, kStripDeesser1, kStripDeesser2};
    // The counted modules of this chunk, in the totals' order.
    int counted[kNumTotalGains];
    int numCounted = 0;
    for (int k = 0; k < kNumTotalGains; ++k) {
        gainOf[k] = s.gainWritten[k] ? s.gains[k] : nullptr;
        if (mSettings.modules[kStripOfTotal[k]].active) {
            counted[numCounted++] = k;
        }
    }
    const bool matching = mDsp.loudnessMatcher.Matching();
    const bool inPlace = mSettings.monitorMode1 == kMonitorInPlace;

    for (int n = 0; n < frames; ++n) {
        double L = left[n];
        double R = right[n];
        const double g = matching ? mDsp.loudnessMatcher.ComputeGain(s.inLeft[n], s.inRight[n], L, R) : 1.0;
        L = L * g * mDsp.outGainL;
        R = R * g * mDsp.outGainR;

        double clipGainL, clipGainR;
        const double clippedL = mDsp.clipper[0].Process(L, &clipGainL);
        const double clippedR = mDsp.clipper[1].Process(R, &clipGainR);
        if (mSettings.clipOn == 1) {
            L = clippedL;
            R = clippedR;
        }
        // Fed whether the clipper is on or not: the display shows what it would do.
        mMeters.gainReduction[kGRClipper].Update(std::min(clipGainL, clipGainR));
        if (s.inputMetered) {
            FeedLevelMeters(mMeters.levels[kMeterInLeft], mMeters.levels[kMeterInRight], s.meteredLeft[n],
                            s.meteredRight[n]);
        }
        FeedLevelMeters(mMeters.levels[kMeterOutLeft], mMeters.levels[kMeterOutRight], L, R);

        const double mid = (L + R) * 0.5;
        const double side = (L - R) * 0.5;
        switch (mSettings.monitorMode0) {
        case kMonitorLeft:
            R = inPlace ? L : 0.0;
            break;
        case kMonitorRight:
            L = inPlace ? R : 0.0;
            break;
        case kMonitorMid:
            L = R = mid;
            break;
        case kMonitorSide:
            L = side;
            R = inPlace ? side : -side;
            break;
        default:
            break;
        }
        left[n] = L;
        right[n] = R;

        double totalL = 1.0;
        double totalR = 1.0;
        for (int i = 0; i < numCounted; ++i) {
            const int k = counted[i];
            const StripModule& m = mSettings.modules[kStripOfTotal[k]];
            const double gain = gainOf[k] != nullptr ? gainOf[k][n] : held[k];
            if (m.ProcMode != StereoPlacement::kRight) {
                totalL *= gain;
            }
            if (m.ProcMode != StereoPlacement::kLeft) {
                totalR *= gain;
            }
        }
        mMeters.gainReduction[kGRTotalLeft].Update(GainReductionMeter::ReductionOf(totalL));
        mMeters.gainReduction[kGRTotalRight].Update(GainReductionMeter::ReductionOf(totalR));
        mMeters.gainReduction[kGRHeldLeft].Update(mMeters.gainReduction[kGRTotalLeft].Reading());
        mMeters.gainReduction[kGRHeldRight].Update(mMeters.gainReduction[kGRTotalRight].Reading());
    }
}

double Ostrel::GainReductionDb()
{
    return GainReductionMeter::ReadingDb(std::max(mMeters.gainReduction[kGRTotalLeft].Reading(),
                                                  mMeters.gainReduction[kGRTotalRight].Reading()));
}
