// The parameter-change handler driven as a user and as a host: gesture side effects, links, routing
// swaps, solos and nesting.
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "core/IParam.h"
#include "engine/GainReductionMeter.h"
#include "gui/framework/IGraphics.h"
#include "model/GuiCommand.h"
#include "model/MeterDisplaySnapshot.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/plugin/ParamChangedFixture.h"

namespace {

using ostrel::test::ScopedEnv;
using ostrel::test::TempDir;

// The tests change parameters through Host, User and Wheel, hold or release the button through
// Mouse, and then look at the parameters, the plug-in's copies and the engine. Many make the same
// change both ways: from the host, where other parameters should stay, and as a gesture, which may
// also move linked partners, clear solos, swap modules or switch them on. GUI commands enter
// through ParamChanged too, with a command index in place of a parameter's. The list mSent shows
// which indices went to the host, so it is cleared after the set-up where sends are checked. Tests
// that loop over independent cases call SetUp() again for each.
const IMouseMod kShiftDrag(true, false, true);

// The module each routing position runs, in position order.
std::vector<int> ProcessingOrder(const Ostrel& plug)
{
    // The index is the position and the value the module, so sorting or counting the values
    // reveals a module that is lost or doubled.
    std::vector<int> order;
    for (int position = 0; position < Ostrel::kNumRoutingSlots; ++position) {
        order.push_back(OstrelProbe::Engine(plug).ModuleAt(position));
    }
    return order;
}

// ---- Frame

TEST_F(ParamChangedTest, HostChangeMovesOnlyItsOwnParameterEvenWithEveryLinkOn)
{
    Host(kInVol_Link, 1);
    Host(kOutVol_Link, 1);
    Host(kInOutVol_Link, 1);
    Host(kInVolL, -6.0);
    ExpectBoth(kInVolL, -6.0);
    ExpectBoth(kInVolR, 0.0);
    ExpectBoth(kOutVolL, 0.0);
    ExpectBoth(kOutVolR, 0.0);
    // The factor is ln(10)/20, so this is the amplitude 10^(-6/20), about 0.501. The comparison
    // allows only a few units in the last place, hence the long constant.
    EXPECT_DOUBLE_EQ(OstrelProbe::Dsp(plug()).inGainL, std::exp(0.11512925464970228 * -6.0));
}

// The held button makes the change a gesture, whichever side sends it: the left input goes from 0
// to -6, and the right one follows by the same -6.
TEST_F(ParamChangedTest, HostChangeWhileTheMouseIsHeldCountsAsGesture)
{
    Host(kInVol_Link, 1);
    Mouse(true);
    Host(kInVolL, -6.0);
    Mouse(false);
    ExpectBoth(kInVolR, -6.0);
}

TEST_F(ParamChangedTest, IndicesOutsideTheListAndIdleCommandsChangeNothing)
{
    // The button is held so that an index with a gesture-only action would have its chance to act.
    Mouse(true);
    // The first and last command indices and the one before "save as default" stand for no action.
    for (int index : {-1, int(kGuiCommandFirst), kCmdSaveAsDefault - 1, kGuiCommandLast + 1}) {
        plug().ParamChanged(index);
    }
    Mouse(false);
    for (int index = kOS_mode + 1; index < kNumParams; ++index) {
        EXPECT_EQ(Copy(index), Value(index)) << index;
    }
    EXPECT_TRUE(plug().mSent.empty());
}

TEST_F(ParamChangedTest, AHostThatEchoesEverySendNeitherDeadlocksNorAppliesALinkTwice)
{
    plug().mEcho = true;
    Host(kInVol_Link, 1);
    Host(kInVolR, -3.0);
    // The left input rises by 2, so the right one goes from -3 to -1. If the echo applied the link
    // again, it would end at 1 and appear twice in mSent.
    User(kInVolL, 2.0);
    ExpectBoth(kInVolL, 2.0);
    ExpectBoth(kInVolR, -1.0);
    EXPECT_EQ(std::count(plug().mSent.begin(), plug().mSent.end(), int(kInVolR)), 1);
    // The busy mark has to be gone once the outermost change returns, however many echoes were
    // nested in it.
    EXPECT_FALSE(OstrelProbe::ParamChangeBusy(plug()));
}

// ---- Volumes

struct VolumeCase {
    const char* name;
    int inLink, outLink, inOutLink;
    int dragged;
    double from, to;
    double otherIn;              // the other input's start
    // When kOutVolR is dragged the loop checks fixed output values instead of outL and outR.
    double inL, inR, outL, outR; // expected afterwards
};

TEST_F(ParamChangedTest, VolumeLinksFollowOrRefuseWithinTheRange)
{
    // In the first case the left input moves by +2, so the right one goes from -3 to -1. In the
    // second, +5 would take the right input from 10 to 15, so the whole drag is refused and the
    // left returns to 0. With the In/Out link, +3 at an input means -3 at the output of the same
    // side; an output whose input stayed does not move, even with the Out link on.
    const VolumeCase cases[] = {
        {"In link keeps the difference", 1, 0, 0, kInVolL, -10.0, -8.0, -3.0, -8.0, -1.0, 0.0, 0.0},
        {"In link refuses beyond the top", 1, 0, 0, kInVolL, 0.0, 5.0, 10.0, 0.0, 10.0, 0.0, 0.0},
        {"In/Out link moves the output the other way", 0, 0, 1, kInVolL, 0.0, 3.0, 0.0, 3.0, 0.0, -3.0, 0.0},
        {"In, Out and In/Out links", 1, 1, 1, kInVolL, 0.0, 3.0, 0.0, 3.0, 3.0, -3.0, -3.0},
        {"Out link without In link: right input did not move", 0, 1, 1, kInVolL, 0.0, 3.0, 0.0, 3.0, 0.0,
         -3.0, 0.0},
        {"In R mirrors In L", 1, 1, 1, kInVolR, 0.0, -4.0, 0.0, -4.0, -4.0, 4.0, 4.0},
        {"Out fader never moves an input", 1, 1, 1, kOutVolL, 0.0, -5.0, 0.0, 0.0, 0.0, -5.0, -5.0},
        {"Out link refuses below the bottom", 0, 1, 0, kOutVolR, 0.0, -140.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Host(kInVol_Link, c.inLink);
        Host(kOutVol_Link, c.outLink);
        Host(kInOutVol_Link, c.inOutLink);
        // The starting values come from the host, so the links already switched on do not shift
        // them.
        Host(c.dragged, c.from);
        Host(c.dragged == kInVolL ? kInVolR : kInVolL, c.dragged == kInVolL ? c.otherIn : c.otherIn);
        // The right output's drag from 0 to -140 would push the left one from -10 to -150. That is
        // below the range, so both keep their start.
        if (c.dragged == kOutVolR) {
            Host(kOutVolL, -10.0);
            Host(kOutVolR, c.from);
        }
        User(c.dragged, c.to);
        ExpectBoth(kInVolL, c.inL);
        ExpectBoth(kInVolR, c.inR);
        if (c.dragged == kOutVolR) {
            ExpectBoth(kOutVolL, -10.0);
            ExpectBoth(kOutVolR, 0.0);
        } else {
            ExpectBoth(kOutVolL, c.outL);
            ExpectBoth(kOutVolR, c.outR);
        }
    }
}

TEST_F(ParamChangedTest, InOutLinkRefusalAtTheOutputsEdgeRestoresTheInputs)
{
    Host(kInVol_Link, 1);
    Host(kInOutVol_Link, 1);
    // Close to the bottom: the +3 at the input asks the output for -146. By then the right input
    // is involved through its link as well, so a refusal has to put back both inputs, not just the
    // dragged one.
    Host(kOutVolL, -143.0);
    User(kInVolL, 3.0);
    ExpectBoth(kInVolL, 0.0);
    ExpectBoth(kInVolR, 0.0);
    ExpectBoth(kOutVolL, -143.0);
    // Refused values reach the host too.
    EXPECT_NE(std::find(plug().mSent.begin(), plug().mSent.end(), int(kInVolL)), plug().mSent.end());
}

TEST_F(ParamChangedTest, PhaseLinkAndClipperSwitchNeedAGesture)
{
    // This link ties the two phase switches too, in either direction, but only under a gesture.
    Host(kInVol_Link, 1);
    Host(kPhase0_offon, 1);
    ExpectBoth(kPhase1_offon, 0);
    User(kPhase0_offon, 0);
    User(kPhase1_offon, 1);
    ExpectBoth(kPhase0_offon, 1);

    Host(kClip_ceiling, -3.0);
    ExpectBoth(kClip_offon, 0);
    // The value must differ from the host's -3, so that the gesture is a real change of the
    // ceiling.
    User(kClip_ceiling, -4.0);
    ExpectBoth(kClip_offon, 1);
    EXPECT_NEAR(Copy(kClip_ceiling), -4.0, 1e-9);
}

TEST_F(ParamChangedTest, ClipCeilingSetsBothClippersUpAndClearsTheClipMeterWhenChanged)
{
    GainReductionMeter& meter = OstrelProbe::Meters(plug()).clip;
    // Each ceiling differs from the one before it, since only a change clears the meter.
    for (const double c : {-6.0, -60.0, 0.0}) {
        // Gives the meter a reading first; without one, the zeros expected below would prove
        // nothing.
        meter.Update(0.5);
        ASSERT_GT(meter.value, 0.0);
        Host(kClip_ceiling, c);
        EXPECT_EQ(meter.value, 0.0) << c;
        EXPECT_EQ(meter.peak, 0.0) << c;
        EXPECT_EQ(meter.state, GainReductionMeter::kIdle) << c;
        // 6 dB per doubling; the knee 0.01 dB below the ceiling, or below 0 dB at the top.
        const double knee = std::pow(2.0, (c < 0.0 ? c - 0.01 : -0.01) / 6.0);
        // At -6 the knee is 2^(-6.01/6), about 0.4994, and knee plus range is 0.5. At 0 the two
        // are about 0.9988 and 1.
        for (const ClipperState& clipper : OstrelProbe::Dsp(plug()).clipper) {
            EXPECT_NEAR(clipper.knee, knee, 1e-15) << c;
            EXPECT_NEAR(clipper.knee + clipper.range, std::pow(2.0, c / 6.0), 1e-15) << c;
            EXPECT_EQ(clipper.preGain, 1.0);
        }
    }
    // The same ceiling again leaves the meter running.
    meter.Update(0.5);
    Host(kClip_ceiling, 0.0);
    EXPECT_GT(meter.value, 0.0);
}

TEST_F(ParamChangedTest, MeterModeSetsUpTheFourMetersAtTheProcessingRateWhenChanged)
{
    // With 2x oversampling the processing rate is twice the host's, so a meter set up at the
    // host's rate would differ from the reference below.
    Host(kOS_mode, 1);
    ASSERT_EQ(plug().ProcessingRate(), 2.0 * plug().SampleRate());
    auto feed = [](LevelMeter& meter, int n) {
        for (int k = 0; k < n; ++k) {
            meter.ProcessSample(0.5 * std::sin(0.05 * k), 0.25, 1);
        }
    };
    for (const int mode : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(mode);
        // Has to be read before the change, while the copy still holds the previous mode. Only the
        // first round can find its mode already set, because every later mode differs from the one
        // before it.
        const bool changed = mode != int(Copy(kMeter_mode));
        for (LevelMeter& meter : OstrelProbe::Meters(plug()).levels) {
            feed(meter, 100);
        }
        Host(kMeter_mode, mode);
        EXPECT_EQ(Copy(kMeter_mode), mode);
        LevelMeter reference;
        reference.SetMode(MeterMode(mode), plug().ProcessingRate());
        for (LevelMeter& meter : OstrelProbe::Meters(plug()).levels) {
            EXPECT_EQ(meter.Kind(), reference.Kind());
            // An unchanged mode must leave the running meter alone, so what was fed before the
            // call is still there.
            if (!changed) {
                EXPECT_GT(meter.Maximum(), 0.0);
                continue;
            }
            EXPECT_EQ(meter.Maximum(), 0.0);
            // A copy of the freshly set-up reference gets the same 3000 samples as the plug-in's
            // meter. Exact equality then holds only if the meter kept no history and uses the same
            // rate.
            LevelMeter twin = reference;
            feed(meter, 3000);
            feed(twin, 3000);
            EXPECT_EQ(meter.Level(), twin.Level());
        }
    }
}

TEST_F(ParamChangedTest, GuiScaleOnlyMarksARescale)
{
    struct {
        int index;
        double scale;
    } const cases[] = {{0, 0.5}, {1, 0.75}, {4, 1.5}, {6, 2.0}, {2, 1.0}};
    for (const auto& c : cases) {
        // The index itself is stored, not the factor: 6 stays 6 and does not become 2.0.
        Host(kGUI_scale, c.index);
        EXPECT_EQ(Copy(kGUI_scale), c.index);
    }
    Host(kGUI_scale, 0);
    EXPECT_EQ(Copy(kGUI_scale), 0);
}

TEST_F(ParamChangedTest, TooltipSettingSwitchesTooltipsAndOnlySwitchesMouseOverOn)
{
    // Both start off, so that the steps can show the difference: value 1 switches both on, and a
    // later 0 takes back the tooltips but leaves mouse-over handling on.
    gui().SetTooltips(false);
    gui().SetMouseOverHandling(false);
    struct {
        int value;
        bool tooltips;
        bool mouseOver;
    } const steps[] = {{0, false, false}, {1, true, true}, {0, false, true}, {1, true, true}};
    for (const auto& step : steps) {
        Host(kTooltips_offon, step.value);
        EXPECT_EQ(Copy(kTooltips_offon), step.value);
        EXPECT_EQ(gui().TooltipsOn(), step.tooltips) << step.value;
        EXPECT_EQ(gui().MouseOverHandling(), step.mouseOver) << step.value;
    }
}

// ---- Routing

TEST_F(ParamChangedTest, GestureChoosingAModuleSwapsItAndSendsEveryPosition)
{
    // The noise module stood at position 3 and EQ 1 at 4, so the gesture exchanges them instead of
    // leaving EQ 1 in both.
    User(kRoutingPos0 + 3, kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(3), kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(4), kModNoise);
    for (int k = 0; k < Ostrel::kNumRoutingSlots; ++k) {
        // The order lives in the settings, the engine and the parameters, and a swap has to leave
        // all of them agreeing at every position.
        EXPECT_EQ(OstrelProbe::PlugSettings(plug()).routingSlots[k], OstrelProbe::Engine(plug()).ModuleAt(k));
        ExpectBoth(kRoutingPos0 + k, OstrelProbe::Engine(plug()).ModuleAt(k));
    }
    // The panel of the chosen module comes to the front.
    ExpectBoth(kEQ_DisplayMode, 0);
}

TEST_F(ParamChangedTest, HostRoutingCopiesTheSlotsEvenIntoADuplicate)
{
    // The same change as in the gesture test, but from the host: only position 3 is written, so EQ
    // 1 stands at 3 and 4 and the noise module nowhere. A host that sends positions one by one
    // passes through such orders.
    Host(kRoutingPos0 + 3, kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(3), kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(4), kModEQ1);
    const std::vector<int> order = ProcessingOrder(plug());
    EXPECT_EQ(std::count(order.begin(), order.end(), int(kModNoise)), 0);
    // A gesture on a duplicate swaps with the higher position.
    User(kRoutingPos0 + 0, kModEQ1);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(0), kModEQ1);
    // The input meter, displaced from position 0, goes to 4 because that is the higher of the two
    // EQ 1 positions; 3 keeps its copy.
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(4), kModInputMeter);
    EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(3), kModEQ1);
}

