// Hands meter snapshots from the render thread to the GUI thread without a lock: three slots, the
// writer and the reader each own one and swap theirs with the shared middle one.
#pragma once

#include <atomic>

#include "model/MeterDisplaySnapshot.h"

class MeterSnapshotExchange {
public:
    // Render thread: the slot to fill before Publish. Never read by the GUI while it is filled.
    MeterDisplaySnapshot& WriteSlot() { return mSlots[mWrite]; }
    // Render thread: makes the filled slot the newest one. Wait-free.
    void Publish() { mWrite = mMiddle.exchange(mWrite | kFresh, std::memory_order_acq_rel) & kIndexMask; }
    // GUI thread: the newest snapshot published since the last call, or null when there is none.
    // The answer stays valid and unchanged until the next call.
    const MeterDisplaySnapshot* TakeNewest()
    {
        if ((mMiddle.load(std::memory_order_acquire) & kFresh) == 0) {
            return nullptr;
        }
        mRead = mMiddle.exchange(mRead, std::memory_order_acq_rel) & kIndexMask;
        return &mSlots[mRead];
    }

private:
    static constexpr int kFresh = 4;
    static constexpr int kIndexMask = 3;

    MeterDisplaySnapshot mSlots[3];
    int mWrite = 0;
    int mRead = 2;
    std::atomic<int> mMiddle{1};
};
