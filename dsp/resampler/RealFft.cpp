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
    for (int j = 0; j < n / 4; ++j) {
        workspace.table[2 * j] = std::cos(step * j);
        workspace.table[2 * j + 1] = std::sin(step * j);
    }
    workspace.bitReversal[1] = workspace.log2Size - 1;
    workspace.bitReversal[0] = n;
}

// cos and sin of 2 pi j / n for 0 <= j <= n/4; the table holds the pairs below a quarter turn.
struct Twiddles {
    const double* pairs;
    int quarter;
    double Cos(int j) const { return j < quarter ? pairs[2 * j] : 0.0; }
    double Sin(int j) const { return j < quarter ? pairs[2 * j + 1] : 1.0; }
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
    const double sign = inverse ? 1.0 : -1.0;
    const double* pairs = tw.pairs;
    const int realSize = 2 * count;
    for (int len = 2; len <= count; len <<= 1) {
        const int half = len / 2;
        const int stride = realSize / len;
        // Twiddle angles below a quarter turn come straight from the table; the rest are a quarter
        // turn on: cos(q + t) = -sin(t), sin(q + t) = cos(t).
        const int firstQuarter = (half + 1) / 2;
        for (int s = 0; s < count; s += len) {
            double* u = a + 2 * s;
            double* v = a + 2 * (s + half);
            for (int k = 0; k < firstQuarter; ++k) {
                const double* w = pairs + 2 * (k * stride);
                const double wr = w[0], wi = sign * w[1];
                const double xr = v[2 * k] * wr - v[2 * k + 1] * wi;
                const double xi = v[2 * k] * wi + v[2 * k + 1] * wr;
                v[2 * k] = u[2 * k] - xr;
                v[2 * k + 1] = u[2 * k + 1] - xi;
                u[2 * k] += xr;
                u[2 * k + 1] += xi;
            }
            for (int k = firstQuarter; k < half; ++k) {
                const double* w = pairs + 2 * (k * stride - tw.quarter);
                const double wr = -w[1], wi = sign * w[0];
                const double xr = v[2 * k] * wr - v[2 * k + 1] * wi;
                const double xi = v[2 * k] * wi + v[2 * k + 1] * wr;
                v[2 * k] = u[2 * k] - xr;
                v[2 * k + 1] = u[2 * k + 1] - xi;
                u[2 * k] += xr;
                u[2 * k + 1] += xi;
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
