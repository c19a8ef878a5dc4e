// The limiter's ceiling holds while its settings move: a gain stepped from 0 to 48 dB mid-stream, a
// limiter switched on at 48 dB, a new factor and a limiter the routing drops and takes back stay
// under the ceiling by no more than an isolated peak's overshoot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "support/LimiterTestSignal.h"
#include "tests/engine/StripEngineFixture.h"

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

void SetLimiter(EngineFixture& f, int on, double gainDb, double ceilingDb = kCeilingDb,
                double releaseMs = 50.0, int autoRelease = 1)
{
    const std::pair<int, double> settings[] = {{kLimit0_Ceiling, ceilingDb},
                                               {kLimit0_Gain, gainDb},
                                               {kLimit0_Release, releaseMs},
                                               {kLimit0_Autorelease, autoRelease},
                                               {kLimit0_offon, double(on)}};
    for (const auto& [param, value] : settings) {
        f.Set(param, value);
    }
}

// What a host's automation of the position that holds the first limiter writes.
void PlaceInLimiterPosition(EngineFixture& f, int module)
{
    f.Place(int(kModLimit1), module);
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
            SetLimiter(f, 1, 48.0);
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
            SetLimiter(f, c.onBefore, c.gainBefore);
            EngineFixture::Signal l, r, l2, r2;
            f.Run(noise, noise, {}, 64, &l, &r);
            SetLimiter(f, 1, 48.0);
            f.Run(noise, noise, {}, 64, &l2, &r2);
            const double peak = PeakOf(l2, r2, 0);
            EXPECT_LE(peak, std::max(steady, ceiling) * 1.0001)
                << c.what << " at " << factor << "x: " << 20 * std::log10(peak) << " dBFS";
        }
    }
}

// Loud passages that end while a fast release lets go: at the host rate no sample leaves above the
// ceiling but for rounding; oversampled, only the down chain's peaks between the limited samples
// can, as far as measured: +0.26 dB at 2x and +0.06 dB at 4x (continuous full-scale noise comes
// closest, +0.23 dB and +0.05 dB).
TEST(OstrelLimiterCeiling, OnlyTheDownChainPassesPeaksAboveTheCeiling)
{
    using ostrel::test::LimiterSignal;
    struct Setting {
        double gainDb;
        double ceilingDb;
        double releaseMs;
    };
    struct Rate {
        int factor;
        double boundDb;
    };
    const Rate rates[] = {{1, 1e-7}, {2, 0.26}, {4, 0.06}};
    double worst[3] = {-144.0, -144.0, -144.0};
    for (const Setting& s : {Setting{48.0, 0.0, 0.1}, Setting{0.0, -6.0, 1.0}}) {
        for (const LimiterSignal signal :
             {LimiterSignal::kImpulses, LimiterSignal::kNoiseBursts, LimiterSignal::kSquare,
              LimiterSignal::kNoise, LimiterSignal::kClicksOnQuietNoise}) {
            const EngineFixture::Signal x = ostrel::test::MakeLimiterSignal(signal, 24000);
            for (int k = 0; k < 3; ++k) {
                EngineFixture f(rates[k].factor);
                SetLimiter(f, 1, s.gainDb, s.ceilingDb, s.releaseMs, 0);
                EngineFixture::Signal l, r;
                f.Run(x, x, {}, 64, &l, &r);
                const double overDb = 20.0 * std::log10(PeakOf(l, r, 0)) - s.ceilingDb;
                worst[k] = std::max(worst[k], overDb);
                EXPECT_LE(overDb, rates[k].boundDb)
                    << ostrel::test::NameOf(signal) << ", gain " << s.gainDb << " dB, ceiling " << s.ceilingDb
                    << " dB at " << rates[k].factor << "x";
            }
        }
    }
    std::printf("largest peak over the ceiling: %+.2g dB at 1x, %+.3f dB at 2x, %+.3f dB at 4x\n", worst[0],
                worst[1], worst[2]);
}

