// One output channel of the plug-in base: its connection, its slot in the output pointer array, the
// host's float buffer for the current block and its block buffer.
#pragma once

#include "core/TypedBuf.h"

struct HostOutputChannel {
    bool mConnected = false;
    double** mSlot = nullptr;
    float* mHostBuffer = nullptr;
    TypedBuf<double> mBuffer;
};