TEST_F(ParamChangedTest, AnySequenceOfGestureAndWheelSwapsKeepsAPermutation)
{
    // A fixed seed makes a failing step repeatable.
    std::mt19937 rng(7);
    for (int step = 0; step < 60; ++step) {
        const int slot = int(rng() % 13);
        const int module = int(rng() % 13);
        if (step % 3 == 0) {
            Wheel(kRoutingPos0 + slot, module);
        } else {
            User(kRoutingPos0 + slot, module);
        }
        std::vector<int> order = ProcessingOrder(plug());
        std::sort(order.begin(), order.end());
        for (int k = 0; k < 13; ++k) {
            // There are 13 positions and module numbers 0 to 12, so the sorted order equals 0, 1,
            // 2 and so on exactly when each module occurs once. A swap keeps this; a plain write
            // would double one module and lose another.
            ASSERT_EQ(order[k], k) << "step " << step;
        }
        EXPECT_EQ(OstrelProbe::Engine(plug()).ModuleAt(slot), module);
    }
}

// ---- Module switches and solos

TEST_F(ParamChangedTest, SoloIsExclusiveWithoutShiftAndSwitchesTheModuleOn)
{
    User(kComp0_Solo, 1);
    User(kGate0_Solo, 1);
    ExpectBoth(kComp0_Solo, 0);
    ExpectBoth(kGate0_Solo, 1);
    // With shift held, the new solo joins the gate's instead of replacing it.
    User(kSat_Solo, 1, kShiftDrag);
    ExpectBoth(kGate0_Solo, 1);
    ExpectBoth(kSat_Solo, 1);

    Host(kLimit0_offon, 0);
    Host(kLimit0_Solo, 1);
    ExpectBoth(kLimit0_offon, 0);
    ExpectBoth(kGate0_Solo, 1);
    // Back to 0 first, because a solo set to the value it already has does nothing, and the
    // gesture would then not switch the limiter on.
    Host(kLimit0_Solo, 0);
    User(kLimit0_Solo, 1);
    ExpectBoth(kLimit0_offon, 1);
}

