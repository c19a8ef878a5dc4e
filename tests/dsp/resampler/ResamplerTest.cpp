// Resampler chains: structure, counts, latency exact to the sample, pass band, images and aliases,
// no allocation while running, kernels shared between chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/resampler/FilterKernelCache.h"
#include "dsp/resampler/Resampler.h"
#include "dsp/resampler/ResamplerTestSignals.h"
#include "support/AllocationCounter.h"

using resamplertest::Noise;
using resamplertest::Sine;

namespace {

// Runs whole up and down chains the way an audio engine would and measures the result as counts,
// sample positions and tone levels. RoundTrip joins the two chains: Block and Host imitate what a
// host hears, with incomplete blocks silenced, while Stream collects the bare chain output.
// ChainLatency and ToneAmplitude supply the figures that the tests check. A chain drops its
// start-up samples, so the tests either count them, skip them or compare against the computed
// latency. Process hands back a pointer and a count, and the result is used before the same chain
// runs again.
constexpr double kRate = 44100.0;
constexpr int kMaxBlock = 8192;

// The audio engine's use of one channel: up chain, oversampled buffer, down chain run in place.
// A block whose down-sampled length differs from the block's frames comes out silent.
class RoundTrip {
public:
    // A block of n frames grows to at most factor * n samples, so the down chain and the buffer
    // between the chains are sized by that product. Blocks must not exceed kMaxBlock frames, the
    // size of input.
    explicit RoundTrip(int factor)
        : up(kRate, factor * kRate, kMaxBlock, 4.0, 63.5, 0, true),
          down(factor * kRate, kRate, kMaxBlock * factor, 4.0, 63.5, 0, true), input(kMaxBlock),
          oversampled(kMaxBlock * factor)
    {
    }

    // Runs one host block; answers the chain's down-sampled count.
    int Block(const double* in, double* out, int frames)
    {
        // Process takes a writable buffer and a down chain works in place, so the chains run on
        // copies and the caller's signal stays intact.
        std::copy(in, in + frames, input.begin());
        double* upResult = nullptr;
        const int upCount = up.Process(input.data(), frames, &upResult);
        std::copy(upResult, upResult + upCount, oversampled.begin());
        double* downResult = nullptr;
        const int count = down.Process(oversampled.data(), upCount, &downResult);
        // During start-up the count is short. Silencing the whole block, instead of writing a few
        // samples at its front, keeps later blocks aligned with host time.
        if (count == frames)
            std::copy(downResult, downResult + frames, out);
        else
            std::fill(out, out + frames, 0.0);
        return count;
    }

    // Runs a whole signal in blocks given by a size pattern, appending the chain's raw output stream.
    std::vector<double> Stream(const std::vector<double>& signal, const std::vector<int>& sizes)
    {
        std::vector<double> stream;
        for (size_t start = 0, i = 0; start < signal.size(); ++i) {
            // The size pattern repeats until the signal is used up, and the last block is cut to
            // what remains.
            const int n = std::min<int>(sizes[i % sizes.size()], static_cast<int>(signal.size() - start));
            std::copy(signal.begin() + start, signal.begin() + start + n, input.begin());
            double* upResult = nullptr;
            const int upCount = up.Process(input.data(), n, &upResult);
            std::copy(upResult, upResult + upCount, oversampled.begin());
            double* downResult = nullptr;
            const int count = down.Process(oversampled.data(), upCount, &downResult);
            stream.insert(stream.end(), downResult, downResult + count);
            start += n;
        }
        return stream;
    }

    // What the engine hands the host: blocks of one size, partial blocks silent.
    std::vector<double> Host(const std::vector<double>& signal, int blockSize)
    {
        std::vector<double> out(signal.size(), 0.0);
        // Only whole blocks are run. A shorter remainder at the end keeps the zeros it was created
        // with.
        for (size_t start = 0; start + blockSize <= signal.size(); start += blockSize)
            Block(signal.data() + start, out.data() + start, blockSize);
        return out;
    }

