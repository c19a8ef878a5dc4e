// GUI object core: control list, parameter-to-control value paths, automation clicks and the
// background thread.
#include "gui/framework/IGraphics.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>
#include <sched.h>

#include "core/PluginBase.h"

namespace {
// Scheduling priority asked for the background thread, clamped to the policy's range.
constexpr int kIdleThreadPriority = 32;
} // namespace

IGraphics::IGraphics(PluginBase* plug, int width, int height, int fps)
    : mPlug(plug), mWidth(width), mHeight(height), mFPS(fps < 1 ? kDefaultFPS : fps)
{
    StartIdleThread();
}

IGraphics::~IGraphics()
{
    StopIdleThread();
    DeleteAllControls();
}

void IGraphics::CreateDrawSurfaces()
{
    // Nothing to make until the drawing layer exists; the call marks where the back buffer is sized.
}

int IGraphics::AddControl(IControl* control)
{
    return mControls.Add(control);
}

void IGraphics::DeleteAllControls()
{
    mControls.DeleteAll();
}

void IGraphics::ClearControls()
{
    ResetMouseState();
    DeleteAllControls();
    CreateDrawSurfaces();
    if (mPlug)
        mPlug->EditorControlsCleared();
}

bool IGraphics::ToControlValue(int paramIdx, double value, bool normalized, double* out) const
{
    if (normalized) {
        *out = value;
        return true;
    }
    const IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param)
        return false;
    *out = param->ToNormalized(value);
    return true;
}

void IGraphics::UpdateParamControls(int paramIdx, double value, bool normalized)
{
    if (!ToControlValue(paramIdx, value, normalized, &value))
        return;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIdx() == paramIdx)
            control->ApplyParamValue(value);
        const int aux = control->FindAuxParam(paramIdx);
        if (aux >= 0)
            control->ApplyAuxParamValue(aux, value);
    }
}

void IGraphics::SetParamAsUser(int paramIdx, double value, bool normalized)
{
    if (!ToControlValue(paramIdx, value, normalized, &value))
        return;
    for (int i = 0; i < mControls.GetSize(); ++i) {
        IControl* control = mControls.Get(i);
        if (control->ParamIdx() == paramIdx)
            control->ApplyUserValue(value);
    }
}

void IGraphics::HideParamControls(int paramIdx, bool hide)
{
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx)
            mControls.Get(i)->Hide(hide);
}

void IGraphics::GreyOutParamControls(int paramIdx, bool grey)
{
    for (int i = 0; i < mControls.GetSize(); ++i)
        if (mControls.Get(i)->ParamIdx() == paramIdx)
            mControls.Get(i)->GreyOut(grey);
}

void IGraphics::MarkAllControlsDirty(bool push)
{
    for (int i = 0; i < mControls.GetSize(); ++i)
        mControls.Get(i)->MarkDirty(push);
}

void IGraphics::ResetMouseState()
{
    mMouseCapture = -1;
    mMouseX = -1;
    mMouseY = -1;
}

int IGraphics::FindHitControl(int x, int y) const
{
    for (int i = mControls.GetSize() - 1; i >= 0; --i) {
        const IControl* control = mControls.Get(i);
        if (!control->IsHidden() && !control->IsGreyed() && control->HitTest(x, y))
            return i;
    }
    return -1;
}

int IGraphics::FindParamForAutomationClick(int x, int y)
{
    const int target = mMouseCapture >= 0 ? mMouseCapture : FindHitControl(x, y);
    mAutomationClickParam = target > 0 ? mControls.Get(target)->ParamIdx() : -1;
    return mAutomationClickParam;
}

int IGraphics::TakeAutomationClickParam()
{
    const int param = mAutomationClickParam;
    mAutomationClickParam = -1;
    return param;
}

bool IGraphics::StartIdleThread()
{
    if (!mIdleRunning.load()) {
        {
            std::lock_guard<std::mutex> lock(mWakeLock);
            mStopSignalled = false;
        }
        mIdleRunning = true;
        mIdleThread = std::thread(&IGraphics::IdleThreadMain, this);
        int policy = 0;
        sched_param param{};
        if (pthread_getschedparam(mIdleThread.native_handle(), &policy, &param) == 0) {
            param.sched_priority = std::clamp(kIdleThreadPriority, sched_get_priority_min(policy),
                                              sched_get_priority_max(policy));
            pthread_setschedparam(mIdleThread.native_handle(), policy, &param);
        }
    }
    return mIdleRunning.load();
}

void IGraphics::StopIdleThread()
{
    if (mIdleRunning.exchange(false)) {
        std::lock_guard<std::mutex> lock(mWakeLock);
        mStopSignalled = true;
    }
    mWake.notify_all();
    if (!mIdleThread.joinable())
        return;
    if (mIdleThread.get_id() == std::this_thread::get_id())
        mIdleThread.detach(); // stopped from its own tick: it ends when the tick returns
    else
        mIdleThread.join();
}

void IGraphics::IdleThreadMain()
{
    std::unique_lock<std::mutex> lock(mWakeLock);
    while (mIdleRunning.load()) {
        // A stop wakes the thread at once instead of after the rest of the period.
        if (mWake.wait_for(lock, std::chrono::milliseconds(kIdleThreadPeriodMs),
                           [this] { return mStopSignalled; }))
            break;
        lock.unlock();
        if (mPlug)
            mPlug->BackgroundTick();
        lock.lock();
    }
}