TEST_F(ParamChangedTest, SwitchingASoloedModuleOffClearsSolos)
{
    struct {
        // Switching off with a plain click clears every solo, so the gate's goes too. With shift
        // only the module's own solo is cleared.
        IMouseMod mod;
        int gateSolo;
    } const cases[] = {{IMouseMod(true), 0}, {kShiftDrag, 1}};
    for (const auto& c : cases) {
        SetUp();
        Host(kComp0_offon, 1);
        User(kGate0_Solo, 1);
        // Shift is needed here, or this solo would clear the gate's before the case begins.
        User(kComp0_Solo, 1, kShiftDrag);
        User(kComp0_offon, 0, c.mod);
        ExpectBoth(kComp0_Solo, 0);
        ExpectBoth(kGate0_Solo, c.gateSolo);
    }
    // From the host the solo stays.
    SetUp();
    Host(kComp0_offon, 1);
    Host(kComp0_Solo, 1);
    Host(kComp0_offon, 0);
    ExpectBoth(kComp0_Solo, 1);
}

TEST_F(ParamChangedTest, SettingASoloToItsValueChangesNoOtherSolo)
{
    User(kGate0_Solo, 1);
    User(kComp0_Solo, 1, kShiftDrag);
    plug().mSent.clear();
    // There is no shift here, so a real change to 1 would clear the gate's solo. The value is
    // already 1, so nothing moves and nothing is sent.
    User(kComp0_Solo, 1);
    ExpectBoth(kGate0_Solo, 1);
    EXPECT_TRUE(plug().mSent.empty());
}

