// The routing column as the user meets it through the plug-in: clicks on the on/off and solo buttons
// run its routing commands, and every kind of change its handler makes lights the buttons by the
// modules' states.
#include "model/ModuleId.h"
#include "tests/plugin/OstrelEditorFixture.h"
#include "tests/plugin/OstrelProbe.h"

namespace {

const IMouseMod kLeft(true);
const IMouseMod kShiftLeft(true, false, true);
const IMouseMod kRight(false, true);

class OstrelRoutingColumn : public OstrelWithEditor {
protected:
    IControl* OnOff(int slot) const { return Control(Map().RoutingOnOffButtons[slot]); }
    IControl* Solo(int slot) const { return Control(Map().RoutingSoloButtons[slot]); }
    static bool Lit(const IControl* button) { return button->GetValue() == 1.0; }
    double Copy(int index) const { return plug->ParamMirror(index).Get(); }

    void Click(IControl* button, const IMouseMod& mod)
    {
        const IRECT& r = button->GetRECT();
        const int x = (r.L + r.R) / 2;
        const int y = (r.T + r.B) / 2;
        gui->OnMouseDown(x, y, &mod);
        gui->OnMouseUp(x, y, &mod);
    }
    // A change made with the mouse in one of the module panels.
    void User(int index, double plain, const IMouseMod& mod = kLeft)
    {
        gui->mMouseIsDown = true;
        gui->mLastMouseMod = mod;
        plug->GetParam(index)->SetValue(plain);
        plug->ParamChanged(index);
        gui->mMouseIsDown = false;
        gui->mLastMouseMod = IMouseMod();
    }
};

// The eleven module solos.
constexpr int kSolos[] = {kFilter0_Solo, kFilter1_Solo, kComp0_Solo,  kComp1_Solo,  kGate0_Solo, kGate1_Solo,
                          kDees0_Solo,   kDees1_Solo,   kLimit0_Solo, kLimit1_Solo, kSat_Solo};

TEST_F(OstrelRoutingColumn, OnOffButtonOfACompressor)
{
    const struct {
        const char* name;
        IMouseMod mod;
        int onBefore;
        int onAfter;
        int ownSolo;
        int otherSolo;
    } cases[] = {
        {"left click switches it off and clears every solo", kLeft, 1, 0, 0, 0},
        {"shift keeps the other solos", kShiftLeft, 1, 0, 0, 1},
        {"right click switches nothing", kRight, 1, 1, 1, 1},
        {"right click on a module that is off clears the solos", kRight, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Host(kComp0_offon, c.onBefore);
        for (const int solo : kSolos) {
            Host(solo, 1);
        }
        Host(kModule_DisplayMode, 0);
        ASSERT_EQ(Lit(OnOff(kModComp1)), c.onBefore == 1);
        ASSERT_TRUE(Lit(Solo(kModComp1)));

        Click(OnOff(kModComp1), c.mod);
        EXPECT_EQ(Copy(kComp0_offon), c.onAfter);
        EXPECT_EQ(Copy(kModule_DisplayMode), 4); // Comp1's panel
        for (const int solo : kSolos) {
            EXPECT_EQ(Copy(solo), solo == kComp0_Solo ? c.ownSolo : c.otherSolo) << solo;
        }
        EXPECT_EQ(Lit(OnOff(kModComp1)), c.onAfter == 1);
        EXPECT_EQ(Lit(Solo(kModComp1)), c.ownSolo == 1);
        EXPECT_EQ(Lit(Solo(kModGate1)), c.otherSolo == 1);
    }
}

TEST_F(OstrelRoutingColumn, NoiseToggglesAnalogOnlyAndInputMeterChangesNothing)
{
    Host(kAnalog_offon, 0);
    Host(kGate0_Solo, 1);
    Host(kModule_DisplayMode, 2);
    Host(kEQ_DisplayMode, 1);
    Click(OnOff(kModNoise), kLeft);
    EXPECT_EQ(Copy(kAnalog_offon), 1);
    EXPECT_TRUE(Lit(OnOff(kModNoise)));
    Click(OnOff(kModNoise), kRight);
    EXPECT_EQ(Copy(kAnalog_offon), 1);
    Click(OnOff(kModNoise), kLeft);
    EXPECT_EQ(Copy(kAnalog_offon), 0);
    EXPECT_FALSE(Lit(OnOff(kModNoise)));

    for (const IMouseMod& mod : {kLeft, kShiftLeft, kRight}) {
        Click(OnOff(kModInputMeter), mod);
    }
    EXPECT_EQ(Copy(kModule_DisplayMode), 2);
    EXPECT_EQ(Copy(kEQ_DisplayMode), 1);
    EXPECT_EQ(Copy(kGate0_Solo), 1);
    EXPECT_TRUE(Lit(OnOff(kModInputMeter)));
    for (const int slot : {int(kModInputMeter), int(kModNoise)}) {
        EXPECT_FALSE(Lit(Solo(slot))) << slot;
        EXPECT_TRUE(Solo(slot)->IsGreyed()) << slot;
    }
    EXPECT_FALSE(Solo(kModGate1)->IsGreyed());
}

TEST_F(OstrelRoutingColumn, SoloButtonSolosSwitchesOnAndShowsThePanel)
{
    Host(kComp0_offon, 0);
    Host(kGate0_Solo, 1);
    Click(Solo(kModComp1), kLeft);
    EXPECT_EQ(Copy(kComp0_Solo), 1);
    EXPECT_EQ(Copy(kComp0_offon), 1);
    EXPECT_EQ(Copy(kGate0_Solo), 0);
    EXPECT_EQ(Copy(kModule_DisplayMode), 4);
    EXPECT_TRUE(Lit(Solo(kModComp1)));
    EXPECT_TRUE(Lit(OnOff(kModComp1)));
    EXPECT_FALSE(Lit(Solo(kModGate1)));

    Click(Solo(kModComp1), kLeft);
    EXPECT_FALSE(Lit(Solo(kModComp1)));
    EXPECT_TRUE(Lit(OnOff(kModComp1)));
}

TEST_F(OstrelRoutingColumn, LitButtonsFollowTheModulesToTheirNewPositions)
{
    Host(kAllEQ0_offon, 1);
    Host(kFilter0_Solo, 1);
    Host(kAnalog_offon, 0);
    // The host moves EQ1 to position 3 and the noise to position 4, one position at a time.
    Host(kRoutingPos3, kModEQ1);
    Host(kRoutingPos4, kModNoise);
    EXPECT_TRUE(Lit(OnOff(3)));
    EXPECT_TRUE(Lit(Solo(3)));
    EXPECT_FALSE(Solo(3)->IsGreyed());
    EXPECT_FALSE(Lit(OnOff(4)));
    EXPECT_FALSE(Lit(Solo(4)));
    EXPECT_TRUE(Solo(4)->IsGreyed());

    // In the editor: EQ1 chosen back for position 4 swaps the two again.
    User(kRoutingPos4, kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(*plug).ModuleAt(3), kModNoise);
    EXPECT_TRUE(Lit(OnOff(4)));
    EXPECT_FALSE(Lit(OnOff(3)));
    EXPECT_TRUE(Solo(3)->IsGreyed());
}

// Every rule of the parameter-change handler that can switch a module or a solo lights the buttons
// itself: a switch written through from inside the handler runs no rule of its own.
TEST_F(OstrelRoutingColumn, ButtonsFollowEverySwitchTheHandlerMakes)
{
    const struct {
        const char* name;
        int param;
        double plain;
        bool mouse;
        int lit; // the slot (identity order) whose on/off button must light
    } cases[] = {
        {"host switches a gate on", kGate0_offon, 1, false, kModGate1},
        {"host switches the noise on", kAnalog_offon, 1, false, kModNoise},
        {"an equaliser band's gain turned with the mouse", kFilter0HF_gain, 6.0, true, kModEQ1},
        {"a band solo of the second equaliser", kFilter1HMF_solo, 1, true, kModEQ2},
        {"a compressor's threshold", kComp1_thres, -25.0, true, kModComp2},
        {"a de-esser's frequency", kDees0_Freq, 5000.0, true, kModDeesser1},
        {"the saturation's stages", kSat_stages, 3, true, kModSat},
        {"a limiter's gain", kLimit1_Gain, 6.0, true, kModLimit2},
        {"a solo with the mouse switches its module on", kGate1_Solo, 1, true, kModGate2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int on : {kGate0_offon, kGate1_offon, kAnalog_offon, kAllEQ0_offon, kAllEQ1_offon,
                             kComp1_offon, kDees0_offon, kSat_offon, kLimit1_offon}) {
            Host(on, 0);
        }
        ASSERT_FALSE(Lit(OnOff(c.lit)));
        ASSERT_NE(plug->GetParam(c.param)->Value(), c.plain);
        if (c.mouse) {
            User(c.param, c.plain);
        } else {
            Host(c.param, c.plain);
        }
        EXPECT_TRUE(Lit(OnOff(c.lit)));
    }
    // The host soloing a module lights its solo button and leaves it off.
    Host(kLimit0_offon, 0);
    Host(kLimit0_Solo, 1);
    EXPECT_TRUE(Lit(Solo(kModLimit1)));
    EXPECT_FALSE(Lit(OnOff(kModLimit1)));
}

TEST_F(OstrelRoutingColumn, LinkedPartnerSwitchedOnByUseLightsToo)
{
    Host(kComp0_offon, 0);
    Host(kComp1_offon, 0);
    Host(kComp0_ModLink, 1);
    User(kComp0_thres, -25.0);
    EXPECT_TRUE(Lit(OnOff(kModComp1)));
    EXPECT_TRUE(Lit(OnOff(kModComp2)));
}

} // namespace
