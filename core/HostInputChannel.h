// One input channel of the plug-in base: its connection, its slot in the input pointer array and
// its block buffer.
#pragma once

#include "core/TypedBuf.h"

struct HostInputChannel {
    bool mConnected = false;
    // The channel's entry in the input pointer array handed to the processing.
    double** mSlot = nullptr;
    TypedBuf<double> mBuffer;
};