TEST_F(ParamChangedTest, PlacementIsStoredOnly)
{
    User(kComp0_ProcMode, 3);
    ExpectBoth(kComp0_ProcMode, 3);
    Host(kFilter1_ProcMode, 4);
    ExpectBoth(kFilter1_ProcMode, 4);
}

// Unlike the compressor's switch, this one leaves all solos alone even on a plain click, and the
// host gets a single send, the switch itself.
TEST_F(ParamChangedTest, AnalogNoiseSwitchIsStoredWithoutGestureSideEffects)
{
    User(kGate0_Solo, 1);
    User(kComp0_Solo, 1, kShiftDrag);
    Host(kAnalog_offon, 1);
    EXPECT_EQ(Copy(kAnalog_offon), 1);
    plug().mSent.clear();
    User(kAnalog_offon, 0);
    ExpectBoth(kAnalog_offon, 0);
    ExpectBoth(kGate0_Solo, 1);
    ExpectBoth(kComp0_Solo, 1);
    EXPECT_EQ(plug().mSent, std::vector<int>{kAnalog_offon});
}

} // namespace

namespace {

// ---- GUI commands

void Command(Ostrel& plug, int command)
{
    // The button and modifier keys are not passed here; they come from the Mouse call made before.
    plug.ParamChanged(command);
}

TEST_F(ParamChangedTest, SwitchCommandTogglesShowsAndClearsSolos)
{
    Host(kComp0_offon, 1);
    User(kComp0_Solo, 1);
    User(kGate0_Solo, 1, kShiftDrag);
    // A plain left press: the command switches the compressor off, and with no shift held that
    // clears the gate's solo along with the compressor's own.
    Mouse(true, IMouseMod(true));
    Command(plug(), SlotCommand(kCmdToggleSlotModule, kModComp1));
    Mouse(false);
    ExpectBoth(kComp0_offon, 0);
    ExpectBoth(kModule_DisplayMode, 4);
    ExpectBoth(kComp0_Solo, 0);
    ExpectBoth(kGate0_Solo, 0);

    // Without a gesture nothing happens.
    Command(plug(), SlotCommand(kCmdToggleSlotModule, kModComp1));
    ExpectBoth(kComp0_offon, 0);
    // The right button only shows the panel.
    Host(kModule_DisplayMode, 0);
    // The second flag is the right button. The compressor is off at this point, so a toggle would
    // show as 1.
    Mouse(true, IMouseMod(false, true));
    Command(plug(), SlotCommand(kCmdToggleSlotModule, kModComp1));
    Mouse(false);
    ExpectBoth(kComp0_offon, 0);
    ExpectBoth(kModule_DisplayMode, 4);
}

TEST_F(ParamChangedTest, SoloCommandByButton)
{
    struct {
        const char* name;
        IMouseMod mod;
        int compSolo, compOn, gateSolo;
    } const cases[] = {
        {"left solos, switches on and clears others", IMouseMod(true), 1, 1, 0},
        {"shift keeps others", IMouseMod(true, false, true), 1, 1, 1},
        {"right only shows the panel", IMouseMod(false, true), 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the compressor off and the gate soloed, so one set of checks shows
        // both what the button changes and what it leaves.
        SetUp();
        Host(kComp0_offon, 0);
        User(kGate0_Solo, 1);
        Host(kModule_DisplayMode, 0);
        Mouse(true, c.mod);
        Command(plug(), SlotCommand(kCmdToggleSlotSolo, kModComp1));
        Mouse(false);
        ExpectBoth(kComp0_Solo, c.compSolo);
        ExpectBoth(kComp0_offon, c.compOn);
        ExpectBoth(kGate0_Solo, c.gateSolo);
        ExpectBoth(kModule_DisplayMode, 4);
    }
    // A second left click clears the solo and leaves the module on.
    Mouse(true, IMouseMod(true));
    // The last case used the right button and left the solo at 0. The first command therefore sets
    // the solo and switches the module on, and the second clears only the solo.
    Command(plug(), SlotCommand(kCmdToggleSlotSolo, kModComp1));
    Command(plug(), SlotCommand(kCmdToggleSlotSolo, kModComp1));
    Mouse(false);
    ExpectBoth(kComp0_Solo, 0);
    ExpectBoth(kComp0_offon, 1);
}

TEST_F(ParamChangedTest, ShowCommandOnWheelAndNotForInputMeterOrNoise)
{
    Host(kEQ_DisplayMode, 1);
    Host(kModule_DisplayMode, 2);
    // No button is down; the sixth flag marks the wheel, which is enough for the show command to
    // act.
    Mouse(false, IMouseMod(false, false, false, false, false, true));
    Command(plug(), SlotCommand(kCmdShowSlotModule, kModEQ1));
    Command(plug(), SlotCommand(kCmdShowSlotModule, kModNoise));
    Mouse(false);
    ExpectBoth(kEQ_DisplayMode, 0);
    ExpectBoth(kModule_DisplayMode, 2);
    // The wheel mark is gone after Mouse(false), so the same command now has to leave the panel at
    // 1.
    Host(kEQ_DisplayMode, 1);
    Command(plug(), SlotCommand(kCmdShowSlotModule, kModEQ1));
    ExpectBoth(kEQ_DisplayMode, 1);
}

TEST_F(ParamChangedTest, ResetMetersCommandDropsEveryReadingAndKeepsModeAndReference)
{
    Host(kMeter_mode, int(MeterMode::Rms));
    Host(kMeter_RMSRef, -20.0);
    // A sine for 4000 samples charges the level, the maximum and the follower, so each has
    // something to lose when the command clears it.
    for (LevelMeter& meter : OstrelProbe::Meters(plug()).levels) {
        for (int k = 0; k < 4000; ++k) {
            meter.ProcessSample(0.5 * std::sin(0.05 * k), 0.0, 1);
            meter.Follower().Update(std::fabs(meter.Level() * meter.CalibrationGain()));
        }
    }
    for (GainReductionMeter* total :
         {&OstrelProbe::Meters(plug()).totalLeft, &OstrelProbe::Meters(plug()).totalRight}) {
        total->Update(0.3);
    }
    MeterDisplaySnapshot shown;
    plug().ComputeMeterSnapshot(shown);
    // Proves that a reading is on display before the reset, as "-INF" afterwards would otherwise
    // mean nothing.
    ASSERT_STRNE(shown.sides[0].peakText, "-INF");

    // No button is held: unlike the slot commands, this one needs no gesture.
    Command(plug(), kCmdResetMeters);
    for (const LevelMeter& meter : OstrelProbe::Meters(plug()).levels) {
        EXPECT_EQ(meter.Level(), 0.0);
        EXPECT_EQ(meter.Maximum(), 0.0);
        EXPECT_EQ(meter.Follower().Value(), 0.0);
        EXPECT_EQ(meter.Kind(), MeterKind::Rms);
    }
    for (const GainReductionMeter* total :
         {&OstrelProbe::Meters(plug()).totalLeft, &OstrelProbe::Meters(plug()).totalRight}) {
        EXPECT_EQ(total->value, 0.0);
        EXPECT_EQ(total->peak, 0.0);
        EXPECT_EQ(total->state, GainReductionMeter::kIdle);
    }
    plug().ComputeMeterSnapshot(shown);
    for (const MeterDisplaySnapshot::Side& side : shown.sides) {
        EXPECT_STREQ(side.heldText, "-INF");
        EXPECT_STREQ(side.peakText, "-INF");
        EXPECT_STREQ(side.modeText, "RMS");
        EXPECT_STREQ(side.referenceText, "-20");
    }
    ExpectBoth(kMeter_mode, int(MeterMode::Rms));
    ExpectBoth(kMeter_RMSRef, -20.0);
}

TEST(OstrelSaveAsDefault, CommandWritesTheDefaultPresetFileThatTheNextInstanceLoads)
{
    // The directory and the variable come before the first instance, so that it neither loads nor
    // overwrites the user's own default. Destruction runs in reverse: the variable is restored
    // before the directory object goes.
    TempDir home("save-default");
    ScopedEnv env("XDG_DATA_HOME", home.Path().c_str());
    auto plug = std::make_unique<Ostrel>();
    plug->GetParam(kComp0_thres)->SetValue(-17.5);
    // SetValue alone changes only the parameter object; this call carries the value into the
    // plug-in.
    plug->ParamChanged(kComp0_thres);
    plug->GetParam(kSat_stages)->SetValue(4.0);
    plug->ParamChanged(kSat_stages);
    const std::filesystem::path file = home.Path() + "/Ostrel/RTAS/default.vlp";
    ASSERT_FALSE(std::filesystem::exists(file));

    // No mouse button is down: the command acts all the same.
    plug->ParamChanged(kCmdSaveAsDefault);
    ASSERT_TRUE(std::filesystem::exists(file));
    auto next = std::make_unique<Ostrel>();
    // The second instance receives no set-up, so these values can come only from the file.
    // Parameter and mirror are checked separately, since loading has to fill both.
    EXPECT_EQ(next->GetParam(kComp0_thres)->Value(), -17.5);
    EXPECT_EQ(next->ParamMirror(kComp0_thres).Get(), -17.5);
    EXPECT_EQ(next->ParamMirror(kSat_stages).Get(), 4);
}

TEST_F(ParamChangedTest, OversamplingChangeRebuildsAndIgnoresItsCurrentValue)
{
    // The first call selects 1x and the last returns to it, so this latency has to come back
    // exactly after the larger one at 4x. Modes 0 and 2 stand for the factors 1 and 4.
    const int latency = OstrelProbe::Engine(plug()).LatencySamples();
    Host(kOS_mode, 0);
    EXPECT_EQ(OstrelProbe::Engine(plug()).OversamplingFactor(), 1);
    Host(kOS_mode, 2);
    EXPECT_EQ(OstrelProbe::Engine(plug()).OversamplingFactor(), 4);
    EXPECT_GT(OstrelProbe::Engine(plug()).LatencySamples(), latency);
    Host(kOS_mode, 0);
    EXPECT_EQ(OstrelProbe::Engine(plug()).LatencySamples(), latency);
}

} // namespace

namespace {

// ---- Equalisers

TEST_F(ParamChangedTest, UsingABandSwitchesItsEqualiserAndItOnOnlyByGesture)
{
    Host(kAllEQ0_offon, 0);
    Host(kFilter0MF_offon, 0);
    // Band settings are addressed by their distance from the band's switch, so these tests depend
    // on the order of the parameter list.
    Host(kFilter0MF_offon + 2, 3.0); // gain
    ExpectBoth(kAllEQ0_offon, 0);
    ExpectBoth(kFilter0MF_offon, 0);
    User(kFilter0MF_offon + 2, 4.0);
    ExpectBoth(kAllEQ0_offon, 1);
    ExpectBoth(kFilter0MF_offon, 1);
    // The high-pass too, and the other equaliser is untouched.
    Host(kFilter1HP_offon, 0);
    Host(kAllEQ1_offon, 0);
    User(kFilter1HP_offon + 1, 200.0);
    ExpectBoth(kAllEQ1_offon, 1);
    ExpectBoth(kFilter1HP_offon, 1);
    ExpectBoth(kFilter0HP_offon, Value(kFilter0HP_offon));
}

TEST_F(ParamChangedTest, BandSolosAreExclusiveWithinOneEqualiser)
{
    for (const int base : {int(kAllEQ0_offon), int(kAllEQ1_offon)}) {
        SetUp();
        // The band solos lie at the same distances from the main switch in both equalisers, which
        // lets one loop test the two. Inserting a parameter into these blocks moves them.
        const int hf = base + 14, mf = base + 24, lf = base + 35;
        User(hf, 1);
        User(mf, 1);
        ExpectBoth(hf, 0);
        ExpectBoth(mf, 1);
        User(lf, 1, kShiftDrag);
        ExpectBoth(mf, 1);
        ExpectBoth(lf, 1);
        // The other equaliser's band solos and the module solos stay.
        const int otherHf = (base == kAllEQ0_offon ? int(kAllEQ1_offon) : int(kAllEQ0_offon)) + 14;
        ExpectBoth(otherHf, 0);
        ExpectBoth(kComp0_Solo, 0);
    }
}

} // namespace

namespace {

// ---- Dynamics pairs and saturation

TEST_F(ParamChangedTest, LinkedCompressorsFollowByTheDifferenceOrRefuse)
{
    Host(kComp0_ModLink, 1);
    Host(kComp0_thres, -20.0);
    Host(kComp1_thres, -10.0);
    // Automation moves one side only, and switches nothing on.
    Host(kComp0_offon, 0);
    Host(kComp0_thres, -22.0);
    ExpectBoth(kComp1_thres, -10.0);
    ExpectBoth(kComp0_offon, 0);

    Host(kComp1_offon, 0);
    // The drag starts from the automated -22, not from the earlier -20: the difference is -3,
    // which takes the partner from -10 to -13. Both compressors were off, and the gesture switches
    // on the partner too.
    User(kComp0_thres, -25.0);
    ExpectBoth(kComp1_thres, -13.0);
    ExpectBoth(kComp0_offon, 1);
    ExpectBoth(kComp1_offon, 1);

    // Beyond the partner's range the change is refused.
    const double bottom = plug().GetParam(kComp1_thres)->Min();
    // One above its lowest value, the partner cannot follow a drag of -5, so the dragged threshold
    // returns to -20 and the partner stays.
    Host(kComp1_thres, bottom + 1.0);
    Host(kComp0_thres, -20.0);
    User(kComp0_thres, -25.0);
    ExpectBoth(kComp0_thres, -20.0);
    ExpectBoth(kComp1_thres, bottom + 1.0);
}

TEST_F(ParamChangedTest, LinkedSwitchesAndEnumerationsAreCopiedAndOnlyThePairOfTheIndexActs)
{
    Host(kLimit0_ModLink, 1);
    User(kLimit0_Autorelease, 1);
    ExpectBoth(kLimit1_Autorelease, 1);
    // Noted before the ceiling is dragged, to show that the link moves the partner's matching
    // parameter and not its neighbours.
    const double release = Value(kLimit1_Release);
    const double gain = Value(kLimit1_Gain);
    User(kLimit0_Ceiling, -2.0);
    ExpectBoth(kLimit1_Release, release);
    ExpectBoth(kLimit1_Gain, gain);
    // Without the link nothing follows.
    Host(kGate0_ModLink, 0);
    User(kGate0_rangemode, 1);
    ExpectBoth(kGate1_rangemode, Value(kGate1_rangemode));
    EXPECT_EQ(Copy(kGate1_rangemode), 0);
}

TEST_F(ParamChangedTest, SaturationSettingSwitchesItOnByGesture)
{
    Host(kSat_offon, 0);
    Host(kSat_driveodd, 30.0);
    ExpectBoth(kSat_offon, 0);
    // The host has already set 30 with the module still off, so it is the gesture and not the
    // setting that switches it on.
    User(kSat_driveodd, 40.0);
    ExpectBoth(kSat_offon, 1);
    ExpectBoth(kSat_driveodd, 40.0);
}

TEST_F(ParamChangedTest, SwitchingAPairLinkOnCopiesNothingUntilTheNextGesture)
{
    struct {
        int link;
        int module;
        // The two sides start apart, so copying one to the other when the link goes on would show
        // at once.
        int first, second;
        double a, b;
    } const cases[] = {
        {kComp0_ModLink, kModComp1, kComp0_thres, kComp1_thres, -20.0, -10.0},
        {kGate0_ModLink, kModGate1, kGate0_thres, kGate1_thres, -50.0, -30.0},
        {kDees0_ModLink, kModDeesser1, kDees0_Gain, kDees1_Gain, 3.0, -6.0},
        {kLimit0_ModLink, kModLimit1, kLimit0_Gain, kLimit1_Gain, 6.0, 12.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        SetUp();
        Host(c.first, c.a);
        Host(c.second, c.b);
        plug().mSent.clear();
        User(c.link, 1);
        EXPECT_EQ(OstrelProbe::Engine(plug()).GetModules().Strip(c.module).ModLink, 1);
        ExpectBoth(c.first, c.a);
        ExpectBoth(c.second, c.b);
        EXPECT_EQ(plug().mSent, std::vector<int>{c.link});
        // Now the partner follows by the difference: the compressors go from -20 and -10 to -21
        // and -11, keeping their distance.
        User(c.first, c.a - 1.0);
        ExpectBoth(c.second, c.b - 1.0);
    }
}

TEST_F(ParamChangedTest, SaturationModeSetsBothStagesUpAndSwitchesOnOnlyByGesture)
{
    Host(kSat_offon, 0);
    // The drive comes first, so that the mode change has to carry the 50 into both stages.
    Host(kSat_driveodd, 50.0);
    Host(kSat_mode, 2);
    ExpectBoth(kSat_offon, 0);
    for (const SaturationStage& stage : OstrelProbe::Engine(plug()).GetModules().sat.stages) {
        EXPECT_EQ(stage.mode, 2);
        EXPECT_EQ(stage.classicDrive, 50.0);
    }
    User(kSat_mode, 3);
    ExpectBoth(kSat_offon, 1);
    for (const SaturationStage& stage : OstrelProbe::Engine(plug()).GetModules().sat.stages) {
        EXPECT_EQ(stage.mode, 3);
    }
    // The same mode again switches nothing on.
    Host(kSat_offon, 0);
    // Choosing the mode already set is no change, so even a gesture leaves the module off.
    User(kSat_mode, 3);
    ExpectBoth(kSat_offon, 0);
}

} // namespace

namespace {

// ---- Side chain

TEST_F(ParamChangedTest, LinkedCutsKeepTheirRatioOnAGestureHighCutFirst)
{
    Host(kGate0_SCLCHCLink, 1);
    Host(kGate0_SCLCf, 100.0);
    Host(kGate0_SCHCf, 1000.0);
    // The high cut doubles, so the low cut goes from 100 to 200. The next drag divides the low cut
    // by 4, which takes the high cut from 2000 to 500.
    User(kGate0_SCHCf, 2000.0);
    ExpectBoth(kGate0_SCLCf, 200.0);
    User(kGate0_SCLCf, 50.0);
    ExpectBoth(kGate0_SCHCf, 500.0);
    // From the host the other cut stays.
    Host(kGate0_SCHCf, 4000.0);
    ExpectBoth(kGate0_SCLCf, 50.0);
}

TEST_F(ParamChangedTest, ACutMovedByTheRatioIsFollowedOnlyByItsOwnLaterChanges)
{
    Host(kComp0_ModLink, 1);
    Host(kComp0_SCLCHCLink, 1);
    Host(kComp0_SCLCf, 100.0);
    Host(kComp0_SCHCf, 1000.0);
    Host(kComp1_SCLCf, 300.0);
    Host(kComp1_SCHCf, 3000.0);
    // Two links act at once. Within the module the low cut follows by ratio, from 100 to 200;
    // between the modules the high cut follows by difference, from 3000 to 4000. The partner's low
    // cut stays at 300, because the ratio's move is not passed on.
    User(kComp0_SCHCf, 2000.0);
    ExpectBoth(kComp0_SCLCf, 200.0);
    ExpectBoth(kComp1_SCHCf, 4000.0);
    ExpectBoth(kComp1_SCLCf, 300.0);
    // The partner follows the next drag of the moved cut by that drag alone, from 200 Hz.
    Host(kComp0_SCLCHCLink, 0);
    // The difference is +50, so the partner goes to 350. Measured from the old 100 Hz it would be
    // +150, and the partner would land at 450.
    User(kComp0_SCLCf, 250.0);
    ExpectBoth(kComp1_SCLCf, 350.0);
}

TEST_F(ParamChangedTest, SideChainMonitorIsExclusiveOnAGesture)
{
    // From the host two monitors can be on together; the gesture on the gate's then clears those
    // of the other modules, whatever their kind.
    Host(kComp1_SCMonitor, 1);
    Host(kDees0_SCMonitor, 1);
    ExpectBoth(kComp1_SCMonitor, 1);
    User(kGate1_SCMonitor, 1);
    ExpectBoth(kGate1_SCMonitor, 1);
    ExpectBoth(kComp1_SCMonitor, 0);
    ExpectBoth(kDees0_SCMonitor, 0);
}

TEST_F(ParamChangedTest, LinkedSideChainSettingsFollowThePartner)
{
    Host(kComp0_ModLink, 1);
    // The link is stored under the first compressor but works both ways: here the second one
    // leads.
    User(kComp1_SCLCSlope, 3);
    ExpectBoth(kComp0_SCLCSlope, 3);
    Host(kComp0_ModLink, 0);
    User(kComp1_SCLCSlope, 1);
    ExpectBoth(kComp0_SCLCSlope, 3);
}

} // namespace
