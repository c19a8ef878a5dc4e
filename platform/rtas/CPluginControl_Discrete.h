// Host control holding one integer of a closed range, with a text for each value or none; the encoded
// value is the integer itself.
#pragma once

#include <string>
#include <vector>

#include "platform/rtas/CPluginControl.h"

class CPluginControl_Discrete : public CPluginControl {
public:
    // A range given upside down is put the right way round.
    CPluginControl_Discrete(FourCC code, std::string name, int min, int max, int defaultValue,
                            bool automatable);

    ControlKind Kind() const override { return ControlKind::Discrete; }
    double PlainMin() const override { return mMin; }
    double PlainMax() const override { return mMax; }
    double PlainStep() const override { return 1.0; }
    double PlainDefault() const override { return mDefault; }
    double ToPlain(std::int32_t value) const override { return ConvertControlToInt(value); }
    // Rounds to the nearest integer of the range; NaN gives the minimum.
    std::int32_t FromPlain(double plain) const override;
    // The value's text, or the integer itself for a control without texts.
    std::string ValueText(std::int32_t value) const override;

    // The texts of the range's values, entry k for the value Min() + k; empty for none.
    const std::vector<std::string>& Entries() const { return mEntries; }
    // Gives every value of the range its text, in value order. False, nothing changed, unless there
    // is exactly one text for each value.
    bool SetEntries(std::vector<std::string> entries);

    // The discrete encoding: an integer outside the range is limited to it.
    std::int32_t ConvertIntToControl(int value) const { return Limit(value); }
    int ConvertControlToInt(std::int32_t value) const { return Limit(value); }

    int Min() const { return mMin; }
    int Max() const { return mMax; }

protected:
    std::int32_t Limit(std::int32_t value) const override;

    std::vector<std::string> mEntries;

private:
    int mMin;
    int mMax;
    int mDefault;
};
