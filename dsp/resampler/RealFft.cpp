// Real FFT: a complex radix-2 FFT of n/2 points on the interleaved even/odd samples, plus the
// split step that turns it into the spectrum of the n real values (and back).
#include "dsp/resampler/RealFft.h"

#include <cassert>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

void BuildTables(FftWorkspace& workspace)
{
    const int n = workspace.size;
    const double step = 2.0 * std::numbers::pi / n;
    for (int j = 0; j < n / 2; ++j)
        workspace.table[j] = std::cos(step * j);
    workspace.bitReversal[1] = workspace.log2Size - 1;
    workspace.bitReversal[0] = n;
}

// Reads cos and sin of 2 pi j / n, 0 <= j < n/2, from the one cosine table:
// sin(2 pi j / n) = cos(2 pi |n/4 - j| / n).
struct Twiddles {
    const double* cosines;
    int quarter;
    double Cos(int j) const { return cosines[j]; }
    double Sin(int j) const { return cosines[j < quarter ? quarter - j : j - quarter]; }
};

// In-place complex FFT of count points, interleaved (re, im); exp(-i..) forward, exp(+i..) inverse,
// both unnormalised. The table is that of 2 * count real points.
void ComplexFft(double* a, int count, const Twiddles& tw, bool inverse)
{
    for (int i = 0, j = 0; i < count; ++i) {
        if (i < j) {
            std::swap(a[2 * i], a[2 * j]);
            std::swap(a[2 * i + 1], a[2 * j + 1]);
        }
        int bit = count >> 1;
        while (j & bit) {
            j ^= bit;
            bit >>= 1;
        }
        j |= bit;
    }
    const int realSize = 2 * count;
    for (int len = 2; len <= count; len <<= 1) {
        const int half = len / 2;
        const int stride = realSize / len;
        for (int k = 0; k < half; ++k) {
            const double wr = tw.Cos(k * stride);
            const double wi = inverse ? tw.Sin(k * stride) : -tw.Sin(k * stride);
            for (int s = k; s < count; s += len) {
                double* u = a + 2 * s;
                double* v = a + 2 * (s + half);
                const double xr = v[0] * wr - v[1] * wi;
                const double xi = v[0] * wi + v[1] * wr;
                v[0] = u[0] - xr;
                v[1] = u[1] - xi;
                u[0] += xr;
                u[1] += xi;
            }
        }
    }
}

// The half spectrum Z of the even/odd pairs becomes the packed real spectrum.
void SplitForward(double* a, int count, const Twiddles& tw)
{
    const double z0r = a[0];
    const double z0i = a[1];
    a[0] = z0r + z0i;
    a[1] = z0r - z0i;
    for (int k = 1; k <= count / 2; ++k) {
        const int kk = count - k;
        const double ar = a[2 * k], ai = a[2 * k + 1];
        const double br = a[2 * kk], bi = a[2 * kk + 1];
        const double fer = 0.5 * (ar + br), fei = 0.5 * (ai - bi);
        const double for_ = 0.5 * (ai + bi), foi = -0.5 * (ar - br);
        const double c = tw.Cos(k), s = tw.Sin(k);
        // P = exp(-i 2 pi k / n) * Fo
        const double pr = c * for_ + s * foi;
        const double pi = c * foi - s * for_;
        a[2 * k] = fer + pr;
        a[2 * k + 1] = -(fei + pi);
        a[2 * kk] = fer - pr;
        a[2 * kk + 1] = fei - pi;
    }
}

// The exact inverse of SplitForward, up to the factor that the complex inverse brings.
void SplitInverse(double* a, int count, const Twiddles& tw)
{
    const double x0 = a[0];
    const double xn = a[1];
    a[0] = 0.5 * (x0 + xn);
    a[1] = 0.5 * (x0 - xn);
    for (int k = 1; k <= count / 2; ++k) {
        const int kk = count - k;
        const double rk = a[2 * k], ik = a[2 * k + 1];
        const double rkk = a[2 * kk], ikk = a[2 * kk + 1];
        const double fer = 0.5 * (rk + rkk), fei = 0.5 * (ikk - ik);
        const double dr = 0.5 * (rk - rkk), di = -0.5 * (ik + ikk);
        const double c = tw.Cos(k), s = tw.Sin(k);
        // Fo = D * exp(+i 2 pi k / n)
        const double for_ = dr * c - di * s;
        const double foi = dr * s + di * c;
        a[2 * k] = fer - foi;
        a[2 * k + 1] = fei + for_;
        a[2 * kk] = fer + foi;
        a[2 * kk + 1] = -fei + for_;
    }
}

} // namespace

void RealFft(int n, int direction, double* data, FftWorkspace& workspace)
{
    assert(n >= 4 && (n & (n - 1)) == 0 && n == workspace.size);
    if (workspace.bitReversal[0] == 0)
        BuildTables(workspace);
    const Twiddles tw{workspace.table.data(), n / 4};
    const int count = n / 2;
    if (direction >= 0) {
        ComplexFft(data, count, tw, false);
        SplitForward(data, count, tw);
    } else {
        SplitInverse(data, count, tw);
        ComplexFft(data, count, tw, true);
    }
}
