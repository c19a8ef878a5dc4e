// One (parameter index, value) pair handed to the preset builders.
#pragma once

#include <cmath>

// Keeps whether the caller gave an integer or a double: the builders read the value as an integer
// for boolean, integer and enumerated parameters and as a double for double parameters.
struct PresetParamValue {
    constexpr PresetParamValue(int index, int value) : mIndex(index), mValue(value), mIsInteger(true) {}
    constexpr PresetParamValue(int index, double value) : mIndex(index), mValue(value), mIsInteger(false) {}

    // The value as a parameter of the given kind reads it (1 to 3 stepped: whole number toward
    // zero; 0 and 4: as given).
    double ValueForKind(int kind) const
    {
        const bool stepped = kind >= 1 && kind <= 3;
        return stepped && !mIsInteger ? std::trunc(mValue) : mValue;
    }

    int mIndex;
    double mValue;
    bool mIsInteger;
};
