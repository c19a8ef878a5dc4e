// ostrel-strip-hashes: renders a fixed series of strip settings (random parameter sets, every module
// on and off, every factor, slope and saturation mode) through the engine and prints one hash of
// every output sample, gain-reduction reading and meter reading per setting. Two builds that print
// the same lines process every one of those settings identically, bit for bit.
//
// Usage: ostrel-strip-hashes [COUNT]   (XDG_DATA_HOME should point at a scratch folder)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/IParam.h"
#include "model/MeterDisplaySnapshot.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

constexpr int kBlockSize = 512;
constexpr int kFrames = 6000;
constexpr double kRates[] = {44100.0, 48000.0, 96000.0};

class Hash {
public:
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            mValue = (mValue ^ p[i]) * 1099511628211ull;
        }
    }
    void Double(double v) { Bytes(&v, sizeof v); }
    std::uint64_t Value() const { return mValue; }

private:
    std::uint64_t mValue = 14695981039346656037ull;
};

bool NameHas(const IParam* p, const char* word)
{
    return std::strstr(p->ParamName(), word) != nullptr;
}

void Set(Ostrel& plug, int index, double normalized)
{
    plug.GetParam(index)->SetFromNormalized(normalized);
    plug.ParamChanged(index);
}

// A random value for one parameter: solos and the bypass are rare so that most settings process,
// switches are on more often than off.
double RandomNormalized(const IParam* p, int index, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double draw = u(rng);
    if (index == kBypass_offon) {
        return draw < 0.04 ? 1.0 : 0.0;
    }
    if (NameHas(p, "olo") || NameHas(p, "Listen") || NameHas(p, "Monitor") || NameHas(p, "SCMon")) {
        return draw < 0.05 ? 1.0 : 0.0;
    }
    if (NameHas(p, "Off/On")) {
        return draw < 0.65 ? 1.0 : 0.0;
    }
    return u(rng);
}

struct Setting {
    int seed;
    double rate;
    int inputs;
    int outputs;
};

