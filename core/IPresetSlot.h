// One preset: its name and one state record holding a value for every parameter.
#pragma once

#include "core/IStateChunk.h"

struct IPresetSlot {
    static constexpr int kMaxNameLength = 255;

    // A new slot: not initialized, not appended, empty chunk, named "empty <number>".
    explicit IPresetSlot(int number = 0);

    // Stores name cut to its first 255 characters; a null name stores an empty one.
    void SetName(const char* name);

    bool mInitialized = false;
    char mName[kMaxNameLength + 1] = {};
    IStateChunk mChunk;
    bool mAppendedAtRunTime = false;
};
