// The two-lane series of biquad sections.
#include "dsp/BiquadPairCascade.h"

#include <algorithm>

bool BiquadPairCascade::Append(BiquadSection* const* left, BiquadSection* const* right, int count)
{
    if (count < 0 || count > kMaxSections - mCount) {
        return false;
    }
    for (int k = 0; k < count; ++k) {
        if ((left[k]->type == BiquadType::FirstOrderLowPass2x) !=
            (right[k]->type == BiquadType::FirstOrderLowPass2x)) {
            return false;
        }
    }
    for (int k = 0; k < count; ++k) {
        mLeft[mCount] = left[k];
        mRight[mCount] = right[k];
        ++mCount;
    }
    return true;
}

namespace {

using Pair = double __attribute__((vector_size(16)));

// Two sections per pass over the samples: their histories stay in registers and the processor
// overlaps their recursions across samples (more sections per pass ran no faster).
constexpr int kPairGroup = 2;
constexpr int kBlock = 64;

struct Section {
    Pair b0, b1, b2, a1, a2;
    Pair x1, x2, y1, y2;
};

// BiquadSection::Step, lane by lane in the same order.
inline Pair Step(Section& s, Pair x, Pair guard)
{
    Pair y = s.b0 * x + s.b1 * s.x1;
    y = y + s.b2 * s.x2;
    y = y - s.a1 * s.y1;
    y = y - s.a2 * s.y2;
    y = y + guard;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

Section Load(const BiquadSection& l, const BiquadSection& r)
{
    return {Pair{l.b0, r.b0}, Pair{l.b1, r.b1}, Pair{l.b2, r.b2}, Pair{l.a1, r.a1}, Pair{l.a2, r.a2},
            Pair{l.x1, r.x1}, Pair{l.x2, r.x2}, Pair{l.y1, r.y1}, Pair{l.y2, r.y2}};
}

void Store(const Section& s, BiquadSection& l, BiquadSection& r)
{
    l.x1 = s.x1[0];
    l.x2 = s.x2[0];
    l.y1 = s.y1[0];
    l.y2 = s.y2[0];
    r.x1 = s.x1[1];
    r.x2 = s.x2[1];
    r.y1 = s.y1[1];
    r.y2 = s.y2[1];
}

// Count sections over the samples, each sample through all of them in turn, as Tick
// does; a section that steps twice (Twice, count 1) steps twice on the same guarded input.
template <int Count, bool Twice>
void RunGroup(BiquadSection* const* left, BiquadSection* const* right, Pair* samples, int frames)
{
    const Pair guard = {BiquadSection::kDenormalGuard, BiquadSection::kDenormalGuard};
    Section s[Count];
    for (int g = 0; g < Count; ++g) {
        s[g] = Load(*left[g], *right[g]);
    }
    for (int n = 0; n < frames; ++n) {
        Pair v = samples[n];
#pragma GCC unroll 8
        for (int g = 0; g < Count; ++g) {
            const Pair x = v + guard;
            v = Step(s[g], x, guard);
            if constexpr (Twice) {
                v = Step(s[g], x, guard);
            }
        }
        samples[n] = v;
    }
    for (int g = 0; g < Count; ++g) {
        Store(s[g], *left[g], *right[g]);
    }
}

} // namespace

void BiquadPairCascade::Run(double* left, double* right, int frames)
{
    if (mCount == 0) {
        return;
    }
    Pair samples[kBlock];
    for (int at = 0; at < frames; at += kBlock) {
        const int n = std::min(kBlock, frames - at);
        for (int i = 0; i < n; ++i) {
            samples[i] = Pair{left[at + i], right[at + i]};
        }
        // Runs of sections that step once go in groups; a section that steps twice goes alone.
        for (int k = 0; k < mCount;) {
            if (mLeft[k]->type == BiquadType::FirstOrderLowPass2x) {
                RunGroup<1, true>(mLeft + k, mRight + k, samples, n);
                ++k;
                continue;
            }
            if (k + 1 < mCount && mLeft[k + 1]->type != BiquadType::FirstOrderLowPass2x) {
                RunGroup<kPairGroup, false>(mLeft + k, mRight + k, samples, n);
                k += kPairGroup;
            } else {
                RunGroup<1, false>(mLeft + k, mRight + k, samples, n);
                ++k;
            }
        }
        for (int i = 0; i < n; ++i) {
            left[at + i] = samples[i][0];
            right[at + i] = samples[i][1];
        }
    }
}
