// The host library's process: the host controls of one instance and its link to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtas/CPluginControl.h"
#include "platform/rtas/HostCallbacks.h"

class CProcess {
public:
    CProcess();
    virtual ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // The library owns the control from now on; answers its index (counted from 1 in order of adding).
    int AddControl(std::unique_ptr<CPluginControl> control);
    int ControlCount() const { return int(mControls.size()); }
    bool IsValidControlIndex(int index) const { return index >= 1 && index <= ControlCount(); }
    // The control at an index, null for an index that is not valid.
    CPluginControl* GetControl(int index) const;

    void SetMasterBypassIndex(int index) { mMasterBypassIndex = index; }
    int MasterBypassIndex() const { return mMasterBypassIndex; }

    // The identifier that names this process in messages to the host (unique per process).
    std::int32_t MessageId() const { return mMessageId; }
    // Hands a message to the host; kStatusBadArgument for a missing or empty message. Without a
    // host that listens the message is dropped and the call still succeeds.
    int SendMessageToHost(const void* bytes, int length);

    void SetHostCallbacks(const OstrelHostCallbacks& callbacks) { mCallbacks = callbacks; }
    const OstrelHostCallbacks& HostCallbacks() const { return mCallbacks; }

    // The counter the host reads to learn that the plug-in's state changed.
    void BumpStateChangeCounter() { mStateChangeCounter.fetch_add(1, std::memory_order_relaxed); }
    std::uint32_t StateChangeCounter() const { return mStateChangeCounter.load(std::memory_order_relaxed); }

    // Makes the bundle's resource file current; answers the file current before.
    static int UseResourceFile();
    static void RestoreResourceFile(int previous);
    static int CurrentResourceFile();

    // The library's idle work for this process: the host's pending messages (there are none to
    // wait for: every message is delivered when it is sent).
    virtual void IdleTick() {}

private:
    std::vector<std::unique_ptr<CPluginControl>> mControls;
    int mMasterBypassIndex = 0;
    std::int32_t mMessageId;
    OstrelHostCallbacks mCallbacks{};
    std::atomic<std::uint32_t> mStateChangeCounter{0};
};
