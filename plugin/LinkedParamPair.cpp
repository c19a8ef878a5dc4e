// Capture and follow of linked module settings, in the pair's own number type.
#include "plugin/LinkedParamPair.h"

#include "core/IParam.h"

namespace {

// One side's setting and previous value, and the partner's, seen from the side that changed.
template <typename T> struct Sides {
    // These point at the live settings and at the pair's stored previous value, so FollowSide
    // changes them in place.
    T* changed;
    T* changedPrev;
    int changedParam;
    T* partner;
    int partnerParam;
};

template <typename T> bool FollowSide(LinkedParamPair::Owner& plug, bool copyValue, const Sides<T>& s)
{
    // A copy pair skips the range check, so both parameters should accept the same values.
    if (copyValue) {
        *s.partner = *s.changed;
        plug.WriteParamThrough(s.partnerParam, double(*s.partner));
        return true;
    }
    // With the changed side going from 3 to 5 and the partner at 10, moved is 12. If the partner's
    // maximum is 11, the change is refused and the changed side returns to 3.
    const T moved = (*s.changed - *s.changedPrev) + *s.partner;
    const IParam* partnerParam = plug.PairParam(s.partnerParam);
    // A missing partner parameter counts as a refusal, like a value out of range.
    if (partnerParam != nullptr && double(moved) >= partnerParam->Min() &&
        double(moved) <= partnerParam->Max()) {
        *s.partner = moved;
        plug.WriteParamThrough(s.partnerParam, double(moved));
        return true;
    }
    // The partner cannot follow: the change itself is taken back.
    *s.changed = *s.changedPrev;
    plug.WriteParamThrough(s.changedParam, double(*s.changed));
    return false;
}

} // namespace

// Both settings are read here and their addresses kept, so they must be non-null and outlive the
// pair.
void LinkedParamPair::SetUp(Owner* plug, bool copyValue, int paramA, int* settingA, int paramB, int* settingB)
{
    *this = LinkedParamPair{};
    mPlug = plug;
    mCopyValue = copyValue;
    mIntA = settingA;
    mIntB = settingB;
    mPrevIntA = *settingA;
    mPrevIntB = *settingB;
    mParamA = paramA;
    mParamB = paramB;
}

void LinkedParamPair::SetUp(Owner* plug, bool copyValue, int paramA, double* settingA, int paramB,
                            double* settingB)
{
    *this = LinkedParamPair{};
    mPlug = plug;
    // Decides which set of pointers the other methods use; the reset above leaves the integer ones
    // null.
    mIsDouble = true;
    mCopyValue = copyValue;
    mDoubleA = settingA;
    mDoubleB = settingB;
    mPrevDoubleA = *settingA;
    mPrevDoubleB = *settingB;
    mParamA = paramA;
    mParamB = paramB;
}

// Call this before Follow: it stores the old setting as the previous value, from which Follow
// takes the difference.
bool LinkedParamPair::CaptureValue(int index)
{
    if (!IsSide(index)) {
        return false;
    }
    const IParam* param = mPlug->PairParam(index);
    if (param == nullptr) {
        return false;
    }
    const bool sideA = index == mParamA;
    if (mIsDouble) {
        double* setting = sideA ? mDoubleA : mDoubleB;
        (sideA ? mPrevDoubleA : mPrevDoubleB) = *setting;
        const double v = param->Value();
        if (v == *setting) {
            return false;
        }
        *setting = v;
        return true;
    }
    int* setting = sideA ? mIntA : mIntB;
    (sideA ? mPrevIntA : mPrevIntB) = *setting;
    const int v = int(param->Value());
    // Compared after truncation, so a move from 2.0 to 2.9 counts as no change.
    if (v == *setting) {
        return false;
    }
    *setting = v;
    return true;
}

bool LinkedParamPair::FollowInt(int index)
{
    if (!IsSide(index) || mIsDouble) {
        return false;
    }
    if (index == mParamA) {
        return FollowSide<int>(*mPlug, mCopyValue, {mIntA, &mPrevIntA, mParamA, mIntB, mParamB});
    }
    // The same call with the sides swapped, so a change on B moves A.
    return FollowSide<int>(*mPlug, mCopyValue, {mIntB, &mPrevIntB, mParamB, mIntA, mParamA});
}

bool LinkedParamPair::FollowDouble(int index)
{
    // The type check keeps the null double pointers of an integer pair from being used.
    if (!IsSide(index) || !mIsDouble) {
        return false;
    }
    if (index == mParamA) {
        return FollowSide<double>(*mPlug, mCopyValue, {mDoubleA, &mPrevDoubleA, mParamA, mDoubleB, mParamB});
    }
    return FollowSide<double>(*mPlug, mCopyValue, {mDoubleB, &mPrevDoubleB, mParamB, mDoubleA, mParamA});
}
