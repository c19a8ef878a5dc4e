// The factory presets as data: their names and the values each gives the parameters it names.
#pragma once

#include <span>
#include <vector>

#include "core/PresetParamValue.h"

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
    // The (parameter, value) pairs of preset number preset (0-based, in Names() order), in row order:
    // integers for enumerated and integer parameters, doubles for double ones. An out-of-range
    // preset number gives no pairs.
    static std::vector<PresetParamValue> Pairs(int preset);
};