    Resampler up;
    Resampler down;
    std::vector<double> input;
    std::vector<double> oversampled;
};

// The latency the engine computes from the down chain of output channel 0.
int ChainLatency(const Resampler& down, int factor)
{
    int d = 0;
    // Walks from the output back to the input, each time turning a delay in a stage's output
    // samples into one in its input samples.
    for (int i = down.StageCount() - 1; i >= 0; --i) {
        const FftFilterStage& stage = down.Stage(i);
        // One output sample of a halving stage spans two input samples, so the delay behind it
        // counts double: 47 + 2 * 382 = 811 for 4x. A doubling stage counts its latency in output
        // samples, so there the sum is halved.
        if (stage.Kind() == FftFilterStageKind::Down2x)
            d = stage.Latency() + 2 * d;
        else
            d = (d + stage.Latency()) / 2;
    }
    // d is in oversampled samples of one chain. The up chain delays by about as much, so the round
    // trip is 2 * d / factor host samples: d at 2x, and d / 2 at 4x, where 811 becomes 405.
    return factor == 4 ? d / 2 : d;
}

// Amplitude of one frequency (cycles per sample) in a signal, by a 4-term Blackman-Harris weighted
// correlation: its side lobes stay below -92 dB, so a strong tone elsewhere does not leak in.
double ToneAmplitude(const double* x, int n, double cyclesPerSample)
{
    constexpr double a0 = 0.35875, a1 = 0.48829, a2 = 0.14128, a3 = 0.01168;
    double re = 0.0, im = 0.0, weightSum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = 2.0 * std::numbers::pi * i / (n - 1);
        const double w = a0 - a1 * std::cos(t) + a2 * std::cos(2 * t) - a3 * std::cos(3 * t);
        const double phase = 2.0 * std::numbers::pi * cyclesPerSample * i;
        // Correlating with both cosine and sine makes the result independent of the tone's phase.
        re += w * x[i] * std::cos(phase);
        im += w * x[i] * std::sin(phase);
        weightSum += w;
    }
    // A tone of amplitude A correlates to A / 2 times the sum of the weights, hence the factor 2.
    return 2.0 * std::hypot(re, im) / weightSum;
}

double Db(double ratio)
{
    // The ratio is one of amplitudes, so the factor is 20: half the amplitude is about -6 dB.
    return 20.0 * std::log10(ratio);
}

} // namespace

TEST(Resampler, ChainStructureForEachRatio)
{
    struct Case {
        double from, to;
        int stages;
        FftFilterStageKind kind;
        int latency0, latency1;
        bool workA, workB;
        int delay; // in source-rate samples
    };
    // In both directions the long narrow stage sits next to the host rate and the short wide one
    // at the higher rate, so the latencies 382 and 47 swap places between the 4x rows.
    const Case cases[] = {
        {kRate, 2 * kRate, 1, FftFilterStageKind::Up2x, 382, 0, true, false, 191},
        {kRate, 4 * kRate, 2, FftFilterStageKind::Up2x, 382, 47, true, true, 202},
        {2 * kRate, kRate, 1, FftFilterStageKind::Down2x, 382, 0, false, false, 382},
        {4 * kRate, kRate, 2, FftFilterStageKind::Down2x, 47, 382, false, false, 811},
    };
    for (const Case& c : cases) {
        Resampler chain(c.from, c.to, 512, 4.0, 63.5, 0, true);
        ASSERT_EQ(chain.StageCount(), c.stages);
        EXPECT_EQ(chain.Stage(0).Kind(), c.kind);
        EXPECT_EQ(chain.Stage(0).Latency(), c.latency0);
        if (c.stages == 2) {
            EXPECT_EQ(chain.Stage(1).Kind(), c.kind);
            EXPECT_EQ(chain.Stage(1).Latency(), c.latency1);
        }
        // Up chains need work buffers because their output outgrows the input. Down chains need
        // none, as they shrink the data in place.
        EXPECT_EQ(chain.WorkBufferA() != nullptr, c.workA);
        EXPECT_EQ(chain.WorkBufferB() != nullptr, c.workB);
        int d = 0;
        for (int i = chain.StageCount() - 1; i >= 0; --i) {
            const FftFilterStage& s = chain.Stage(i);
            // The division truncates at each step. For 4x up, 47 / 2 gives 23 and (23 + 382) / 2
            // gives 202.
            d = s.Kind() == FftFilterStageKind::Down2x ? s.Latency() + 2 * d : (d + s.Latency()) / 2;
        }
        EXPECT_EQ(d, c.delay) << c.from << " -> " << c.to;
    }
}

