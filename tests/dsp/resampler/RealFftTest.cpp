// The real FFT against a direct evaluation of its defining sums, and its round-trip factor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/resampler/FftWorkspace.h"
#include "dsp/resampler/FftWorkspacePool.h"
#include "dsp/resampler/RealFft.h"
#include "dsp/resampler/ResamplerTestSignals.h"

using resamplertest::Noise;

namespace {

// Compares the fast transform with slow sums written straight from its definition, then checks the
// scale of a round trip, the convolution property and the reuse of pooled workspaces. The same
// packed layout runs through all the transform tests: two real values first, then pairs of cosine
// and sine sums. RealFft works in place on the caller's data and needs a workspace of matching
// size, which Log2 turns into an exponent. Neither direction normalises, so expected values carry
// the factor n / 2 after a round trip.
int Log2(int n)
{
    int k = 0;
    // Finds the smallest k with 2^k >= n, which is the exact logarithm for powers of two: 512
    // gives 9.
    while ((1 << k) < n)
        ++k;
    return k;
}

// The packed layout written out as sums: [R0, R(n/2), R1, I1, R2, I2, ...], I[k] = sum x sin(+).
std::vector<double> NaivePacked(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    std::vector<double> out(n, 0.0);
    for (int j = 0; j < n; ++j) {
        out[0] += x[j];
        // At bin n / 2 the cosine alternates between 1 and -1. The sine sums of this bin and of
        // bin 0 are zero, which is why the two real values can share the first pair.
        out[1] += (j % 2 == 0) ? x[j] : -x[j];
    }
    for (int k = 1; k < n / 2; ++k) {
        long double re = 0.0, im = 0.0;
        for (int j = 0; j < n; ++j) {
            // Reduce the angle exactly in integers before the trigonometry.
            const long double angle =
                2.0L * std::numbers::pi_v<long double> * ((static_cast<long>(j) * k) % n) / n;
            re += x[j] * std::cos(angle);
            im += x[j] * std::sin(angle);
        }
        out[2 * k] = static_cast<double>(re);
        out[2 * k + 1] = static_cast<double>(im);
    }
    return out;
}

} // namespace

class RealFftAgainstSums : public ::testing::TestWithParam<int> {};

TEST_P(RealFftAgainstSums, ForwardMatchesTheDefiningSums)
{
    const int n = GetParam();
    std::vector<double> data = Noise(n, 1234u + n);
    const std::vector<double> expected = NaivePacked(data);
    FftWorkspace workspace(Log2(n));
    RealFft(n, +1, data.data(), workspace);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(data[i], expected[i], 1e-11 * n) << "element " << i;
}

TEST_P(RealFftAgainstSums, InverseMatchesTheSynthesisSum)
{
    // Inverse of a packed spectrum S: (S0 + S1 (-1)^j) / 2 + sum_k (R_k cos + I_k sin).
    const int n = GetParam();
    // Any n real numbers form a valid packed spectrum, so noise can be used directly without a
    // forward transform.
    std::vector<double> spectrum = Noise(n, 99u + n);
    std::vector<double> expected(n);
    for (int j = 0; j < n; ++j) {
        // A normalised inverse would be (S0 + S1 (-1)^j + 2 * sum_k) / n. The sum built here is n
        // / 2 times that.
        long double sum = 0.5L * (spectrum[0] + ((j % 2 == 0) ? spectrum[1] : -spectrum[1]));
        for (int k = 1; k < n / 2; ++k) {
            const long double angle =
                2.0L * std::numbers::pi_v<long double> * ((static_cast<long>(j) * k) % n) / n;
            sum += spectrum[2 * k] * std::cos(angle) + spectrum[2 * k + 1] * std::sin(angle);
        }
        expected[j] = static_cast<double>(sum);
    }
    FftWorkspace workspace(Log2(n));
    RealFft(n, -1, spectrum.data(), workspace);
    for (int j = 0; j < n; ++j)
        EXPECT_NEAR(spectrum[j], expected[j], 1e-11 * n) << "sample " << j;
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealFftAgainstSums, ::testing::Values(64, 512));

TEST(RealFft, ForwardThenInverseGivesHalfTheSizeTimesTheInput)
{
    for (int n = 4; n <= 4096; n *= 2) {
        const std::vector<double> x = Noise(n, 7u + n);
        std::vector<double> data = x;
        FftWorkspace workspace(Log2(n));
        RealFft(n, +1, data.data(), workspace);
        RealFft(n, -1, data.data(), workspace);
        // For n = 4 the factor is 2, for n = 4096 it is 2048; the tolerance grows with n as well.
        for (int j = 0; j < n; ++j)
            ASSERT_NEAR(data[j], x[j] * (n / 2), 1e-12 * n) << "n = " << n << ", sample " << j;
        // After a transform the workspace holds the reciprocal of the round-trip factor, ready for
        // undoing it.
        EXPECT_DOUBLE_EQ(workspace.scale, 2.0 / n);
    }
}

TEST(RealFft, ProductOfSpectraIsCircularConvolution)
{
    const int n = 64;
    const std::vector<double> a = Noise(n, 11u);
    const std::vector<double> b = Noise(n, 12u);
    std::vector<double> fa = a, fb = b;
    FftWorkspace workspace(Log2(n));
    RealFft(n, +1, fa.data(), workspace);
    RealFft(n, +1, fb.data(), workspace);
    // The first pair is two separate real bins, 0 and n / 2, so each is multiplied on its own. A
    // complex product would mix them.
    fa[0] *= fb[0];
    fa[1] *= fb[1];
    for (int i = 2; i < n; i += 2) {
        // Both parts are computed before either is stored, because im still needs the old fa[i].
        const double re = fa[i] * fb[i] - fa[i + 1] * fb[i + 1];
        const double im = fa[i] * fb[i + 1] + fa[i + 1] * fb[i];
        fa[i] = re;
        fa[i + 1] = im;
    }
    RealFft(n, -1, fa.data(), workspace);
    for (int j = 0; j < n; ++j) {
        double conv = 0.0;
        // Adding n keeps the index from going negative: j = 0 and i = 1 give 63.
        for (int i = 0; i < n; ++i)
            conv += a[i] * b[(j - i + n) % n];
        EXPECT_NEAR(fa[j], conv * (n / 2), 1e-10) << "sample " << j;
    }
}

TEST(FftWorkspacePool, ReleasedWorkspaceIsHandedOutAgainWithItsTables)
{
    FftWorkspace* first = FftWorkspacePool::Acquire(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size, 128);
    // For 128 points there are 2 + 8 entries, 8 being the square root of 128 / 2, and the table
    // has 128 / 2 values.
    EXPECT_EQ(first->bitReversal.size(), 2u + 8u);
    EXPECT_EQ(first->table.size(), 64u);
    std::vector<double> data = Noise(128, 5u);
    RealFft(128, +1, data.data(), *first);
    // Element 0 is nonzero once a transform has run. Finding it nonzero again after the release
    // shows that the tables were not cleared.
    EXPECT_NE(first->bitReversal[0], 0);

    FftWorkspace* second = FftWorkspacePool::Acquire(7);
    EXPECT_NE(second, first);
    // second goes back before first, which leaves first on top for the next Acquire.
    FftWorkspacePool::Release(second);
    FftWorkspacePool::Release(first);
    // Last in, first out.
    FftWorkspace* again = FftWorkspacePool::Acquire(7);
    EXPECT_EQ(again, first);
    EXPECT_NE(again->bitReversal[0], 0);
    FftWorkspacePool::Release(again);
}
