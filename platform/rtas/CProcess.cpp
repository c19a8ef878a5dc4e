// Host controls, messages and the resource file of one library process.
#include "platform/rtas/CProcess.h"

#include "platform/rtas/LibraryError.h"

namespace {
// Holds the controls of one process and passes its messages to the host's callback. Control
// indexes count from 1, so GetControl subtracts 1 to reach the vector. The next message id and the
// current resource file are atomics shared by the processes. UseResourceFile returns the id that
// RestoreResourceFile later needs.
std::atomic<std::int32_t> gNextMessageId{1};
// Resource file ids: 0 the host's own, 1 the bundle's.
constexpr int kHostResourceFile = 0;
constexpr int kBundleResourceFile = 1;
std::atomic<int> gCurrentResourceFile{kHostResourceFile};
} // namespace

CProcess::CProcess() : mMessageId(gNextMessageId.fetch_add(1)) {}

CProcess::~CProcess() = default;

int CProcess::AddControl(std::unique_ptr<CPluginControl> control)
{
    // Null is refused here, so a null from GetControl means an invalid index.
    if (!control) {
        throw LibraryError(kStatusBadArgument, "no control to add");
    }
    mControls.push_back(std::move(control));
    // The new count is also the index of the control just added.
    return ControlCount();
}

CPluginControl* CProcess::GetControl(int index) const
{
    return IsValidControlIndex(index) ? mControls[index - 1].get() : nullptr;
}

int CProcess::SendMessageToHost(const void* bytes, int length)
{
    if (!bytes || length <= 0) {
        return kStatusBadArgument;
    }
    if (mCallbacks.message) {
        mCallbacks.message(mCallbacks.context, bytes, length);
    }
    return kStatusOK;
}

int CProcess::UseResourceFile()
{
    // Reading the old id and setting the new one is a single atomic step, so no other thread's
    // change is lost between them.
    return gCurrentResourceFile.exchange(kBundleResourceFile);
}

void CProcess::RestoreResourceFile(int previous)
{
    gCurrentResourceFile.store(previous);
}

int CProcess::CurrentResourceFile()
{
    return gCurrentResourceFile.load();
}
