// Stereo-linked look-ahead peak limiter with input gain, ceiling and manual or automatic release.
#pragma once

#include <algorithm>
#include <cmath>

#include "dsp/LimiterGainStage.h"
#include "dsp/LookaheadDelay.h"

class Limiter {
public:
    Limiter();

    // Allocates every buffer for the processing `rate` and oversampling `factor` (capacity
    // N = block * factor; the engine passes block 128), restarts the delay lines from length 0 (they
    // glide to their lengths within about 0.15-0.2 s) and clears the gain computer. Returns false,
    // changing nothing, when the rate is not positive and finite or N is below 2.
    bool Prepare(double rate, int block, int factor);
    // The engine's form: the factor is passed twice.
    bool Prepare(double rate, int block, int factor, int detectorFactor);

    // Gain 0..48 dB, ceiling in dBFS, release in ms (at least 0.001), automatic release 0 or 1. The
    // look-ahead window is 2 * lookaheadBlock * factor samples, kept within 2..N of the last
    // Prepare; a changed window clears the gain computer, other changes keep it running, and a
    // lower ceiling also deepens the reduction of the audio already under way to it. Returns
    // false, changing nothing, when a level, the release or the release scale is NaN.
    bool Setup(double gainDb, double ceilingDb, double releaseMs, int autoRelease, int lookaheadBlock,
               int factor);
    // The engine's form. It always passes the ceiling again as the output ceiling, detector
    // smoothing 0, smoothing mode 0, look-ahead mode 4, release-scale exponent 0 (the automatic
    // release times are divided by 4 * 10^exponent) and detection mode 0 (sample peak); the
    // smoothing, look-ahead and detection arguments select nothing else and are ignored.
    bool Setup(double gainDb, double ceilingDb, double outputCeilingDb, double detectorSmoothing,
               double releaseMs, int autoRelease, int smoothingMode, int lookaheadMode, int lookaheadBlock,
               double releaseScaleExponent, int detectionMode, int factor);

    // One sample pair (after a successful Prepare and a Setup); results in OutputLeft(),
    // OutputRight() and the display gains. A one-channel placement passes the signal twice.
    void ProcessSample(double inLeft, double inRight)
    {
        mLeft.Process(std::max(std::fabs(inLeft), std::fabs(inRight)));
        const double gain = mLeft.GainOutput();
        // The input gain goes on before the look-ahead, as it did for the detector: audio already
        // in the delay keeps the gain its reduction was computed for.
        const double inputGain = mLeft.InputGain();

        // Left and right lines are prepared, targeted and passed together: each pair shares one
        // computation of its glide, period and crossfade.
        double lookRight = 0.0;
        const double lookLeft =
            mLeft.PassLookaheadPair(mRight, inLeft * inputGain, inRight * inputGain, lookRight);
        double alignedRight = 0.0;
        const double alignedLeft = mAlignLeft.ProcessPair(mAlignRight, lookLeft, lookRight, alignedRight);

        mDisplayGain = mLeft.LimitingGain();
        double outRight = 0.0;
        mOutLeft = mLeft.PassOutputPair(mRight, alignedLeft * gain, alignedRight * gain, outRight);
        mOutRight = outRight;
    }
    // The engine's form: side-chain 0, link 1.0, mid/side off, overshoot guard off and metering on
    // are the only values it passes; they are ignored.
    void ProcessSample(double inLeft, double inRight, double /*sideLeft*/, double /*sideRight*/,
                       double /*link*/, int /*midSide*/, int /*overshootGuard*/, int /*metering*/)
    {
        ProcessSample(inLeft, inRight);
    }

    // Clears the gain computer of both stages; the delay lines keep their state.
    void Reset();
    // Forgets all audio and starts again with every delay line at its full length at once, so
    // that the reduction is in place before the first sample passes: for a limiter that starts
    // running mid-stream (switched on, a solo lifted) or recovers from output that was not finite.
    void Restart();
    // Sets the alignment delay: 5 samples.
    void UpdateTiming();

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // Limiting gain without the input gain: 1 = no reduction, never above 1.
    double DisplayGainLeft() const { return mDisplayGain; }
    double DisplayGainRight() const { return mDisplayGain; }
    // The look-ahead capacity N and the alignment delay; the limiter delays by their sum.
    int Capacity() const { return mLeft.Capacity(); }
    int AlignmentLength() const { return mAlignmentLength; }
    int LatencySamples() const { return Capacity() + mAlignmentLength; }
    const LimiterGainStage& LeftStage() const { return mLeft; }

private:
    int mAlignmentLength;
    LimiterGainStage mLeft;
    LimiterGainStage mRight;
    LookaheadDelay mAlignLeft;
    LookaheadDelay mAlignRight;
    double mOutLeft;
    double mOutRight;
    // One gain computer serves both channels, so both display the same gain.
    double mDisplayGain;
};