// A ceiling lowered while the limiter runs holds at once for the audio already in its look-ahead.
// Only what the limiter let out before the change may still come out above the new ceiling: at 2x
// and 4x the down chain holds half of the oversampling round trip.
TEST(OstrelLimiterCeiling, ACeilingLoweredInMidStreamHoldsAtOnce)
{
    const EngineFixture::Signal noise = EngineFixture::Noise(24000, 11, 0.5);
    for (int factor : {1, 2, 4}) {
        for (double lowerDb : {-6.0, -20.0}) {
            EngineFixture f(factor);
            SetLimiter(f, 1, 48.0);
            EngineFixture::Signal l, r;
            f.Run(noise, noise, {}, 64, &l, &r);
            SetLimiter(f, 1, 48.0, lowerDb);
            f.Run(noise, noise, {}, 64, &l, &r);
            const int latency = f.engine->OversamplingLatency();
            const size_t released = latency == 0 ? 0 : size_t(latency / 2 + 2);
            const double peak = PeakOf(l, r, released);
            EXPECT_LT(peak, std::pow(10.0, lowerDb / 20.0) * 1.06)
                << "-0.1 to " << lowerDb << " dB at " << factor << "x: " << 20 * std::log10(peak) << " dBFS";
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
        SetLimiter(f, 1, 48.0);
        EngineFixture::Signal l, r;
        f.Run(noise, noise, {}, 64, &l, &r);
        f.SetFactor(to);
        f.Run(noise, noise, {}, 64, &l, &r);
        const double peak = PeakOf(l, r, 0);
        EXPECT_LT(peak, ceiling * 1.06) << from << "x to " << to << "x: " << 20 * std::log10(peak) << " dBFS";
    }
}

// A limiter that the routing drops does not run; when a position takes it back, it starts anew with
// its look-ahead full, whatever its settings did meanwhile: none of the audio it held when it left
// passes, and its ceiling holds from the first sample.
TEST(OstrelLimiterCeiling, ALimiterTakenOutOfTheRoutingAndPutBackKeepsTheCeiling)
{
    const EngineFixture::Signal noise = EngineFixture::Noise(12000, 11, 0.5);
    const EngineFixture::Signal silence(noise.size(), 0.0);
    struct Case {
        const char* what;
        int onMeanwhile;
        double gainMeanwhile;
        double ceilingDb; // from the time it leaves on
    };
    for (const Case& c :
         {Case{"kept as it was", 1, 48.0, kCeilingDb}, Case{"switched off and on", 0, 48.0, kCeilingDb},
          Case{"gain 0 dB and back", 1, 0.0, kCeilingDb}, Case{"ceiling lowered", 1, 48.0, -20.0}}) {
        for (int factor : {1, 4}) {
            const std::string where = std::string(c.what) + " at " + std::to_string(factor) + "x";
            EngineFixture f(factor);
            SetLimiter(f, 1, 48.0);
            EngineFixture::Signal l, r;
            f.Run(noise, noise, {}, 64, &l, &r);
            // The position now holds the second, switched-off limiter as well: the first stands nowhere.
            PlaceInLimiterPosition(f, kModLimit2);
            for (int position = 0; position < StripEngine::kNumRoutingSlots; ++position) {
                ASSERT_NE(f.engine->ModuleAt(position), kModLimit1) << position;
            }
            // Silence while it is out clears every other delay of the strip.
            f.Run(silence, silence, {}, 64, &l, &r);
            SetLimiter(f, c.onMeanwhile, c.gainMeanwhile, c.ceilingDb);
            SetLimiter(f, 1, 48.0, c.ceilingDb);
            PlaceInLimiterPosition(f, kModLimit1);
            f.Run(silence, silence, {}, 64, &l, &r);
            const double held = PeakOf(l, r, 0);
            EXPECT_EQ(held, 0.0) << where << ": audio held from before it left came out at "
                                 << 20 * std::log10(held) << " dBFS";
            f.Run(noise, noise, {}, 64, &l, &r);
            const double peak = PeakOf(l, r, 0);
            EXPECT_LT(peak, std::pow(10.0, c.ceilingDb / 20.0) * 1.06)
                << where << ": " << 20 * std::log10(peak) << " dBFS";
        }
    }
}
