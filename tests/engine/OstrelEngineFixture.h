// A plug-in with every module off and unity gains, and a runner that processes whole signals.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

class EngineFixture {
public:
    using Signal = std::vector<double>;

    explicit EngineFixture(int factor = 1) : plug(std::make_unique<Ostrel>())
    {
        Ostrel& p = *plug;
        for (int module = kModGate1; module < kNumModuleIds; ++module) {
            StripModule& m = OstrelProbe::Modules(p).Strip(module);
            m.offon = 0;
            m.Solo = 0;
            m.ProcMode = 0;
            m.SCMode = 0;
            m.SCMonitor = 0;
            m.SCLCoffon = 0;
            m.SCHCoffon = 0;
        }
        OstrelProbe::Settings(p).bypass = 0;
        OstrelProbe::Settings(p).loudnessMatchMode = 0;
        OstrelProbe::Dsp(p).inGainL = OstrelProbe::Dsp(p).inGainR = OstrelProbe::Dsp(p).outGainL =
            OstrelProbe::Dsp(p).outGainR = 1.0;
        OstrelProbe::Settings(p).phase0Invert = OstrelProbe::Settings(p).phase1Invert = 0;
        OstrelProbe::Settings(p).clipOn = 0;
        OstrelProbe::Settings(p).monitorMode0 = OstrelProbe::Settings(p).monitorMode1 = 0;
        for (int i = 0; i < Ostrel::kNumRoutingSlots; ++i) {
            OstrelProbe::Dsp(p).processingOrder[i] = i;
        }
        OstrelProbe::Oversampling(p).factor = factor;
        p.ReinitDSP();
        Connect(2, 2);
    }

    void Connect(int inputs, int outputs)
    {
        plug->MarkInputsConnected(0, 3, false);
        plug->MarkOutputsConnected(0, 2, false);
        plug->MarkInputsConnected(0, inputs, true);
        plug->MarkOutputsConnected(0, outputs, true);
    }

    // Runs the three inputs (missing ones silent) through ProcessBlock in blocks of blockSize and
    // answers both outputs.
    void Run(const Signal& in0, const Signal& in1, const Signal& in2, int blockSize, Signal* out0,
             Signal* out1)
    {
        const size_t n = in0.size();
        Signal ins[3] = {in0, in1.empty() ? Signal(n, 0.0) : in1, in2.empty() ? Signal(n, 0.0) : in2};
        out0->assign(n, 0.0);
        out1->assign(n, 0.0);
        for (size_t at = 0; at < n; at += size_t(blockSize)) {
            const int frames = int(std::min(n - at, size_t(blockSize)));
            double* inputs[3] = {ins[0].data() + at, ins[1].data() + at, ins[2].data() + at};
            double* outputs[2] = {out0->data() + at, out1->data() + at};
            plug->ProcessBlock(inputs, outputs, frames);
        }
    }

    // Uniform noise in [-amplitude, amplitude] from the process-wide generator, reseeded with seed.
    static Signal Noise(size_t n, unsigned seed, double amplitude)
    {
        std::srand(seed);
        Signal s(n);
        for (double& v : s) {
            v = amplitude * (std::rand() / 2147483647.0 * 2.0 - 1.0);
        }
        return s;
    }

    std::unique_ptr<Ostrel> plug;
};
