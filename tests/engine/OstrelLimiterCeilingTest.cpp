// The limiter's ceiling holds while its settings move: a gain stepped from 0 to 48 dB mid-stream and
// a limiter switched on at 48 dB stay under the ceiling by no more than an isolated peak's overshoot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "plugin/ParamIndex.h"
#include "tests/engine/OstrelEngineFixture.h"

namespace {

constexpr double kCeilingDb = -0.1;
// What the limiter lets an isolated peak pass beyond its ceiling at steady settings, measured below.
double PeakOf(const EngineFixture::Signal& a, const EngineFixture::Signal& b, size_t from)
{
    double peak = 0.0;
    for (size_t i = from; i < a.size(); ++i)
        peak = std::max({peak, std::fabs(a[i]), std::fabs(b[i])});
    return peak;
}

void SetLimiter(Ostrel& p, int on, double gainDb)
{
    const std::pair<int, double> settings[] = {
        {kLimit0_Ceiling, kCeilingDb}, {kLimit0_Gain, gainDb}, {kLimit0_offon, on}};
    for (const auto& [param, value] : settings) {
        p.GetParam(param)->SetValue(value);
        p.ParamChanged(param);
    }
}

} // namespace

TEST(OstrelLimiterCeiling, GainStepsAndSwitchOnKeepTheCeiling)
{
    const double ceiling = std::pow(10.0, kCeilingDb / 20.0);
    for (int factor : {1, 2, 4}) {
        const EngineFixture::Signal noise = EngineFixture::Noise(48000, 11, 0.5);
        // Steady 48 dB from the start, once the look-ahead has reached its length: the reference.
        double steady = 0.0;
        {
            EngineFixture f(factor);
            SetLimiter(*f.plug, 1, 48.0);
            EngineFixture::Signal l, r;
            f.Run(noise, noise, {}, 64, &l, &r);
            steady = PeakOf(l, r, 24000);
        }
        // 48 dB more of noise peaking at -6 dBFS: only the limiter keeps it near the ceiling.
        EXPECT_LT(steady, ceiling * 1.06) << factor << "x: " << 20 * std::log10(steady) << " dBFS";
        struct Case {
            const char* what;
            int onBefore;
            double gainBefore;
        };
        for (const Case& c :
             {Case{"gain stepped from 0 to 48 dB", 1, 0.0}, Case{"switched on at 48 dB", 0, 48.0}}) {
            EngineFixture f(factor);
            SetLimiter(*f.plug, c.onBefore, c.gainBefore);
            EngineFixture::Signal l, r, l2, r2;
            f.Run(noise, noise, {}, 64, &l, &r);
            SetLimiter(*f.plug, 1, 48.0);
            f.Run(noise, noise, {}, 64, &l2, &r2);
            const double peak = PeakOf(l2, r2, 0);
            EXPECT_LE(peak, std::max(steady, ceiling) * 1.0001)
                << c.what << " at " << factor << "x: " << 20 * std::log10(peak) << " dBFS";
        }
    }
}

// A new factor in mid-stream prepares the limiter anew at the new rate: its look-ahead starts full,
// so the audio that follows (after the silent block of the new chains) is reduced from its first
// sample.
TEST(OstrelLimiterCeiling, ANewFactorInMidStreamKeepsTheCeiling)
{
    const double ceiling = std::pow(10.0, kCeilingDb / 20.0);
    const EngineFixture::Signal noise = EngineFixture::Noise(24000, 11, 0.5);
    for (const auto& [from, to] : {std::pair{1, 2}, std::pair{2, 4}, std::pair{4, 1}}) {
        EngineFixture f(from);
        SetLimiter(*f.plug, 1, 48.0);
        EngineFixture::Signal l, r;
        f.Run(noise, noise, {}, 64, &l, &r);
        f.plug->GetParam(kOS_mode)->SetValue(to == 1 ? 0.0 : to == 2 ? 1.0 : 2.0);
        f.plug->ParamChanged(kOS_mode);
        f.Run(noise, noise, {}, 64, &l, &r);
        const double peak = PeakOf(l, r, 0);
        EXPECT_LT(peak, ceiling * 1.06) << from << "x to " << to << "x: " << 20 * std::log10(peak) << " dBFS";
    }
}
