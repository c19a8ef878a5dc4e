// The de-esser: a dynamic shelf or bell whose gain follows a band-filtered or wide-band detector,
// with delta and band listening.
#pragma once

#include <cstdint>

#include "dsp/BiquadSection.h"
#include "dsp/DynamicEqBand.h"

// The "Type" setting: the shape of the dynamic band and of the detection and listen filters.
// Any other value acts as HighShelf.
enum class DeEsserType : int32_t { LowShelf = 0, Bell = 1, HighShelf = 2 };

// The "Listen Mode" setting: Off the processed signal, Delta what the de-esser removes or adds,
// Band the input through the listen filters. Any other value acts as Off.
enum class DeEsserListenMode : int32_t { Off = 0, Delta = 1, Band = 2 };

class DeEsser {
public:
    DeEsser();

    // Sets the processing rate and clears every state: smoothed and held gains 1, all histories 0,
    // the band filters undesigned. Setup must follow before the next sample. Returns false,
    // changing nothing, when rate is not a positive finite number.
    bool Prepare(double rate);
    // Threshold dBFS, Ratio (above 1 cuts, below 1 boosts), Attack and Release ms, MaxGr dB (<= 0,
    // the range of cut or boost), Type (DeEsserType), Freq Hz, Q, Gain dB (the static band gain),
    // Output dB (-144 or less silences). Recomputes every coefficient and restarts the held gain
    // at 1; filter histories and the smoothed gain continue. Freq is limited below 0.99 × half
    // the processing rate, so host rates below 40 kHz keep valid designs.
    void Setup(double Threshold, double Ratio, double Attack, double Release, double MaxGr, int Type,
               double Freq, double Q, double Gain, double Output);
    // The gain-computer part of Setup.
    void SetDetector(double thresholdDb, double ratio, double attackMs, double releaseMs, double rangeDb);
    // One sample. channelMode 1 processes the left channel alone (the right input passes
    // unprocessed); any other value processes both with one common gain. bandDetection: the
    // detector hears the side-chain through the detection filters. Results: OutputLeft(),
    // OutputRight(), HeldGain(). Allocates nothing.
    void ProcessSample(double inLeft, double inRight, double scLeft, double scRight, int channelMode,
                       int listenMode, bool bandDetection);
    // One step of the gain computer for the detector level.
    void ComputeGain(double level);

    double OutputLeft() const { return mOutLeft; }
    double OutputRight() const { return mOutRight; }
    // The gain-reduction display value: follows a falling gain at once, rises 20 dB per 0.3 s.
    double HeldGain() const { return mHeldGain; }
    // The gain of the current sample, within [floor, 1 / floor].
    double CurrentGain() const { return mGain; }

private:
    enum Section {
        DetectL1,
        DetectR1,
        DetectL2,
        DetectR2,
        ListenL1,
        ListenR1,
        ListenL2,
        ListenR2,
        kSections
    };

    double mExponent = 0.0;
    double mScale = 1.0;
    double mSmoothedGain = 1.0;
    double mRate = 44100.0;
    double mThresholdGain = 1.0;
    double mAttack = 0.0;
    double mRelease = 0.0;
    double mFloorGain = 1.0;
    double mHeldGain = 1.0;
    double mHeldRise = 1.0;
    double mGain = 1.0;
    BiquadSection mSections[kSections];
    DynamicEqBand mBand;
    DynamicEqBand::History mRightHistory;
    double mStaticGain = 1.0;
    double mOutputGain = 1.0;
    double mOutLeft = 0.0;
    double mOutRight = 0.0;
};
