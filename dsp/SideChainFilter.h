// Side-chain low cut and high cut of one dynamics module, for its two side-chain channels.
#pragma once

#include "dsp/SlopeFilter.h"

struct SideChainFilter {
    SlopeFilter lowCutFirst; // high-pass designs
    SlopeFilter lowCutSecond;
    SlopeFilter highCutFirst; // low-pass designs
    SlopeFilter highCutSecond;
};
