// Host control holding a real number of a closed range, encoded in 31 bits across the range.
#pragma once

#include "platform/rtas/CPluginControl.h"

class CPluginControl_Continuous : public CPluginControl {
public:
    // The largest encoded value: the maximum of the range.
    static constexpr std::int32_t kFullScale = 0x7FFFFFFF;

    // A range given upside down is put the right way round; a default outside it is limited.
    CPluginControl_Continuous(FourCC code, std::string name, double min, double max, double defaultValue,
                              bool automatable);

    double PlainMin() const override { return mMin; }
    double PlainMax() const override { return mMax; }
    double PlainDefault() const override { return mDefault; }
    double ToPlain(std::int32_t value) const override { return ConvertControlToContinuous(value); }
    std::int32_t FromPlain(double plain) const override { return ConvertContinuousToControl(plain); }

    // round((v - min) / (max - min) * kFullScale), v limited to the range; NaN and an empty range give 0.
    std::int32_t ConvertContinuousToControl(double value) const;
    // The inverse: the ends of the encoding give the ends of the range exactly.
    double ConvertControlToContinuous(std::int32_t value) const;

protected:
    std::int32_t Limit(std::int32_t value) const override;

private:
    double mMin;
    double mMax;
    double mDefault;
};
