// Parameter value paths between parameters and the host, and the editor calls without an editor.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/ValuePlugin.h"

TEST(PluginBaseValues, SetParameterFromGUISetsSendsAndRunsTheHandlerUnderTheLock)
{
    ValuePlugin plug;
    // The position 0.6 becomes the value 1. The recorded send shows the order: the value is
    // already set when the host is told, the host gets the original 0.600 and not the position of
    // the stored value, and the handler runs last.
    plug.SetParameterFromGUI(0, 0.6);
    EXPECT_EQ(plug.GetParam(0)->Value(), 1.0);
    EXPECT_EQ(plug.mEvents, (std::vector<std::string>{"send 0 0.600 value 1.000", "changed 0"}));
    EXPECT_FALSE(plug.mLockFreeDuringHandler);
}

TEST(PluginBaseValues, PositionsOutsideTheTravelClampAndBadCallsAreIgnored)
{
    ValuePlugin plug;
    // Parameter 1 runs from 0 to 10, so 1.4 is held at the top and -0.3 at the bottom.
    plug.SetParameterFromGUI(1, 1.4);
    EXPECT_EQ(plug.GetParam(1)->Value(), 10.0);
    plug.SetParameterFromGUI(1, -0.3);
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
    // The two clamped calls recorded events of their own, which have to go before the ignored
    // calls can be checked for leaving none. Index 4 is one past the last parameter.
    plug.mEvents.clear();
    plug.SetParameterFromGUI(4, 0.5);
    plug.SetParameterFromGUI(-1, 0.5);
    plug.SetParameterFromGUI(1, std::nan(""));
    EXPECT_TRUE(plug.mEvents.empty());
    EXPECT_EQ(plug.GetParam(1)->Value(), 0.0);
}

TEST(PluginBaseValues, SendAllParamsToHostSendsEveryValueInOrderWithoutHandler)
{
    ValuePlugin plug;
    // Setting the parameter directly records no event, so what follows comes from the send alone.
    // The host gets a position, not the value: 5 on a range of 0 to 10 is sent as 0.500.
    plug.GetParam(1)->SetValue(5.0);
    plug.SendAllParamsToHost();
    EXPECT_EQ(plug.mEvents,
              (std::vector<std::string>{"send 0 0.000 value 0.000", "send 1 0.500 value 5.000",
                                        "send 2 0.000 value 0.000", "send 3 0.000 value 0.000"}));
}

TEST(PluginBaseValues, PushAndConnectWithoutAnEditorDoNothing)
{
    ValuePlugin plug;
    plug.PushParamsToEditor();
    // A null editor is accepted, and GetGUI stays null afterwards.
    plug.ConnectGraphics(nullptr);
    EXPECT_EQ(plug.GetGUI(), nullptr);
    EXPECT_TRUE(plug.mEvents.empty());
}
