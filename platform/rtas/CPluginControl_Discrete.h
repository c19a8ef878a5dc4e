// Host control holding one integer of a closed range; the encoded value is the integer itself.
#pragma once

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
    // The integer itself.
    std::string ValueText(std::int32_t value) const override
    {
        return std::to_string(ConvertControlToInt(value));
    }

    // The discrete encoding: an integer outside the range is limited to it.
    std::int32_t ConvertIntToControl(int value) const { return Limit(value); }
    int ConvertControlToInt(std::int32_t value) const { return Limit(value); }

    int Min() const { return mMin; }
    int Max() const { return mMax; }

protected:
    std::int32_t Limit(std::int32_t value) const override;

private:
    int mMin;
    int mMax;
    int mDefault;
};
