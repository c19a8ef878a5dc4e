// A strip whose history went to NaN, as a module that blew up leaves it, sounds again once the engine
// has forgotten its history: at every oversampling factor, with each module on, without allocating.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/ModuleId.h"
#include "model/ParameterTable.h"
#include "tests/engine/StripEngineFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Signal = EngineFixture::Signal;
constexpr int kBlock = 256;

bool AllFinite(const Signal& s)
{
    for (double v : s) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

double Energy(const Signal& s)
{
    double sum = 0.0;
    for (double v : s) {
        sum += v * v;
    }
    return sum;
}

} // namespace

TEST(StripEngineNonFinite, PoisonedHistoryIsForgottenAndTheStripSoundsAgain)
{
    for (int factor : {1, 2, 4}) {
        for (int module = kModGate1; module < kNumModuleIds; ++module) {
            EngineFixture e(factor);
            e.Set(ParameterTable::ParamOf(module, ParameterTable::Rule::ModuleOn), 1);
            Signal o0, o1;
            for (unsigned block = 0; block < 3; ++block) {
                const Signal noise = EngineFixture::Noise(kBlock, block + 1, 0.25);
                e.Run(noise, noise, noise, kBlock, &o0, &o1);
            }
            const Signal poison(kBlock, std::numeric_limits<double>::quiet_NaN());
            e.Run(poison, poison, poison, kBlock, &o0, &o1);
            // What the host boundary does with a block that is not finite.
            e.engine->ClearProcessingHistory();
            std::vector<Signal> blocks;
            for (unsigned block = 4; block < 12; ++block) {
                blocks.push_back(EngineFixture::Noise(kBlock, block + 1, 0.25));
            }
            o0.assign(kBlock, 0.0);
            o1.assign(kBlock, 0.0);
            double* outputs[2] = {o0.data(), o1.data()};
            ostrel::test::AllocationCounter counter;
            double energy = 0.0;
            for (Signal& noise : blocks) {
                double* inputs[3] = {noise.data(), noise.data(), noise.data()};
                e.engine->Process(inputs, outputs, kBlock, e.connectedInputs, e.connectedOutputs);
                ASSERT_TRUE(AllFinite(o0) && AllFinite(o1)) << "module " << module << " at " << factor << "x";
                energy += Energy(o0) + Energy(o1);
            }
            EXPECT_EQ(counter.Count(), 0u) << "module " << module << " at " << factor << "x";
            EXPECT_GT(energy, 1.0) << "module " << module << " at " << factor << "x: the strip sounds again";
        }
    }
}
