// Coefficient designs of the biquad section: cookbook shelves, bilinear first-order filters and
// the matched second-order designs that follow the analogue magnitude up to Nyquist.
#include "dsp/BiquadSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double SqrtClamped(double v)
{
    return std::sqrt(std::max(0.0, v));
}

void DesignShelf(BiquadSection& k, bool high, double w0, double alpha, double gainDb)
{
    const double A = std::pow(10.0, gainDb / 40.0);
    const double c = std::cos(w0);
    const double r = 2.0 * std::sqrt(A) * alpha;
    // The low shelf is the high shelf with the sign of every cosine term turned round.
    const double sc = high ? c : -c;
    k.rawB0 = A * ((A + 1.0) + (A - 1.0) * sc + r);
    k.rawB1 = (high ? -2.0 : 2.0) * A * ((A - 1.0) + (A + 1.0) * sc);
    k.rawB2 = A * ((A + 1.0) + (A - 1.0) * sc - r);
    k.rawA0 = (A + 1.0) - (A - 1.0) * sc + r;
    k.rawA1 = (high ? 2.0 : -2.0) * ((A - 1.0) - (A + 1.0) * sc);
    k.rawA2 = (A + 1.0) - (A - 1.0) * sc - r;
}

// Matched designs: poles of the analogue prototype mapped by z = exp(s T),
// numerator chosen so that the magnitude matches the prototype at 0 Hz, the centre and Nyquist.
void DesignMatched(BiquadSection& r, BiquadType type, double w0, double gainDb, double q)
{
    const double G = std::pow(10.0, gainDb / 20.0);
    const double qp = type == BiquadType::MatchedPeak ? q * SqrtClamped(G) : q;
    const bool overdamped = type == BiquadType::MatchedPeak ? 4.0 * G * q * q <= 1.0 : 2.0 * qp <= 1.0;
    const double x = w0 / (2.0 * qp);
    const double e = std::exp(-x);
    const double d = 1.0 / (4.0 * qp * qp);
    const double k = overdamped ? SqrtClamped(d - 1.0) : SqrtClamped(1.0 - d);
    const double c = overdamped ? std::cosh(k * w0) : std::cos(k * w0);

    r.rawA0 = 1.0;
    r.rawA1 = -2.0 * e * c;
    r.rawA2 = e * e;

    const double A0 = (1.0 + r.rawA1 + r.rawA2) * (1.0 + r.rawA1 + r.rawA2);
    const double A1 = (1.0 - r.rawA1 + r.rawA2) * (1.0 - r.rawA1 + r.rawA2);
    const double A2 = -4.0 * r.rawA2;
    const double sinHalf = std::sin(w0 / 2.0);
    const double phi1 = sinHalf * sinHalf;
    const double phi0 = 1.0 - phi1;
    const double phi2 = 4.0 * phi0 * phi1;
    const double S = A0 * phi0 + A1 * phi1 + A2 * phi2;
    const double P = 1.0 + r.rawA1 + r.rawA2;

    switch (type) {
    case BiquadType::MatchedPeak: {
        const double R1 = S * G * G;
        const double R2 = (-A0 + A1 + 4.0 * (phi0 - phi1) * A2) * G * G;
        const double B0 = A0;
        const double B2 = (R1 - R2 * phi1 - B0) / (4.0 * phi1 * phi1);
        const double B1 = R2 + B0 + 4.0 * (phi1 - phi0) * B2;
        r.rawB1 = 0.5 * (P - SqrtClamped(B1));
        const double W = P - r.rawB1;
        r.rawB0 = 0.5 * (W + SqrtClamped(W * W + B2));
        r.rawB2 = -B2 / (4.0 * r.rawB0);
        break;
    }
    case BiquadType::MatchedHighPass:
        r.rawB0 = q * SqrtClamped(S) / (4.0 * phi1);
        r.rawB1 = -2.0 * r.rawB0;
        r.rawB2 = r.rawB0;
        break;
    case BiquadType::MatchedLowPass: {
        const double B1 = (S * q * q - A0 * phi0) / phi1;
        r.rawB0 = 0.5 * (P + SqrtClamped(B1));
        r.rawB1 = P - r.rawB0;
        r.rawB2 = 0.0;
        break;
    }
    case BiquadType::MatchedBandPass: {
        // The textbook form, B2 = (S - R2 phi1) / (4 phi1^2) and B1 = R2 + 4 (phi1 - phi0) B2, takes
        // differences of nearly equal numbers: at low normalised frequency and high Q the centre
        // gain drifts by tens of dB. Algebraically B2 = (P / (2 phi1))^2 - 4 e^2 and
        // B1 = A1 - (P phi0 / phi1)^2; both are factored here, and each small factor is built from
        // 1 - e, 1 - c and c - cos(w0) evaluated without subtracting nearly equal numbers.
        const double oneMinusE = -std::expm1(-x);
        const double halfKw = std::sin(k * w0 / 2.0);
        const double halfKwH = std::sinh(k * w0 / 2.0);
        const double oneMinusC = overdamped ? -2.0 * halfKwH * halfKwH : 2.0 * halfKw * halfKw;
        // c - cos(w0); in the underdamped case 1 - k = d / (1 + k) avoids the cancellation.
        const double cMinusCosW =
            overdamped ? 2.0 * halfKwH * halfKwH + 2.0 * phi1
                       : 2.0 * std::sin((1.0 + k) * w0 / 2.0) * std::sin(d / (1.0 + k) * w0 / 2.0);
        const double pExact = oneMinusE * oneMinusE + 2.0 * e * oneMinusC;
        const double u = pExact / (2.0 * phi1);
        const double B2 = (oneMinusE * oneMinusE - 2.0 * e * cMinusCosW) / (2.0 * phi1) * (u + 2.0 * e);
        const double X = 2.0 * e * cMinusCosW - oneMinusE * oneMinusE * std::cos(w0);
        const double B1 = X / phi1 * ((1.0 - r.rawA1 + r.rawA2) + pExact * phi0 / phi1);
        r.rawB1 = -0.5 * SqrtClamped(B1);
        r.rawB0 = 0.5 * (SqrtClamped(r.rawB1 * r.rawB1 + B2) - r.rawB1);
        r.rawB2 = -r.rawB0 - r.rawB1;
        break;
    }
    default:
        break;
    }
}

} // namespace

