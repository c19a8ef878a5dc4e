// Link between one setting of the first instance of a module pair and the same setting of the second.
#pragma once

class IParam;

class LinkedParamPair {
public:
    // What a pair needs of the plug-in: its parameters, and writing a plain value through to a
    // parameter, its controls and the host as if the user had set it.
    class Owner {
    public:
        virtual IParam* PairParam(int index) = 0;
        virtual void WriteParamThrough(int index, double plainValue) = 0;

    protected:
        ~Owner() = default;
    };

    // Ties two integer settings (switches, enumerations) or two double settings to the parameters
    // paramA and paramB. The previous values start at the settings' current values.
    void SetUp(Owner* plug, bool copyValue, int paramA, int* settingA, int paramB, int* settingB);
    void SetUp(Owner* plug, bool copyValue, int paramA, double* settingA, int paramB, double* settingB);

    // Takes parameter index's value into its side's setting (integer settings take the value truncated
    // toward zero). Answers true when the setting changed. An index of neither side, or a pair that is
    // not set up, answers false and changes nothing.
    bool CaptureValue(int index);

    // Carry the change of index's side over to the partner, written through. A copy pair gives the
    // partner the same value; otherwise the partner moves by the same difference when that keeps it
    // within its parameter's range, and else the changed side is written back to its previous value.
    // Answers true when the partner moved; false for a refused move, an index of neither side, a pair
    // that is not set up, or a call whose number type is not the pair's (nothing changes then).
    bool FollowInt(int index);
    bool FollowDouble(int index);
    // The one of the two that fits the pair's number type.
    bool Follow(int index) { return mIsDouble ? FollowDouble(index) : FollowInt(index); }

    bool IsSide(int index) const { return mPlug != nullptr && (index == mParamA || index == mParamB); }

    Owner* mPlug = nullptr;
    bool mIsDouble = false;
    bool mCopyValue = false;
    double* mDoubleA = nullptr;
    int* mIntA = nullptr;
    double mPrevDoubleA = 0.0;
    int mPrevIntA = 0;
    double* mDoubleB = nullptr;
    int* mIntB = nullptr;
    double mPrevDoubleB = 0.0;
    int mPrevIntB = 0;
    int mParamA = -1;
    int mParamB = -1;
};
