// The plug-in base's value paths meeting its GUI object: what reaches the controls and what does not.
#include <gtest/gtest.h>

#include "gui/framework/IGraphics.h"
#include "tests/core/ValuePlugin.h"
#include "tests/gui/framework/TestControl.h"

namespace {

// Optionally moves parameter 3 with parameter 2 from the handler, as a user gesture through the GUI.
class LinkingPlugin : public ValuePlugin {
public:
    ~LinkingPlugin() override { StopGraphicsThread(); }
    void ParamChanged(int index) override
    {
        ValuePlugin::ParamChanged(index);
        if (index == 2 && mLinkTo3 && GetGUI())
            GetGUI()->SetParamAsUser(3, GetParam(2)->Value(), false);
    }
    bool mLinkTo3 = false;
};

} // namespace

TEST(PluginBaseWithGraphics, NothingIsEchoedBackToTheControls)
{
    LinkingPlugin plug;
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* control = new TestControl(&plug, 1);
    gui->AddControl(control);
    control->ApplyParamValue(0.3);
    plug.SetParameterFromGUI(1, 0.8);
    EXPECT_EQ(control->GetValue(), 0.3);
    EXPECT_EQ(plug.GetParam(1)->Value(), 8.0);
}

TEST(PluginBaseWithGraphics, PushAndConnectHandValuesToTheControlsOnly)
{
    LinkingPlugin plug;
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

TEST(PluginBaseWithGraphics, AHandlerMovingALinkedParameterNestsOnTheLock)
{
    LinkingPlugin plug;
    plug.mLinkTo3 = true;
    IGraphics* gui = new IGraphics(&plug, 100, 100, 60);
    plug.ConnectGraphics(gui);
    TestControl* b = new TestControl(&plug, 3);
    gui->AddControl(b);
    plug.SetParameterFromGUI(2, 0.5);
    EXPECT_EQ(plug.GetParam(3)->Value(), 2.0);
    EXPECT_EQ(b->GetValue(), 0.5);
    EXPECT_FALSE(plug.mLockFreeDuringHandler);
    // The handler of parameter 2 runs the whole path for parameter 3 inside its own call.
    EXPECT_EQ(plug.mEvents, (std::vector<std::string>{"send 2 0.500 value 2.000", "changed 2",
                                                      "send 3 0.500 value 2.000", "changed 3"}));
}
