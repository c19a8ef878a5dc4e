// The factory presets as data: their names and the values each gives the parameters it names.
#pragma once

#include <span>

class FactoryPresetTable {
public:
    static constexpr int kNumPresets = 17;

    // One parameter and its value in every factory preset, in preset order. Enumerated and integer
    // parameters hold whole numbers.
    struct Row {
        int index;
        double values[kNumPresets];
    };

    static std::span<const char* const> Names();
    // The rows in the order the presets name their parameters.
    static std::span<const Row> Rows();
};
