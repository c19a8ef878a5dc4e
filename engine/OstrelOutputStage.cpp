// The chain's tail: loudness matching, output gain, soft clipper, output meters, monitor modes and
// the totals of the gain-reduction displays.
#include <algorithm>

#include "dsp/CompressorType.h"
#include "engine/StereoPlacement.h"
#include "plugin/Ostrel.h"

namespace {

enum MonitorMode : int { kMonitorStereo = 0, kMonitorLeft, kMonitorRight, kMonitorMid, kMonitorSide };
constexpr int kMonitorInPlace = 1;

} // namespace

void Ostrel::ProcessOutputStage(double* left, double* right, double inLeft, double inRight)
{
    double L = *left;
    double R = *right;
    const double g = mDsp.loudnessMatcher.ComputeGain(inLeft, inRight, L, R);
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
    MeterOutputs(L, R);

    const bool inPlace = mSettings.monitorMode1 == kMonitorInPlace;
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
    *left = L;
    *right = R;

    double totalL = 1.0;
    double totalR = 1.0;
    auto count = [&](int strip, double gain) {
        const StripModule& m = mSettings.modules[strip];
        if (!m.active) {
            return;
        }
        if (m.ProcMode != StereoPlacement::kRight) {
            totalL *= gain;
        }
        if (m.ProcMode != StereoPlacement::kLeft) {
            totalR *= gain;
        }
    };
    for (int c = 0; c < 2; ++c) {
        count(c == 0 ? kStripComp1 : kStripComp2, mDsp.compTypeInUse[c] == int(CompressorType::Fet)
                                                      ? mDsp.fet[c].CurrentGain()
                                                      : mDsp.vca[c].CurrentGain());
    }
    for (int i = 0; i < 2; ++i) {
        count(i == 0 ? kStripLimit1 : kStripLimit2,
              std::min(mDsp.limiters[i].DisplayGainLeft(), mDsp.limiters[i].DisplayGainRight()));
    }
    for (int d = 0; d < 2; ++d) {
        count(d == 0 ? kStripDeesser1 : kStripDeesser2, mDsp.deEssers[d].HeldGain());
    }
    mMeters.gainReduction[kGRTotalLeft].Update(GainReductionMeter::ReductionOf(totalL));
    mMeters.gainReduction[kGRTotalRight].Update(GainReductionMeter::ReductionOf(totalR));
    mMeters.gainReduction[kGRHeldLeft].Update(mMeters.gainReduction[kGRTotalLeft].Reading());
    mMeters.gainReduction[kGRHeldRight].Update(mMeters.gainReduction[kGRTotalRight].Reading());
}

double Ostrel::GainReductionDb()
{
    return GainReductionMeter::ReadingDb(std::max(mMeters.gainReduction[kGRTotalLeft].Reading(),
                                                  mMeters.gainReduction[kGRTotalRight].Reading()));
}