void BiquadSection::Design(BiquadType designType, double frequency, double gainDb, double q,
                           double sampleRate)
{
    const double w0 = 2.0 * kPi * frequency / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    type = designType;
    rawA0 = rawA1 = rawA2 = rawB0 = rawB1 = rawB2 = 0.0;

    switch (designType) {
    case BiquadType::HighShelf:
    case BiquadType::LowShelf:
        DesignShelf(*this, designType == BiquadType::HighShelf, w0, alpha, gainDb);
        break;
    case BiquadType::FirstOrderHighPass: {
        const double K = 1.0 / std::tan(kPi * frequency / sampleRate);
        rawB0 = K / (K + 1.0);
        rawB1 = -K / (K + 1.0);
        rawA0 = 1.0;
        rawA1 = (1.0 - K) / (K + 1.0);
        break;
    }
    case BiquadType::FirstOrderLowPass2x: {
        const double K = 1.0 / std::tan(kPi * frequency / (2.0 * sampleRate));
        rawB0 = 1.0 / (K + 1.0);
        rawB1 = rawB0;
        rawA0 = 1.0;
        rawA1 = (1.0 - K) / (K + 1.0);
        break;
    }
    case BiquadType::MatchedPeak:
    case BiquadType::MatchedHighPass:
    case BiquadType::MatchedLowPass:
    case BiquadType::MatchedBandPass:
        DesignMatched(*this, designType, w0, gainDb, q);
        break;
    default:
        break;
    }

    a0 = 1.0;
    a1 = a2 = b0 = b1 = b2 = 0.0;
    if (rawA0 != 0.0) {
        a1 = rawA1 / rawA0;
        a2 = rawA2 / rawA0;
        b0 = rawB0 / rawA0;
        b1 = rawB1 / rawA0;
        b2 = rawB2 / rawA0;
    }
}
