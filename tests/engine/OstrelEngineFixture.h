// A plug-in with every module off and unity gains, and a runner that processes whole signals.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/IParam.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

class EngineFixture {
public:
    using Signal = std::vector<double>;

    // The parameters' defaults switch every module off, with unity gains and the routing in module
    // order; the factor (1, 2, 4) goes through the parameter path.
    explicit EngineFixture(int factor = 1) : plug(std::make_unique<Ostrel>())
    {
        Ostrel& p = *plug;
        p.GetParam(kOS_mode)->SetValue(factor == 4 ? 2 : factor == 2 ? 1 : 0);
        p.ParamChanged(kOS_mode);
        p.ReinitDSP();
        Connect(2, 2);
    }

    // A parameter's plain value through the parameter path, as a host sets it.
    void Set(int index, double plain)
    {
        plug->GetParam(index)->SetValue(plain);
        plug->ParamChanged(index);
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
