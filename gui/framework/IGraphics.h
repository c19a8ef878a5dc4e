// The GUI object of one plug-in instance: owns the controls, carries values between parameters and
// controls, keeps the mouse state the parameter-change handler reads, and runs the background thread
// for the plug-in's whole life.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/PtrList.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IMouseMod.h"

class PluginBase;
class StrBuf;

class IGraphics {
public:
    // Period of the background thread's calls to PluginBase::BackgroundTick.
    static constexpr int kIdleThreadPeriodMs = 10;
    // Frame rate used when the constructor is given none.
    static constexpr int kDefaultFPS = 25;

    // Starts the background thread.
    IGraphics(PluginBase* plug, int width, int height, int fps);
    // Stops and joins the background thread, then deletes the controls last first.
    virtual ~IGraphics();
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // The window-sized back buffer and the scratch bitmap.
    void CreateDrawSurfaces();

    // Takes ownership; answers the control's index, which never changes.
    int AddControl(IControl* control);
    // Deletes every control (last first), remakes the surfaces and tells the plug-in.
    virtual void ClearControls();
    IControl* GetControl(int index) const { return mControls.Get(index); }
    int NControls() const { return mControls.GetSize(); }

    // A value the plug-in side already holds (plain values converted with the parameter): bound
    // controls and auxiliary bindings take it; nothing goes back to the plug-in. A plain value for
    // an index outside the parameter list is ignored.
    void UpdateParamControls(int paramIdx, double value, bool normalized);
    // A value set as if the user had set it: bound controls pass it on to SetParameterFromGUI.
    void SetParamAsUser(int paramIdx, double value, bool normalized);
    void HideParamControls(int paramIdx, bool hide);
    void GreyOutParamControls(int paramIdx, bool grey);
    void MarkAllControlsDirty(bool push);

    // Ends the mouse capture and forgets the last position.
    void ResetMouseState();
    // The parameter of the control under (x, y) (the captured one first), -1 for the background or
    // none; remembered until TakeAutomationClickParam.
    int FindParamForAutomationClick(int x, int y);
    // Answers the remembered automation-click parameter and forgets it.
    int TakeAutomationClickParam();

    // Background thread: BackgroundTick every kIdleThreadPeriodMs until stopped. Stop is idempotent
    // and returns once the thread has ended.
    bool StartIdleThread();
    void StopIdleThread();
    bool IdleThreadRunning() const { return mIdleRunning.load(); }

    // The folder that holds the plug-in bundle, followed by "/"; left unchanged where the platform
    // layer cannot find the bundle (the base finds none).
    virtual void GetPluginFolder(StrBuf* /*folder*/) {}

    PluginBase* GetPlug() const { return mPlug; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int FPS() const { return mFPS; }

    // Mouse-over calls reach the controls only while mouse-over handling is on; tooltips show only
    // while they are on. Both start off; the editor build and the plug-in's tooltip setting switch
    // them from other threads than the one that reads them.
    void SetMouseOverHandling(bool on) { mHandleMouseOver.store(on); }
    bool MouseOverHandling() const { return mHandleMouseOver.load(); }
    void SetTooltips(bool on) { mShowTooltips.store(on); }
    bool TooltipsOn() const { return mShowTooltips.load(); }

    // Read by the parameter-change handler on any thread to tell user gestures from other changes.
    std::atomic<bool> mMouseIsDown{false};
    std::atomic<IMouseMod> mLastMouseMod{IMouseMod()};

protected:
    // Topmost control that is visible, not greyed and hit at (x, y); -1 when none.
    int FindHitControl(int x, int y) const;
    void DeleteAllControls();
    // A plain value becomes the parameter's normalized position; false for an index outside the list.
    bool ToControlValue(int paramIdx, double value, bool normalized, double* out) const;

    PluginBase* mPlug;
    int mWidth;
    int mHeight;
    int mFPS;
    PtrList<IControl> mControls;
    int mMouseCapture = -1;
    int mMouseOver = -1;
    int mMouseX = 0;
    int mMouseY = 0;
    int mAutomationClickParam = -1;

private:
    void IdleThreadMain();

    std::thread mIdleThread;
    std::atomic<bool> mIdleRunning{false};
    std::atomic<bool> mHandleMouseOver{false};
    std::atomic<bool> mShowTooltips{false};
    std::mutex mWakeLock;
    std::condition_variable mWake;
    bool mStopSignalled = false;
};
