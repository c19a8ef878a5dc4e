// The filter bands of one equaliser: slope filters for high- and low-pass, five bands per channel
// and the bands' solo copies, which let the user hear the region a band works on.
#pragma once

#include "dsp/FilterBand.h"
#include "dsp/SlopeFilter.h"

struct EqualiserFilters {
    // The five bands in parameter order.
    enum Band { kHF, kHMF, kMF, kLMF, kLF, kNumBands };
    enum Channel { kLeft, kRight, kNumChannels };
    // The order in which the bands are set up: high and low shelf first, then the bells from the top
    // down. Component tolerances draw in this order, so it decides which random value each band gets.
    static constexpr Band kSetupOrder[kNumBands] = {kHF, kLF, kHMF, kMF, kLMF};

    SlopeFilter highPass[kNumChannels];
    SlopeFilter lowPass[kNumChannels];
    FilterBand band[kNumBands][kNumChannels];
    FilterBand solo[kNumBands][kNumChannels];
};
