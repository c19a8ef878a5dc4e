// Dry/wet mix factors kept between samples: every mix gives what computing the factors afresh gives.
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/DryWetMix.h"
#include "support/SameResult.h"

using ostrel::test::SameResult;

TEST(DryWetMix, KeptFactorsEqualFreshOnesForEveryMixAndMakeup)
{
    // Mixes that repeat, that differ only in the sign of zero, and NaN; the makeup changes with a
    // Forget, as a set-up does it.
    const double mixes[] = {80.0, 80.0, 0.0, -0.0, -0.0, 0.0, 100.0, std::nan(""), std::nan(""), 37.3, 37.3};
    const double makeups[] = {1.0, 4.0, 0.25};
    const double inputs[] = {0.5, -0.0, 0.0, -0.75, 1e-310};
    DryWetMix mix;
    for (double makeup : makeups) {
        mix.Forget();
        for (double m : mixes) {
            for (double in : inputs) {
                const double gain = 0.3;
                double left = 0.0;
                double right = 0.0;
                mix.Apply(m, makeup, gain, in, -in, left, right);
                const double wet = m / 100.0;
                const double wetGain = wet * makeup * gain;
                EXPECT_PRED2(SameResult, left, (1.0 - wet) * in + wetGain * in) << m << " " << in;
                EXPECT_PRED2(SameResult, right, (1.0 - wet) * -in + wetGain * -in) << m << " " << in;
            }
        }
    }
}
