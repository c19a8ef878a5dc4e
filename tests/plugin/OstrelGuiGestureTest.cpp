// The parameter-change handler tells user gestures from other changes through the GUI's dispatch:
// double-clicks are gestures, host automation on another thread never is.
#include <thread>

#include "tests/plugin/ParamChangedFixture.h"

namespace {

// A phase switch the mouse can reach, on top of every other control.
class GuiGestureTest : public ParamChangedTest {
protected:
    static void SetUpTestSuite()
    {
        ParamChangedTest::SetUpTestSuite();
        gui().AddControl(new TestControl(sPlug, kPhase0_offon, IRECT(0, 0, 20, 20)));
    }
    static void LinkPhases()
    {
        Host(kInVol_Link, 1.0);
        Host(kPhase0_offon, 1.0);
        Host(kPhase1_offon, 1.0);
    }
};

const IMouseMod kLeft(true);

} // namespace

TEST_F(GuiGestureTest, DoubleClickOnALinkedSwitchMovesBothTwins)
{
    LinkPhases();
    gui().OnMouseDoubleClick(10, 10, &kLeft);
    gui().OnMouseUp(10, 10, &kLeft);
    ExpectBoth(kPhase0_offon, 0.0);
    ExpectBoth(kPhase1_offon, 0.0);
}

TEST_F(GuiGestureTest, AutomationFromAnotherThreadWhileTheMouseIsDownIsNoGesture)
{
    LinkPhases();
    gui().OnMouseDown(10, 10, &kLeft);
    std::thread host([] { Host(kPhase0_offon, 0.0); });
    host.join();
    ExpectBoth(kPhase0_offon, 0.0);
    ExpectBoth(kPhase1_offon, 1.0);
    gui().OnMouseUp(10, 10, &kLeft);
}