TEST(Resampler, EqualRatesGiveAnEmptyChainThatPassesTheInput)
{
    Resampler chain(kRate, kRate, 64, 4.0, 63.5, 0, true);
    EXPECT_EQ(chain.StageCount(), 0);
    std::vector<double> buffer = Noise(64, 1u);
    const std::vector<double> original = buffer;
    double* result = nullptr;
    EXPECT_EQ(chain.Process(buffer.data(), 64, &result), 64);
    // The answer is the caller's own buffer, not a copy.
    EXPECT_EQ(result, buffer.data());
    EXPECT_EQ(buffer, original);
}

TEST(Resampler, RoundTripCountsPerHostBlock)
{
    // After two blocks 512 frames have gone in, and the round trip holds back 382 at 2x or 405 at
    // 4x. That leaves 130 or 107 for the second block.
    for (const auto& [factor, second] : {std::pair{2, 130}, std::pair{4, 107}}) {
        RoundTrip trip(factor);
        const std::vector<double> signal = Noise(256 * 5, 2u);
        std::vector<double> out(256);
        EXPECT_EQ(trip.Block(signal.data(), out.data(), 256), 0);
        EXPECT_EQ(trip.Block(signal.data() + 256, out.data(), 256), second);
        for (int block = 2; block < 5; ++block)
            EXPECT_EQ(trip.Block(signal.data() + 256 * block, out.data(), 256), 256) << "factor " << factor;
        EXPECT_EQ(ChainLatency(trip.down, factor), factor == 2 ? 382 : 405);
    }
}

TEST(Resampler, ImpulseComesOutExactlyTheReportedLatencyLaterAtUnityGain)
{
    for (const int factor : {2, 4}) {
        // 500 is not a power of two, so host blocks and the stages' internal blocks drift against
        // each other.
        for (const int blockSize : {32, 64, 256, 500, 1024}) {
            RoundTrip trip(factor);
            const int latency = ChainLatency(trip.down, factor);
            const int impulseAt = 3000;
            // Rounds up to whole blocks with room for the latency and the tail after the impulse:
            // 4364 frames at 2x become 18 blocks of 256.
            std::vector<double> signal(blockSize * ((impulseAt + 2 * latency + 600) / blockSize + 1), 0.0);
            signal[impulseAt] = 1.0;
            const std::vector<double> out = trip.Host(signal, blockSize);
            // Searches by magnitude, so a negative peak would be found as well. The impulse at
            // 3000 is late enough for the silent start-up blocks to be over.
            const int peak = static_cast<int>(
                std::max_element(out.begin(), out.end(),
                                 [](double a, double b) { return std::fabs(a) < std::fabs(b); }) -
                out.begin());
            EXPECT_EQ(peak - impulseAt, latency) << "factor " << factor << ", block " << blockSize;
            // Linear phase around that very sample, and the whole response sums to 1 (unity DC gain).
            double sum = 0.0;
            for (double v : out)
                sum += v;
            EXPECT_NEAR(sum, 1.0, 1e-9) << "factor " << factor << ", block " << blockSize;
            for (int j = 1; j < 300; ++j)
                ASSERT_NEAR(out[peak + j], out[peak - j], 1e-12) << "factor " << factor << ", j " << j;
        }
    }
}

TEST(Resampler, OutputDoesNotDependOnTheBlockPartition)
{
    const std::vector<double> signal = Noise(6000, 3u);
    for (const int factor : {2, 4}) {
        RoundTrip even(factor), uneven(factor);
        const std::vector<double> a = even.Stream(signal, {256});
        // Sizes of 1 and 2 leave the stages with partly filled blocks, and 513 runs across several
        // short ones.
        const std::vector<double> b = uneven.Stream(signal, {1, 77, 300, 2, 513, 33});
        // The stream lacks exactly the round-trip latency. The sizes are asserted first because
        // the loop below indexes both vectors.
        ASSERT_EQ(a.size(), signal.size() - (factor == 2 ? 382 : 405));
        ASSERT_EQ(b.size(), a.size());
        // The comparison has no tolerance, so even a rounding difference caused by another
        // partition fails.
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i], b[i]) << "factor " << factor << ", sample " << i;
    }
}

