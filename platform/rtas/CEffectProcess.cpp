// Effect process: the host's environment and the control value paths between host and plug-in.
#include "platform/rtas/CEffectProcess.h"

namespace {
// Each thread has its own slot, so preparing an instance on one thread cannot disturb one being
// constructed on another. SetNextEnvironment must therefore run on the thread that constructs the
// process.
thread_local CEffectProcess::Environment tNextEnvironment;
} // namespace

void CEffectProcess::SetNextEnvironment(const Environment& environment)
{
    tNextEnvironment = environment;
}

CEffectProcess::CEffectProcess() : mEnvironment(tNextEnvironment)
{
    // The slot is emptied once copied, so a later process constructed without a new
    // SetNextEnvironment gets the defaults and not this instance's callbacks.
    tNextEnvironment = Environment();
    SetHostCallbacks(mEnvironment.callbacks);
}

CEffectProcess::~CEffectProcess() = default;

int CEffectProcess::MaxBlockSize() const
{
    return mEnvironment.maxBlock > 0 ? mEnvironment.maxBlock : kDefaultMaxBlock;
}

int CEffectProcess::StoreControlValue(int index, std::int32_t value)
{
    CPluginControl* control = GetControl(index);
    if (!control) {
        return kStatusBadArgument;
    }
    // StoreValue passes the number through the control's Limit, so the value held can differ from
    // the argument while the answer is still kStatusOK.
    control->StoreValue(value);
    return kStatusOK;
}

int CEffectProcess::SetControlValue(int index, std::int32_t value)
{
    if (StoreControlValue(index, value) != kStatusOK) {
        return kStatusBadArgument;
    }
    const OstrelHostCallbacks& host = HostCallbacks();
    if (host.controlValueSent) {
        // The value is read back from the control, so the host hears what Limit kept and not what
        // the caller asked for.
        host.controlValueSent(host.context, index, GetControl(index)->Value());
    }
    ApplyHostControlChange(index);
    return kStatusOK;
}

int CEffectProcess::HostSetControlValue(int index, std::int32_t value)
{
    if (StoreControlValue(index, value) != kStatusOK) {
        return kStatusBadArgument;
    }
    // controlValueSent is left out here: the change came from the host and is not echoed to it.
    ApplyHostControlChange(index);
    return kStatusOK;
}

int CEffectProcess::ReadControlValue(int index, std::int32_t* value) const
{
    const CPluginControl* control = GetControl(index);
    *value = control ? control->Value() : 0;
    // An index without a control also answers kStatusOK, so the status cannot tell a real 0 from a
    // missing control.
    return kStatusOK;
}

int CEffectProcess::ReadControlDefault(int index, std::int32_t* value) const
{
    const CPluginControl* control = GetControl(index);
    *value = control ? control->DefaultValue() : 0;
    return kStatusOK;
}

// The index must already be valid, since the control is used without a null check; TouchControl
// and ReleaseControl test it first. The flag changes before the callback, so a host that asks
// IsControlTouched from inside it sees the new state.
void CEffectProcess::NotifyTouched(int index, bool touched)
{
    GetControl(index)->SetTouched(touched);
    const OstrelHostCallbacks& host = HostCallbacks();
    if (host.controlTouched) {
        host.controlTouched(host.context, index, touched ? 1 : 0);
    }
}

int CEffectProcess::TouchControl(int index)
{
    if (!IsValidControlIndex(index)) {
        return kStatusBadArgument;
    }
    NotifyTouched(index, true);
    return kStatusOK;
}

int CEffectProcess::ReleaseControl(int index)
{
    if (!IsValidControlIndex(index)) {
        return kStatusBadArgument;
    }
    NotifyTouched(index, false);
    return kStatusOK;
}

bool CEffectProcess::IsControlTouched(int index) const
{
    const CPluginControl* control = GetControl(index);
    return control && control->IsTouched();
}

bool CEffectProcess::IsBypassed() const
{
    // A process without a bypass control gets null here and counts as not bypassed.
    const CPluginControl* bypass = GetControl(MasterBypassIndex());
    return bypass && bypass->Value() > 0;
}

void CEffectProcess::HostChangesSideChain(bool connected)
{
    // The flag is set by the base bodies of these notices, so an override must call them or
    // SetSideChainFlag for IsSideChainConnected to follow.
    if (connected) {
        SideChainConnected();
    } else {
        SideChainDisconnected();
    }
}

int CEffectProcess::StateChunkCount(int* count)
{
    *count = 0;
    return kStatusOK;
}

int CEffectProcess::StateChunkId(int, FourCC*)
{
    return kStatusBadChunk;
}

int CEffectProcess::StateChunkSize(FourCC, int*)
{
    return kStatusBadChunk;
}

int CEffectProcess::WriteStateChunk(FourCC, HostStateChunk*)
{
    return kStatusBadChunk;
}

int CEffectProcess::ReadStateChunk(FourCC, HostStateChunk*)
{
    return kStatusBadChunk;
}

int CEffectProcess::CompareStateChunk(HostStateChunk*, bool* equal)
{
    *equal = false;
    return kStatusBadChunk;
}

int CEffectProcess::PresetCount(int* count)
{
    *count = 0;
    return kStatusOK;
}

int CEffectProcess::PresetName(int, std::string*)
{
    return kStatusBadArgument;
}

int CEffectProcess::SelectPreset(int)
{
    return kStatusBadArgument;
}

int CEffectProcess::LoadPresetFile(const char*, std::string*)
{
    return kStatusFailed;
}

void CEffectProcess::AttachViewPort(void* port)
{
    mPort = port;
    if (!mHostView) {
        return;
    }
    // Only the host view's direct children are marked; the host view's own flag stays as it is.
    for (const auto& child : mHostView->Children()) {
        if (port) {
            child->SetFlag(CView::kFlagShown);
        } else {
            child->ClearFlag(CView::kFlagShown);
        }
    }
}

int CEffectProcess::LibraryCreateView()
{
    CView* view = CreateHostView();
    if (!view) {
        return kStatusFailed;
    }
    // The older view is deleted only after the new one exists, so a failed creation leaves it in
    // place.
    mHostView.reset(view);
    return kStatusOK;
}

void CEffectProcess::LibraryDrawView(const HostRect& area)
{
    if (mHostView) {
        mHostView->Draw(area);
    }
}

int CEffectProcess::QueryEditorRect(HostRect* rect)
{
    *rect = HostRect();
    return kStatusOK;
}

int CEffectProcess::ReportAutomationClickControl(int, int, int* index)
{
    *index = 0;
    return kStatusOK;
}