// Everything the engine produces for one setting, folded into one hash.
std::uint64_t Render(const Setting& s)
{
    auto plug = std::make_unique<Ostrel>();
    Ostrel& p = *plug;
    // The constructor seeds the shared generator from the clock; noise, fluctuation and tolerances
    // draw from it.
    std::srand(unsigned(s.seed));
    p.StoreSampleRate(s.rate);
    p.ResizeBlockBuffers(kBlockSize);
    p.ResetProcessing();
    p.MarkInputsConnected(0, s.inputs, true);
    p.MarkOutputsConnected(0, s.outputs, true);

    std::mt19937 rng(unsigned(s.seed) * 2654435761u + 1u);
    const int kind = s.seed % 8;
    if (s.seed >= 8) {
        for (int i = 0; i < kNumParams; ++i) {
            if (i != kGUI_scale) {
                Set(p, i, RandomNormalized(p.GetParam(i), i, rng));
            }
        }
        Set(p, kOS_mode, double(s.seed % 3) / 2.0);
        // Most settings route every module once, as the editor keeps it; the rest keep the random
        // positions a host may write.
        if (s.seed % 10 != 9) {
            int order[Ostrel::kNumRoutingSlots];
            for (int k = 0; k < Ostrel::kNumRoutingSlots; ++k) {
                order[k] = k;
            }
            std::shuffle(std::begin(order), std::end(order), rng);
            for (int k = 0; k < Ostrel::kNumRoutingSlots; ++k) {
                Set(p, kRoutingPos0 + k, p.GetParam(kRoutingPos0 + k)->ToNormalized(order[k]));
            }
        }
    } else {
        // Fixed settings: defaults; every module on with steep slopes in each saturation mode;
        // every module off.
        for (int i = 0; i < kNumParams; ++i) {
            const IParam* param = p.GetParam(i);
            if (kind == 0 || NameHas(param, "olo") || NameHas(param, "Monitor") || i == kBypass_offon) {
                continue;
            }
            if (NameHas(param, "Off/On")) {
                Set(p, i, kind == 7 ? 0.0 : 1.0);
            } else if (NameHas(param, "Slope")) {
                Set(p, i, 1.0);
            }
        }
        if (kind >= 1 && kind <= 4) {
            Set(p, kSat_mode, (kind - 1) / 3.0);
            Set(p, kSat_stages, 1.0);
        }
        Set(p, kOS_mode, double(s.seed % 3) / 2.0);
    }

    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> in[3], out[2];
    for (auto& v : in) {
        v.resize(kFrames);
    }
    for (auto& v : out) {
        v.assign(kFrames, 0.0);
    }
    const double level = std::pow(10.0, -(s.seed % 5) * 10.0 / 20.0);
    for (int n = 0; n < kFrames; ++n) {
        // Bursts and silences so that gates open and close and limiters work and recover.
        const double envelope = (n / 700) % 3 == 2 ? 0.001 : 1.0;
        const double tone = std::sin(2.0 * M_PI * (110.0 + 37.0 * s.seed) * n / s.rate);
        in[0][n] = level * envelope * (0.6 * tone + 0.4 * u(rng));
        in[1][n] = level * envelope * (0.5 * tone + 0.5 * u(rng));
        in[2][n] = 0.8 * u(rng) * ((n / 300) % 2 == 0 ? 1.0 : 0.01);
    }

    Hash hash;
    std::uniform_int_distribution<int> blocks(1, kBlockSize);
    std::uniform_int_distribution<int> anyParam(0, kNumParams - 1);
    int at = 0;
    int changes = 0;
    while (at < kFrames) {
        const int frames = std::min(kFrames - at, s.seed % 4 == 0 ? kBlockSize : blocks(rng));
        double* inputs[3] = {in[0].data() + at, in[1].data() + at, in[2].data() + at};
        double* outputs[2] = {out[0].data() + at, out[1].data() + at};
        p.ProcessBlock(inputs, outputs, frames);
        hash.Double(p.GainReductionDb());
        // The readings the editor would show at the end of this block.
        MeterDisplaySnapshot snap;
        p.ComputeMeterSnapshot(snap);
        for (const auto& side : snap.sides) {
            hash.Double(side.needle);
            hash.Double(side.heldNeedle);
            hash.Double(side.lamp);
            hash.Bytes(side.heldText, sizeof side.heldText);
            hash.Bytes(side.peakText, sizeof side.peakText);
        }
        for (const int module : {kModComp1, kModComp2, kModGate1, kModGate2, kModDeesser1, kModDeesser2,
                                 kModLimit1, kModLimit2}) {
            hash.Double(snap.bars[module]);
        }
        hash.Double(snap.clipLed);
        at += frames;
        // Automation in the middle of the render of the random settings.
        if (s.seed >= 8 && at > kFrames / 2 && changes < 3) {
            ++changes;
            const int index = anyParam(rng);
            if (index != kGUI_scale && index != kBypass_offon) {
                Set(p, index, RandomNormalized(p.GetParam(index), index, rng));
            }
        }
    }
    double energy = 0.0;
    for (const auto& v : out) {
        hash.Bytes(v.data(), v.size() * sizeof(double));
        for (double x : v) {
            energy += x * x;
        }
    }
    if (std::getenv("OSTREL_HASHES_VERBOSE") != nullptr) {
        std::fprintf(stderr, "%d: rate %g, %d-%d, rms %g\n", s.seed, s.rate, s.inputs, s.outputs,
                     std::sqrt(energy / (2.0 * kFrames)));
    }
    return hash.Value();
}

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 400;
    for (int seed = 0; seed < count; ++seed) {
        Setting s{seed, kRates[seed % 3 == 2 && seed % 5 == 0 ? 2 : seed % 2], 2, 2};
        if (seed >= 8 && seed % 10 == 3) {
            s.inputs = s.outputs = 1;
        } else if (seed >= 8 && seed % 10 == 7) {
            s.inputs = 3;
        }
        std::printf("%d %016llx\n", seed, static_cast<unsigned long long>(Render(s)));
        std::fflush(stdout);
    }
    return 0;
}