TEST(Resampler, PassBandIsFlatUpToTwentyKilohertz)
{
    // Within 0.005 dB at 2x. At 4x the wide inner stages add their own ripple (a few thousandths of
    // a dB each) and start to roll off near 20 kHz: a few hundredths of a dB there.
    for (const auto& [factor, tolerance] : {std::pair{2, 0.005}, std::pair{4, 0.04}}) {
        for (const double hz : {50.0, 1000.0, 5000.0, 10000.0, 15000.0, 18000.0, 19000.0, 20000.0}) {
            RoundTrip trip(factor);
            const std::vector<double> stream = trip.Stream(Sine(6000, hz / kRate), {1024});
            const int start = 1000; // well past the start-up transient
            // The stream has at least 6000 - 405 = 5595 samples, enough for 4096 from position
            // 1000. The input has amplitude 1, so the measured amplitude is the gain itself.
            const double gain = ToneAmplitude(stream.data() + start, 4096, hz / kRate);
            EXPECT_NEAR(Db(gain), 0.0, tolerance) << "factor " << factor << ", " << hz << " Hz";
        }
    }
}

TEST(Resampler, ImagesOfTheUpChainAreSixtyThreeDecibelsDown)
{
    for (const int factor : {2, 4}) {
        for (const double hz : {19000.0, 20000.0}) {
            Resampler up(kRate, factor * kRate, kMaxBlock, 4.0, 63.5, 0, true);
            std::vector<double> buffer = Sine(6000, hz / kRate);
            double* result = nullptr;
            const int count = up.Process(buffer.data(), 6000, &result);
            // The level is measured over 8192 samples after skipping 1000, so the chain must
            // deliver at least that many. At 2x it gives 12000 - 382 = 11618.
            ASSERT_GE(count, 1000 + 8192);
            const double rate = factor * kRate;
            const double tone = ToneAmplitude(result + 1000, 8192, hz / rate);
            EXPECT_NEAR(Db(tone), 0.0, 0.04);
            // Every image of the tone below the oversampled Nyquist frequency.
            for (int k = 1; k < factor; ++k) {
                for (const double image : {k * kRate - hz, k * kRate + hz}) {
                    // For 20 kHz at 2x only 24.1 kHz is left to check. At 4x it is 24.1, 64.1 and
                    // 68.2 kHz, all below 88.2 kHz.
                    if (image >= rate / 2)
                        continue;
                    const double level = ToneAmplitude(result + 1000, 8192, image / rate);
                    // The image is judged relative to the tone, so the gain of the chain itself
                    // cancels out.
                    EXPECT_LT(Db(level / tone), -63.0) << "factor " << factor << ", image at " << image;
                }
            }
        }
    }
}

TEST(Resampler, AliasesOfTheDownChainAreSixtyThreeDecibelsDown)
{
    // A tone above the host Nyquist frequency that would fold onto 19 or 20 kHz.
    for (const int factor : {2, 4}) {
        for (const double folded : {19000.0, 20000.0}) {
            const double rate = factor * kRate;
            // Mirrors the frequency at the host rate: 44100 - 20000 = 24100 Hz, which decimation
            // would fold back onto 20 kHz.
            const double hz = kRate - folded;
            Resampler down(rate, kRate, kMaxBlock * factor, 4.0, 63.5, 0, true);
            const int n = 4096 * factor;
            std::vector<double> buffer = Sine(n, hz / rate);
            double* result = nullptr;
            const int count = down.Process(buffer.data(), n, &result);
            // At 2x, (8192 - 382) / 2 = 3905 samples come out. This check keeps the length count -
            // 1000 below well above zero.
            ASSERT_GT(count, 3000);
            const double alias = ToneAmplitude(result + 1000, count - 1000, folded / kRate);
            EXPECT_LT(Db(alias), -63.0) << "factor " << factor << ", tone at " << hz;
        }
    }
}

