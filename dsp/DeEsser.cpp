// The de-esser.
#include "dsp/DeEsser.h"

#include <algorithm>
#include <cmath>

#include "dsp/DspMath.h"
#include "dsp/FilterBand.h"

namespace {

// Turns a side-chain level into a smoothed gain and applies it through a dynamic shelf or bell.
// Prepare comes first, because Setup derives its coefficients from the rate. For each sample the
// detector level, filtered or not, goes to ComputeGain, and the band then filters left and right
// with one set of coefficients. The listen mode finally picks the processed signal, the difference
// or the filtered input.
constexpr double kMsToSeconds = 0.001;
// The held display gain climbs back by 20 dB in this time.
constexpr double kHeldRiseSeconds = 0.3;

struct TypeDesign {
    BiquadType filters;
    int bandKind;
};

// The band kind uses DynamicEqBand's numbering. A value outside the enumeration matches no case
// and reaches the last return.
TypeDesign DesignOf(int type)
{
    switch (static_cast<DeEsserType>(type)) {
    case DeEsserType::LowShelf:
        return {BiquadType::MatchedLowPass, 0};
    case DeEsserType::Bell:
        return {BiquadType::MatchedBandPass, 1};
    case DeEsserType::HighShelf:
        break;
    }
    return {BiquadType::MatchedHighPass, 2};
}

} // namespace

DeEsser::DeEsser() = default;

bool DeEsser::Prepare(double rate)
{
    if (!dspmath::IsUsableRate(rate)) {
        return false;
    }
    mSmoothedGain = 1.0;
    mExponent = 0.0;
    mScale = 1.0;
    mRate = rate;
    mBand.SetRate(rate);
    mHeldGain = 1.0;
    // The inverse of a shrink to a tenth is a growth to ten times, which is 20 dB.
    mHeldRise = 1.0 / dspmath::DecadeFactor(kHeldRiseSeconds, rate);
    for (BiquadSection& s : mSections) {
        s = BiquadSection{};
    }
    mBand.Reset();
    // The band's Reset clears only its own left history, so the right one is cleared here.
    mRightHistory = DynamicEqBand::History{};
    return true;
}

void DeEsser::SetDetector(double thresholdDb, double ratio, double attackMs, double releaseMs, double rangeDb)
{
    mThresholdGain = std::pow(10.0, thresholdDb / 20.0);
    mExponent = 1.0 / ratio - 1.0;
    // Folds the threshold into one factor: level^e * threshold^-e is (level / threshold)^e. With a
    // threshold of -20 dB and ratio 4, e is -0.75, so a level of -8 dB gives a target of -9 dB.
    mScale = std::pow(mThresholdGain, -mExponent);
    mAttack = dspmath::OnePoleFactor(attackMs * kMsToSeconds, mRate);
    mRelease = dspmath::OnePoleFactor(releaseMs * kMsToSeconds, mRate);
    mFloorGain = std::pow(10.0, rangeDb / 20.0);
    mHeldGain = 1.0;
}

void DeEsser::Setup(double Threshold, double Ratio, double Attack, double Release, double MaxGr, int Type,
                    double Freq, double Q, double Gain, double Output)
{
    mOutputGain = dspmath::DbToGain(Output);
    SetDetector(Threshold, Ratio, Attack, Release, MaxGr);
    const TypeDesign design = DesignOf(Type);
    // The parameter reaches 20 kHz, above Nyquist at host rates below 40 kHz without oversampling:
    // limited as the filter band limits its frequency.
    const double frequency =
        std::clamp(Freq, FilterBand::kMinFrequency, FilterBand::kNyquistFraction * mRate / 2.0);
    for (BiquadSection& s : mSections) {
        s.Design(design.filters, frequency, 0.0, Q, mRate);
    }
    mBand.Design(design.bandKind, frequency, Q);
    mStaticGain = std::exp(dspmath::kDbToLn * Gain);
}

void DeEsser::ComputeGain(double level)
{
    const double target = level > mThresholdGain ? std::exp(mExponent * std::log(level)) * mScale : 1.0;
    // A falling gain uses the attack and a rising one the release, so with a ratio below 1 the
    // boost builds up at the release time.
    const double coefficient = mSmoothedGain > target ? mAttack : mRelease;
    mSmoothedGain = target + (mSmoothedGain - target) * coefficient;
    if (mFloorGain > mSmoothedGain) {
        mGain = mFloorGain;
    } else {
        mGain = std::min(1.0 / mFloorGain, mSmoothedGain);
    }
    // The limited value is stored back, so a gain held at the floor starts to recover at once when
    // the level drops.
    mSmoothedGain = mGain;
    if (mHeldGain > mGain) {
        mHeldGain = mGain;
    } else {
        mHeldGain *= mHeldRise;
    }
}

void DeEsser::ProcessSample(double inLeft, double inRight, double scLeft, double scRight, int channelMode,
                            int listenMode, bool bandDetection)
{
    const bool leftOnly = channelMode == 1;
    double dL = scLeft;
    double dR = scRight;
    if (bandDetection) {
        dL = mSections[DetectL2].Tick(mSections[DetectL1].Tick(scLeft));
        if (!leftOnly) {
            dR = mSections[DetectR2].Tick(mSections[DetectR1].Tick(scRight));
        }
    }
    const double level = leftOnly ? std::fabs(dL) : std::max(std::fabs(dL), std::fabs(dR));
    ComputeGain(level);

    // The left channel must run first: this call sets the coefficients for the current gain, and
    // Filter reuses them for the right.
    const double yL = mBand.ProcessSample(inLeft, mGain * mStaticGain);
    const double yR = leftOnly ? inRight : mBand.Filter(inRight, mRightHistory);
    const double g = mOutputGain;
    switch (static_cast<DeEsserListenMode>(listenMode)) {
    case DeEsserListenMode::Band:
        // The detector and band ran above, so switching back resumes from current state.
        mOutLeft = mSections[ListenL2].Tick(mSections[ListenL1].Tick(inLeft * g));
        mOutRight = mSections[ListenR2].Tick(mSections[ListenR1].Tick(inRight * g));
        return;
    case DeEsserListenMode::Delta:
        // Both terms carry the output gain, so a cut leaves what was removed. With the left
        // channel alone, yR is the right input and its delta is 0.
        mOutLeft = inLeft * g - yL * g;
        mOutRight = inRight * g - yR * g;
        return;
    case DeEsserListenMode::Off:
        break;
    }
    mOutLeft = yL * g;
    mOutRight = yR * g;
}
