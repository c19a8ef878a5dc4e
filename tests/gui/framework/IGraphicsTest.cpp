// GUI object core: value paths to controls, automation clicks, control ownership, background thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gui/framework/IGraphics.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

class Plug : public RecordingPlugin {
public:
    Plug() : RecordingPlugin(3)
    {
        GetParam(0)->DefineDouble("Gain", 0.0, 0.0, 10.0, 0.1);
        GetParam(1)->DefineEnum("Mode", 0, 3);
        GetParam(2)->DefineInt("Count", 0, 0, 4);
    }
    // The most derived destructor stops the background thread before its members go away.
    ~Plug() override { StopGraphicsThread(); }
    void EditorControlsCleared() override { mEvents.push_back("cleared"); }
    void BackgroundTick() override
    {
        // Touches derived members: a tick after the derived destructor began would be a fault.
        mTicks.fetch_add(1);
        mTickLog.push_back(1);
        if (mTickLog.size() > 100)
            mTickLog.clear();
    }
    std::atomic<int> mTicks{0};
    std::vector<int> mTickLog;
};

struct Fixture {
    Fixture()
    {
        gui = new IGraphics(&plug, 200, 100, 60);
        plug.ConnectGraphics(gui);
        gui->AddControl(new TestControl(&plug, -1, IRECT(0, 0, 200, 100), &deletions)); // background
        gain = new TestControl(&plug, 0, IRECT(10, 10, 50, 50), &deletions);
        gain2 = new TestControl(&plug, 0, IRECT(60, 10, 100, 50), &deletions);
        mode = new TestControl(&plug, 1, IRECT(110, 10, 150, 50), &deletions);
        mode->AddAux(0);
        gui->AddControl(gain);
        gui->AddControl(gain2);
        gui->AddControl(mode);
    }
    int deletions = 0;
    Plug plug;
    IGraphics* gui;
    TestControl* gain;
    TestControl* gain2;
    TestControl* mode;
};

} // namespace

TEST(IGraphics, UpdateParamControlsServesBoundAndAuxControlsWithoutEcho)
{
    Fixture f;
    f.gui->UpdateParamControls(0, 2.5, false);
    EXPECT_EQ(f.gain->GetValue(), 0.25);
    EXPECT_EQ(f.gain2->GetValue(), 0.25);
    EXPECT_EQ(f.mode->AuxValue(0), 0.25);
    EXPECT_EQ(f.mode->GetValue(), 0.0);
    f.gui->UpdateParamControls(1, 0.5, true);
    EXPECT_EQ(f.mode->GetValue(), 0.5);
    f.gui->UpdateParamControls(7, 3.0, false); // no such parameter
    EXPECT_TRUE(f.plug.mEvents.empty());
    EXPECT_EQ(f.plug.GetParam(0)->Value(), 0.0);
}

TEST(IGraphics, SetParamAsUserEndsInTheParameterAndTheHost)
{
    Fixture f;
    f.gui->SetParamAsUser(1, 2.0, false);
    EXPECT_EQ(f.plug.GetParam(1)->Value(), 2.0);
    EXPECT_EQ(f.mode->GetValue(), 1.0);
    EXPECT_EQ(f.plug.mEvents, (std::vector<std::string>{"send 1 1.000 value 2.000", "changed 1"}));
    // Both gain controls pass it on; the second finds the parameter already set.
    f.plug.mEvents.clear();
    f.gui->SetParamAsUser(0, 0.5, true);
    EXPECT_EQ(f.plug.mEvents.size(), 4u);
    EXPECT_EQ(f.plug.GetParam(0)->Value(), 5.0);
    // A parameter that no control is bound to is set once all the same, so the host follows.
    f.plug.mEvents.clear();
    f.gui->SetParamAsUser(2, 3.0, false);
    EXPECT_EQ(f.plug.GetParam(2)->Value(), 3.0);
    EXPECT_EQ(f.plug.mEvents, (std::vector<std::string>{"send 2 0.750 value 3.000", "changed 2"}));
}

TEST(IGraphics, HideGreyAndMarkDirty)
{
    Fixture f;
    f.gui->HideParamControls(0, true);
    EXPECT_TRUE(f.gain->IsHidden());
    EXPECT_TRUE(f.gain2->IsHidden());
    EXPECT_FALSE(f.mode->IsHidden());
    f.gui->GreyOutParamControls(1, true);
    EXPECT_TRUE(f.mode->IsGreyed());
    f.gui->UpdateParamControls(0, 0.3, true);
    f.gui->MarkAllControlsDirty(false);
    EXPECT_TRUE(f.plug.mEvents.empty());
    f.gui->MarkAllControlsDirty(true);
    EXPECT_EQ(f.plug.GetParam(0)->Value(), 3.0);
}