TEST(Resampler, RunningAllocatesNothing)
{
    RoundTrip two(2), four(4);
    const std::vector<double> signal = Noise(512, 4u);
    std::vector<double> out(512);
    // Created after the chains and vectors, so that only allocations made while running are
    // counted.
    ostrel::test::AllocationCounter counter;
    // Six blocks cover both the short start-up counts and the steady state.
    for (int block = 0; block < 6; ++block) {
        two.Block(signal.data(), out.data(), 512);
        four.Block(signal.data(), out.data(), 512);
    }
    EXPECT_EQ(counter.Count(), 0u);
}

TEST(Resampler, OversizedCallIsRefusedAndChangesNothing)
{
    Resampler up(kRate, 4 * kRate, 100, 4.0, 63.5, 0, true);
    Resampler down(4 * kRate, kRate, 100, 4.0, 63.5, 0, true);
    std::vector<double> buffer(1000, 0.5);
    // An offset of 7 serves as a marker: a refused call must leave this pointer alone, and neither
    // null nor the start of the buffer would pass.
    double* result = buffer.data() + 7;
    EXPECT_EQ(up.Process(buffer.data(), 101, &result), 0);
    EXPECT_EQ(down.Process(buffer.data(), 101, &result), 0);
    EXPECT_EQ(up.Process(buffer.data(), -5, &result), 0);
    EXPECT_EQ(result, buffer.data() + 7);
    // A down chain writes into its input, so unchanged values show that refusal comes before any
    // processing.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](double v) { return v == 0.5; }));

    // The largest allowed call is fine, and the chains are still in their start state.
    Resampler freshUp(kRate, 4 * kRate, 100, 4.0, 63.5, 0, true);
    std::vector<double> other(1000, 0.5);
    double* r1 = nullptr;
    double* r2 = nullptr;
    const int c1 = up.Process(buffer.data(), 100, &r1);
    const int c2 = freshUp.Process(other.data(), 100, &r2);
    EXPECT_EQ(c1, c2);
    for (int i = 0; i < c1; ++i)
        ASSERT_EQ(r1[i], r2[i]);
}

TEST(Resampler, ManyChainsShareTwoKernels)
{
    {
        // A 4x round trip uses both designs, so they are in the cache before the designs are
        // counted.
        RoundTrip warm(4);
    }
    const int designs = FilterKernelCache::Count();
    FilterKernel* narrow = FilterKernelCache::Acquire(0.5, 4.0, 63.5, 0);
    // Includes the use taken just above. That use keeps the pointer held by the test while the
    // chains come and go.
    const int narrowUses = narrow->useCount;
    {
        std::vector<std::unique_ptr<Resampler>> chains;
        for (int channel = 0; channel < 3; ++channel) {
            chains.push_back(std::make_unique<Resampler>(kRate, 4 * kRate, 512, 4.0, 63.5, 0, true));
            chains.push_back(std::make_unique<Resampler>(4 * kRate, kRate, 2048, 4.0, 63.5, 0, true));
            chains.push_back(std::make_unique<Resampler>(kRate, 2 * kRate, 512, 4.0, 63.5, 0, true));
        }
        // Each of the three chains per channel has one narrow stage, which makes 3 * 3 = 9 uses.
        EXPECT_EQ(narrow->useCount, narrowUses + 9);
        EXPECT_EQ(chains[0]->Stage(0).Kernel(), narrow);
        EXPECT_EQ(chains[1]->Stage(1).Kernel(), narrow);
        // The wide kernel is shared too, between the second stage going up and the first stage
        // going down.
        EXPECT_EQ(chains[0]->Stage(1).Kernel(), chains[1]->Stage(0).Kernel());
        EXPECT_EQ(FilterKernelCache::Count(), designs);
    }
    // Destroying the chains gives back all nine uses, leaving only those counted before.
    EXPECT_EQ(narrow->useCount, narrowUses);
    FilterKernelCache::Release(narrow);
}
