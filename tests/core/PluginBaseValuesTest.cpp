// Parameter value paths between parameters, controls and the host.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "gui/framework/IGraphics.h"
#include "tests/core/RecordingPlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

// Parameter 0: enumeration 0–2; 1: double 0–10 step 0.5; 2 and 3: integers 0–4.
class ValuePlugin : public RecordingPlugin {
public:
    ValuePlugin() : RecordingPlugin(4)
    {
        GetParam(0)->DefineEnum("Mode", 0, 3);
        GetParam(1)->DefineDouble("Gain", 0.0, 0.0, 10.0, 0.5, "dB");
        GetParam(2)->DefineInt("A", 0, 0, 4);
        GetParam(3)->DefineInt("B", 0, 0, 4);
    }
    ~ValuePlugin() override { StopGraphicsThread(); }
    // Whether another thread could take the plug-in lock at the moment of each handler call.
    void ParamChanged(int index) override
    {
        std::atomic<bool> free{false};
        std::thread([&] {
            free = PluginLock().TryLock();
            if (free)
                PluginLock().Unlock();
        }).join();
        mLockFreeDuringHandler = mLockFreeDuringHandler || free;
        RecordingPlugin::ParamChanged(index);
        if (index == 2 && mLinkTo3 && GetGUI())
            GetGUI()->SetParamAsUser(3, GetParam(2)->Value(), false);
    }
    bool mLockFreeDuringHandler = false;
    bool mLinkTo3 = false;
};

} // namespace

TEST(PluginBaseValues, SetParameterFromGUISetsSendsAndRunsTheHandlerUnderTheLock)
{
    ValuePlugin plug;
    plug.SetParameterFromGUI(0, 0.6);
    EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
    EXPECT_EQ(plug.mEvents, (std::vector<std::string>{"send 0 0.600 value 1.000", "changed 0"}));
    EXPECT_FALSE(plug.mLockFreeDuringHandler);
}

TEST(PluginBaseValues, PositionsOutsideTheTravelClampAndBadCallsAreIgnored)
{
    ValuePlugin plug;
    plug.SetParameterFromGUI(1, 1.4);
    EXPECT_EQ(plug.GetParam(1)->Value(), 10.0);
    plug.SetParameterFromGUI(1, -0.3);
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
    plug.mEvents.clear();
    plug.SetParameterFromGUI(4, 0.5);
    plug.SetParameterFromGUI(-1, 0.5);
    plug.SetParameterFromGUI(1, std::nan(""));
    EXPECT_TRUE(plug.mEvents.empty());
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
}

TEST(PluginBaseValues, NothingIsEchoedBackToTheControls)
{
    ValuePlugin plug;
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* control = new TestControl(&plug, 1);
    gui->AddControl(control);
    control->ApplyParamValue(0.3);
    plug.SetParameterFromGUI(1, 0.8);
    EXPECT_EQ(control->GetValue(), 0.3);
    EXPECT_EQ(plug.GetParam(1)->Value(), 8.0);
}

TEST(PluginBaseValues, SendAllParamsToHostSendsEveryValueInOrderWithoutHandler)
{
    ValuePlugin plug;
    plug.GetParam(1)->SetValue(5.0);
    plug.SendAllParamsToHost();
    EXPECT_EQ(plug.mEvents,
              (std::vector<std::string>{"send 0 0.000 value 0.000", "send 1 0.500 value 5.000",
                                        "send 2 0.000 value 0.000", "send 3 0.000 value 0.000"}));
}

TEST(PluginBaseValues, PushAndConnectHandValuesToTheControlsOnly)
{
    ValuePlugin plug;
    plug.PushParamsToEditor(); // no GUI yet: nothing happens
    plug.ConnectGraphics(nullptr);
    EXPECT_EQ(plug.GetGUI(), nullptr);

    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    EXPECT_EQ(plug.GetGUI(), gui);
    TestControl* gain = new TestControl(&plug, 1);
    gui->AddControl(gain);
    plug.GetParam(1)->SetValue(2.5);
    plug.PushParamsToEditor();
    EXPECT_EQ(gain->GetValue(), 0.25);
    EXPECT_TRUE(plug.mEvents.empty());
}

TEST(PluginBaseValues, AHandlerMovingALinkedParameterNestsOnTheLock)
{
    ValuePlugin plug;
    plug.mLinkTo3 = true;
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* b = new TestControl(&plug, 3);
    gui->AddControl(b);
    plug.SetParameterFromGUI(2, 0.5);
    EXPECT_EQ(plug.GetParam(3)->Value(), 2.0);
    EXPECT_EQ(b->GetValue(), 0.5);
    // The handler of parameter 2 runs the whole path for parameter 3 inside its own call.
    EXPECT_EQ(plug.mEvents, (std::vector<std::string>{"send 2 0.500 value 2.000", "changed 2",
                                                      "send 3 0.500 value 2.000", "changed 3"}));
}