TEST(IGraphics, AutomationClickFindsTheTopmostUsableControl)
{
    Fixture f;
    EXPECT_EQ(f.gui->TakeAutomationClickParam(), -1);
    EXPECT_EQ(f.gui->FindParamForAutomationClick(120, 20), 1);
    EXPECT_EQ(f.gui->TakeAutomationClickParam(), 1);
    EXPECT_EQ(f.gui->TakeAutomationClickParam(), -1);
    EXPECT_EQ(f.gui->FindParamForAutomationClick(5, 90), -1); // background
    EXPECT_EQ(f.gui->FindParamForAutomationClick(500, 500), -1);
    f.mode->Hide(true);
    EXPECT_EQ(f.gui->FindParamForAutomationClick(120, 20), -1);
    f.gain->GreyOut(true);
    EXPECT_EQ(f.gui->FindParamForAutomationClick(20, 20), -1);
    // Later controls lie on top.
    f.gui->AddControl(new TestControl(&f.plug, 2, IRECT(60, 10, 100, 50)));
    EXPECT_EQ(f.gui->FindParamForAutomationClick(70, 20), 2);
}

TEST(IGraphics, ClearControlsDeletesThemAndTellsThePlugIn)
{
    Fixture f;
    f.gui->ClearControls();
    EXPECT_EQ(f.deletions, 4);
    EXPECT_EQ(f.gui->NControls(), 0);
    EXPECT_EQ(f.plug.mEvents, std::vector<std::string>{"cleared"});
    EXPECT_EQ(f.gui->AddControl(new TestControl(&f.plug, 0)), 0);
}

TEST(IGraphics, ConstantsOfTheMouseState)
{
    static_assert(std::atomic<IMouseMod>::is_always_lock_free);
    Fixture f;
    EXPECT_FALSE(f.gui->mMouseIsDown.load());
    f.gui->mLastMouseMod.store(IMouseMod(true, false, true, false, false, true));
    const IMouseMod mod = f.gui->mLastMouseMod.load();
    EXPECT_TRUE(mod.L && mod.S && mod.W);
    EXPECT_FALSE(mod.R || mod.C || mod.A);
}

TEST(IGraphics, BackgroundThreadTicksAndStopsWithinItsBound)
{
    Plug plug;
    IGraphics* gui = new IGraphics(&plug, 10, 10, 0);
    EXPECT_EQ(gui->FPS(), IGraphics::kDefaultFPS);
    plug.ConnectGraphics(gui);
    EXPECT_TRUE(gui->IdleThreadRunning());
    const auto start = std::chrono::steady_clock::now();
    while (plug.mTicks.load() < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(plug.mTicks.load(), 2);
    const auto stopStart = std::chrono::steady_clock::now();
    gui->StopIdleThread();
    // One period plus one tick at most; the bound here only guards against a hang.
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, std::chrono::seconds(3));
    EXPECT_FALSE(gui->IdleThreadRunning());
    const int ticks = plug.mTicks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(plug.mTicks.load(), ticks);
    gui->StopIdleThread(); // a second stop is harmless
}

TEST(IGraphics, PlugInsWithAGuiObjectComeAndGoCleanly)
{
    for (int i = 0; i < 40; ++i) {
        Plug* plug = new Plug();
        IGraphics* gui = new IGraphics(plug, 836, 740, 60);
        plug->ConnectGraphics(gui);
        gui->AddControl(new TestControl(plug, 0));
        if (i % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(11));
        delete plug;
    }
}

