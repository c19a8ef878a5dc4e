// A strip engine on its own with every parameter at its default (every module off, unity gains, the
// routing in module order), parameters set through its copies and its own set-up, and a runner that
// processes whole signals through its block call.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "engine/StripEngine.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

class EngineFixture {
public:
    using Signal = std::vector<double>;
    // The host format a plug-in starts with: its rate, its block size and the channels it declares.
    static constexpr double kSampleRate = 44100.0;
    static constexpr int kBlockSize = 1024;
    static constexpr int kDeclaredInputs = 3;
    static constexpr int kDeclaredOutputs = 2;

    // The oversampling factor is 1, 2 or 4.
    explicit EngineFixture(int factor = 1) : engine(std::make_unique<StripEngine>())
    {
        engine->TakeHostFormat(kSampleRate, kBlockSize);
        engine->DeclareChannels(kDeclaredInputs, kDeclaredOutputs);
        engine->LoadCopyDefaults();
        std::iota(std::begin(order), std::end(order), 0);
        engine->SetProcessingOrder(order);
        engine->UpdateVolumeGains();
        engine->SetOversamplingFactor(factor);
        engine->ReinitDSP();
    }

    // A parameter's plain value into its engine copy, then the engine's own set-up for what it changed
    // and the latency recomputed, the bypass rings and the matcher delayed by the limiter part.
    void Set(int index, double plain)
    {
        const ParameterTable::Row& row = *ParameterTable::Find(index);
        using enum ParameterTable::Rule;
        switch (row.rule) {
        case MeterMode:
            engine->SetMeterMode(int(plain));
            break;
        case Tolerances:
            engine->SetEqTolerances(int(plain));
            break;
        case ClipCeiling:
            engine->SetClipCeiling(plain);
            break;
        default:
            if (engine->CopyOf(index).Store(plain)) {
                SetUp(row);
            }
            break;
        }
        engine->RecomputeLatency();
        engine->ApplyLimiterDelays();
    }

    // A new oversampling factor in mid-stream: new chains, the DSP set up for the new rate; the same
    // factor changes nothing.
    void SetFactor(int factor)
    {
        if (factor == engine->OversamplingFactor()) {
            return;
        }
        engine->SetOversamplingFactor(factor);
        engine->ReinitDSP();
        engine->ResetMeters();
    }

    // Routing position position runs module (ModuleId) from the next block on; other positions keep theirs.
    void Place(int position, int module)
    {
        order[position] = module;
        engine->SetProcessingOrder(order);
    }

    void Connect(int inputs, int outputs)
    {
        connectedInputs = inputs;
        connectedOutputs = outputs;
    }

    // Runs the three inputs (missing ones silent) through the engine's block call in blocks of blockSize
    // and answers both outputs.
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
            engine->Process(inputs, outputs, frames, connectedInputs, connectedOutputs);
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

    std::unique_ptr<StripEngine> engine;
    int order[StripEngine::kNumRoutingSlots] = {};
    int connectedInputs = 2;
    int connectedOutputs = 2;

private:
    // What a changed copy of the row's parameter sets up; switches, placements, solos and the settings
    // read per sample need nothing.
    void SetUp(const ParameterTable::Row& row)
    {
        using Part = ParameterTable::Part;
        using enum ParameterTable::Rule;
        const ModuleId module = row.module >= 0 ? ModuleId(row.module) : kModInputMeter;
        const int n = InstanceOf(module);
        switch (row.rule) {
        case Volume:
            engine->UpdateVolumeGains();
            return;
        case Loudness:
            engine->SetupLoudnessMatcher();
            return;
        case SideChain:
            engine->SetupSideChainFilters(module);
            return;
        case EqSetup:
            if (row.part == Part::HighPass) {
                engine->SetupEQHighPass(n);
            } else if (row.part == Part::LowPass) {
                engine->SetupEQLowPass(n);
            } else {
                engine->SetupEQBand(n, int(row.part), row.index);
            }
            return;
        case PairSetting:
        case Saturation:
            SetUpModule(module, n);
            return;
        default:
            return;
        }
    }

    void SetUpModule(ModuleId module, int n)
    {
        switch (FirstOfPair(module)) {
        case kModComp1:
            engine->SetupCompressor(n);
            break;
        case kModGate1:
            engine->SetupGate(n);
            break;
        case kModDeesser1:
            engine->SetupDeEsser(n);
            break;
        case kModLimit1:
            engine->SetupLimiter(n);
            break;
        default:
            engine->SetupSaturationSettings();
            break;
        }
    }
};
