// Continuous host control with a step and the metric prefixes the host may use to show it.
#pragma once

#include "platform/rtas/CPluginControl_Continuous.h"

// Powers of 1000 that a value text may be shown in, from 10^-9 to 10^18.
enum class MetricPrefix { Nano = -3, Micro = -2, Milli = -1, None = 0, Kilo, Mega, Giga, Tera, Peta, Exa };

class CPluginControl_Linear : public CPluginControl_Continuous {
public:
    // The step is kept as given, a negative one too (only the host's nudge direction depends on it).
    CPluginControl_Linear(FourCC code, std::string name, double min, double max, double step,
                          double defaultValue, bool automatable,
                          MetricPrefix firstPrefix = MetricPrefix::None,
                          MetricPrefix lastPrefix = MetricPrefix::None);

    ControlKind Kind() const override { return ControlKind::Linear; }
    double PlainStep() const override { return mStep; }
    // The value scaled into the largest allowed prefix that keeps it at 1 or more (e.g. "12.000k").
    std::string ValueText(std::int32_t value) const override;

    MetricPrefix FirstPrefix() const { return mFirstPrefix; }
    MetricPrefix LastPrefix() const { return mLastPrefix; }

private:
    double mStep;
    MetricPrefix mFirstPrefix;
    MetricPrefix mLastPrefix;
};