namespace {

// A host that answers every value at once with its echo, as the host binding does: the controls
// receive the parameter's value, rounded to its step.
class EchoingPlug : public RecordingPlugin {
public:
    EchoingPlug() : RecordingPlugin(1) { GetParam(0)->DefineInt("Stages", 1, 1, 5); }
    ~EchoingPlug() override { StopGraphicsThread(); }
    void SendParamToHost(int index, double) override
    {
        if (IGraphics* gui = GetGUI())
            gui->UpdateParamControls(index, GetParam(index)->Value(), false);
    }
};

// Turns like a knob 64 pixels high with gearing 4: a pixel up adds 1/256, a wheel step 0.05.
class TurningControl : public TestControl {
public:
    using TestControl::TestControl;
    void OnMouseDrag(int, int, int, int dY, IMouseMod*) override
    {
        SetValue(GetValue() - dY / 256.0);
        MarkDirty(true);
    }
    void OnMouseWheel(int, int, IMouseMod*, int delta) override
    {
        SetValue(GetValue() + delta * 0.05);
        MarkDirty(true);
    }
};

struct TurnFixture {
    TurnFixture()
    {
        gui = new IGraphics(&plug, 200, 100, 60);
        plug.ConnectGraphics(gui);
        gui->AddControl(new TestControl(&plug, -1, IRECT(0, 0, 200, 100)));
        stages = new TurningControl(&plug, 0, IRECT(10, 10, 50, 74));
        other = new TestControl(&plug, 0, IRECT(60, 10, 100, 74));
        gui->AddControl(stages);
        gui->AddControl(other);
    }
    // A 32 pixel drag up in steps of 4, as a slow hand moves.
    void SlowDragUp()
    {
        gui->OnMouseDown(30, 60, &kLeft);
        for (int y = 56; y >= 28; y -= 4)
            gui->OnMouseDrag(30, y, &kLeft);
    }
    double Stages() const { return plug.GetParam(0)->Value(); }

    inline static const IMouseMod kLeft{true};
    EchoingPlug plug;
    IGraphics* gui;
    TurningControl* stages;
    TestControl* other;
};

} // namespace

TEST(IGraphics, TheTurnedControlKeepsItsPositionAgainstItsOwnEcho)
{
    TurnFixture f;
    f.SlowDragUp();
    // 1.5 stages rounds to 2; the position keeps its fraction, the other control shows the parameter.
    EXPECT_EQ(f.stages->GetValue(), 0.125);
    EXPECT_EQ(f.Stages(), 2.0);
    EXPECT_EQ(f.other->GetValue(), 0.25);
    // A value other than the echo (automation meanwhile) still reaches the turned control.
    f.gui->UpdateParamControls(0, 4.0, false);
    EXPECT_EQ(f.stages->GetValue(), 0.75);
    f.gui->OnMouseUp(30, 28, &TurnFixture::kLeft);
    EXPECT_EQ(f.gui->TurnedControl(), -1);

    // Three wheel steps from the bottom are one turn: 0.15, 1.6 stages, shown as 2.
    f.gui->UpdateParamControls(0, 1.0, false);
    for (int i = 0; i < 3; ++i)
        f.gui->OnMouseWheel(30, 40, &TurnFixture::kLeft, 1);
    EXPECT_NEAR(f.stages->GetValue(), 0.15, 1e-12);
    EXPECT_EQ(f.Stages(), 2.0);
    // Hovering over the control keeps the turn; moving off it ends it, and the value shows again.
    f.gui->OnMouseHover(32, 42, nullptr);
    f.gui->UpdateParamControls(0, 2.0, false);
    EXPECT_NEAR(f.stages->GetValue(), 0.15, 1e-12);
    f.gui->OnMouseHover(80, 40, nullptr);
    f.gui->UpdateParamControls(0, 2.0, false);
    EXPECT_EQ(f.stages->GetValue(), 0.25);
}

TEST(IGraphics, AfterTheTurnTheEchoWritesThePositionAgain)
{
    TurnFixture f;
    f.SlowDragUp();
    f.gui->OnMouseUp(30, 28, &TurnFixture::kLeft);
    f.gui->UpdateParamControls(0, 2.0, false);
    EXPECT_EQ(f.stages->GetValue(), 0.25);
    // A wheel step on another control ends the turn of the first: its echo (0.3 rounds to 2 stages)
    // writes its position again.
    f.gui->OnMouseWheel(30, 40, &TurnFixture::kLeft, 1);
    f.gui->OnMouseWheel(80, 40, &TurnFixture::kLeft, 1);
    EXPECT_EQ(f.gui->TurnedControl(), 2);
    f.gui->UpdateParamControls(0, 2.0, false);
    EXPECT_EQ(f.stages->GetValue(), 0.25);
    // So does a press anywhere.
    f.gui->OnMouseWheel(30, 40, &TurnFixture::kLeft, 1);
    f.gui->OnMouseDown(150, 90, &TurnFixture::kLeft);
    f.gui->UpdateParamControls(0, 2.0, false);
    EXPECT_EQ(f.stages->GetValue(), 0.25);
}
