// The settings every switchable module of the strip shares, and its side-chain filter.
#pragma once

#include <cstdint>

#include "dsp/SideChainFilter.h"

// Field names follow the words of the parameter identifiers (kComp0_SCLCSlope and so on); the
// parameter-change handler keeps them equal to their parameters.
class StripModule {
public:
    // Filters one side-chain sample of each channel in place: the low cut (when on), then the
    // high cut (when on). Allocates nothing.
    void ProcessSideChainFilter(double* first, double* second)
    {
        if (SCLCoffon != 0) {
            *first = sideChain.lowCutFirst.ProcessSample(*first);
            *second = sideChain.lowCutSecond.ProcessSample(*second);
        }
        if (SCHCoffon != 0) {
            *first = sideChain.highCutFirst.ProcessSample(*first);
            *second = sideChain.highCutSecond.ProcessSample(*second);
        }
    }

    int32_t offon = 0;
    bool active = false; // rewritten by the module chain every sample
    bool ran = false;    // whether the module ran in the previous chunk (the limiters keep it)
    int32_t Solo = 0;
    int32_t ProcMode = 0;
    int32_t SCMode = 0;
    int32_t SCMonitor = 0;
    int32_t SCLCoffon = 0;
    int32_t SCLCSlope = 0;
    double SCLCf = 0.0;
    int32_t SCHCoffon = 0;
    int32_t SCHCSlope = 0;
    double SCHCf = 0.0;
    int32_t SCLCHCLink = 0;
    int32_t ModLink = 0;
    SideChainFilter sideChain;
};
