// The process object: lifecycle, host control publication, both directions of automation, host identity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/rtas/CPluginControl_Linear.h"
#include "platform/rtas/CPluginControl_OnOff.h"
#include "tests/host/rtas/HostedProcess.h"

namespace {
// The top of the continuous control encoding, the largest signed 32-bit integer. The bottom of a
// parameter's range travels as 0.
constexpr double kFull = 2147483647.0;
using T = TestStripPlugin;
} // namespace

TEST(PluginProcess, AttachingSizesBlocksToTheHostsAndDropsEmptyPresets)
{
    HostedProcess hosted;
    EXPECT_EQ(hosted.plugin->BlockSize(), 64);
    // None of the plug-in's own presets was filled before it was attached, so none is left.
    EXPECT_EQ(hosted.plugin->NPresets(), 0);
    EXPECT_EQ(hosted.plugin->SampleRate(), 48000.0);
    // Attaching has to reset the plug-in exactly once, since its buffers depend on the block size
    // and rate it gets there.
    EXPECT_EQ(hosted.plugin->mResets, 1);

    HostedProcess::Setup noBlock;
    // A host that names no block size gets the fallback of 32 instead of buffers of length zero.
    noBlock.maxBlock = 0;
    HostedProcess fallback(noBlock);
    EXPECT_EQ(fallback.plugin->BlockSize(), 32);
}

TEST(PluginProcess, DeletingTheProcessDeletesThePlugIn)
{
    // Compared with the count at the start and not with zero, so that instances living elsewhere
    // in the test program do not matter. The inner scope ends the host object, and with it the
    // process and the plug-in.
    const int before = T::sLiving;
    {
        HostedProcess hosted;
        EXPECT_EQ(T::sLiving, before + 1);
    }
    EXPECT_EQ(T::sLiving, before);
}

TEST(PluginProcess, PublishesMasterBypassThenOneControlPerParameter)
{
    HostedProcess hosted;
    PluginProcessRTAS& process = *hosted.process;
    // Control 1 is the master bypass and parameter p sits at control p + 2, so the five parameters
    // take controls 2 to 6.
    ASSERT_EQ(process.ControlCount(), T::kNumParams + 1);
    EXPECT_EQ(process.MasterBypassIndex(), 1);
    const CPluginControl* bypass = process.GetControl(1);
    EXPECT_EQ(bypass->Kind(), ControlKind::OnOff);
    EXPECT_EQ(FourCCText(bypass->Code()), "bypa");
    // One string holds the name in four lengths, split by line breaks from the longest to the
    // shortest.
    EXPECT_EQ(bypass->Name(), "Master Bypass\nMastrByp\nMByp\nByp");
    EXPECT_EQ(bypass->Value(), 0);
    EXPECT_TRUE(bypass->IsAutomatable());

    const struct {
        int param;
        ControlKind kind;
        double min, max, step, defaultValue;
    } expected[] = {
        {T::kMode, ControlKind::List, 0, 4, 1, 2},          // default of the parameter
        {T::kGain, ControlKind::Linear, -12, 12, 0.1, 3.0}, // value at publication
        {T::kStages, ControlKind::Discrete, 1, 5, 1, 1},
        {T::kCeiling, ControlKind::Linear, -60, 0, -0.1, -0.3}, // negative step kept
        {T::kSwitch, ControlKind::List, 0, 1, 1, 1},
    };
    for (const auto& e : expected) {
        const CPluginControl* control = process.GetControl(HostedProcess::Control(e.param));
        ASSERT_NE(control, nullptr);
        // The codes run on with the parameter index: parameter 0 has 0x206C6420 and parameter 1
        // has 0x206C6421. Reordering the parameters would therefore change which code belongs to
        // which.
        EXPECT_EQ(control->Code(), 0x206C6420u + unsigned(e.param));
        EXPECT_EQ(control->Name(), hosted.plugin->GetParam(e.param)->ParamName());
        EXPECT_EQ(control->Kind(), e.kind) << e.param;
        EXPECT_EQ(control->PlainMin(), e.min) << e.param;
        EXPECT_EQ(control->PlainMax(), e.max) << e.param;
        EXPECT_EQ(control->PlainStep(), e.step) << e.param;
        EXPECT_NEAR(control->PlainDefault(), e.defaultValue, 1e-12) << e.param;
        EXPECT_TRUE(control->IsAutomatable());
    }
}

TEST(PluginProcess, ListEntriesAreInValueOrder)
{
    HostedProcess hosted;
    const auto* list =
        static_cast<const CPluginControl_List*>(hosted.process->GetControl(HostedProcess::Control(T::kMode)));
    // An entry's position is the control value it stands for, so value 4 shows "Comp1". Sorting
    // the entries by name would break that link.
    EXPECT_EQ(list->Entries(), (std::vector<std::string>{"Gate1", "Gate2", "Deesser1", "Deesser2", "Comp1"}));
    const auto* toggle = static_cast<const CPluginControl_List*>(
        hosted.process->GetControl(HostedProcess::Control(T::kSwitch)));
    // The switch is published as a list of two entries, unlike the master bypass, which is an
    // on/off control.
    EXPECT_EQ(toggle->Entries(), (std::vector<std::string>{"off", "on"}));
}

TEST(PluginProcess, HostChangeReachesTheParameterAndIsNotSentBack)
{
    HostedProcess hosted;
    const int gain = HostedProcess::Control(T::kGain);
    const auto* control = static_cast<const CPluginControl_Continuous*>(hosted.process->GetControl(gain));
    // On the range of -12 to 12, -7.25 lies at 4.75 / 24, about 0.198 of the full encoding.
    hosted.process->HostSetControlValue(gain, control->ConvertContinuousToControl(-7.25));
    // The encoding is whole numbers, so the value may come back off by a fraction of a step. The
    // tolerance is one step, 24 dB divided by the full range.
    EXPECT_NEAR(hosted.plugin->GetParam(T::kGain)->Value(), -7.25, 24.0 / kFull);
    EXPECT_EQ(hosted.plugin->mChanged, std::vector<int>{T::kGain});
    // Sending a host change back to the host could start an endless exchange, so nothing may be
    // logged.
    EXPECT_TRUE(hosted.log.values.empty());

    // A discrete control carries the plain value itself, with no scaling.
    hosted.process->HostSetControlValue(HostedProcess::Control(T::kStages), 4);
    EXPECT_EQ(hosted.plugin->GetParam(T::kStages)->Value(), 4.0);
}

TEST(PluginProcess, MasterBypassAndInvalidIndicesNeverReachTheHandler)
{
    HostedProcess hosted;
    hosted.process->HostSetControlValue(1, 1);
    EXPECT_TRUE(hosted.process->IsBypassed());
    // Valid controls run from 1 to 6, so 0 and 99 lie outside on both sides and must be ignored.
    // The bypass is valid but belongs to no parameter, so the process keeps it to itself.
    hosted.process->ApplyHostControlChange(0);
    hosted.process->ApplyHostControlChange(99);
    EXPECT_TRUE(hosted.plugin->mChanged.empty());
}

TEST(PluginProcess, GuiChangeGoesToTheHostAndTheEchoComesBack)
{
    HostedProcess hosted;
    hosted.plugin->BeginParamGesture(T::kMode);
    // The GUI speaks in normalized values: 1.0 on the range of 0 to 4 is 4, and that number is
    // what the host receives.
    hosted.plugin->SetParameterFromGUI(T::kMode, 1.0); // "Comp1", value 4
    hosted.plugin->EndParamGesture(T::kMode);
    const int mode = HostedProcess::Control(T::kMode);
    // A touch is logged as the control index with 1 at the start of a gesture and 0 at its end.
    // Touches and values are in separate logs, so their order relative to each other is not
    // checked here.
    EXPECT_EQ(hosted.log.touches, (std::vector<std::pair<int, int>>{{mode, 1}, {mode, 0}}));
    EXPECT_EQ(hosted.log.values, (std::vector<std::pair<int, int>>{{mode, 4}}));
    EXPECT_EQ(hosted.process->GetControl(mode)->ValueText(4), "Comp1");
    // The library's echo runs the handler once more on the same thread (the lock is recursive).
    EXPECT_EQ(hosted.plugin->mChanged, (std::vector<int>{T::kMode, T::kMode}));
    EXPECT_EQ(hosted.plugin->GetParam(T::kMode)->Value(), 4.0);
}

TEST(PluginProcess, DoublesTravelInTheContinuousEncoding)
{
    HostedProcess hosted;
    hosted.plugin->SetParameterFromGUI(T::kCeiling, 0.5); // -30 dB
    ASSERT_EQ(hosted.log.values.size(), 1u);
    // Half of the full range is 1073741823.5, which llround takes away from zero to 1073741824.
    // The sender has to round in the same way, as the comparison is exact.
    const double expected = std::llround((-30.0 + 60.0) / 60.0 * kFull);
    EXPECT_EQ(hosted.log.values[0].second, expected);
    // The echo decodes the rounded number, so the parameter may end up slightly off -30 but by
    // less than one step.
    EXPECT_NEAR(hosted.plugin->GetParam(T::kCeiling)->Value(), -30.0, 60.0 / kFull);
}

TEST(PluginProcess, SendAllParamGesturesFramesEveryParameter)
{
    HostedProcess hosted;
    hosted.plugin->SendAllParamGestures();
    // There are two touches and one value per parameter, so parameter p owns touches 2p and 2p + 1
    // and value p.
    ASSERT_EQ(hosted.log.touches.size(), 2u * T::kNumParams);
    ASSERT_EQ(hosted.log.values.size(), std::size_t(T::kNumParams));
    for (int p = 0; p < T::kNumParams; ++p) {
        EXPECT_EQ(hosted.log.touches[2 * p], std::make_pair(HostedProcess::Control(p), 1));
        EXPECT_EQ(hosted.log.touches[2 * p + 1], std::make_pair(HostedProcess::Control(p), 0));
        EXPECT_EQ(hosted.log.values[p].first, HostedProcess::Control(p));
    }
}

TEST(PluginProcess, AutomatableAnswers)
{
    HostedProcess hosted;
    std::int16_t answer = -1;
    // These are the master bypass, the first parameter and the last one. Index 7 is the first
    // without a control.
    for (int index : {1, 2, 6}) {
        hosted.process->ControlAutomatable(index, &answer);
        EXPECT_EQ(answer, 1) << index;
    }
    hosted.process->ControlAutomatable(7, &answer);
    // The answer still held 1 from the loop, so the 0 shows that an invalid index gets a written
    // answer and does not leave the old one standing.
    EXPECT_EQ(answer, 0);
}

TEST(PluginProcess, HostIsProToolsWithTheEnginesVersion)
{
    HostedProcess hosted;
    EXPECT_EQ(hosted.process->HostVersion(), 80 * 4096 + 16);
    // The plug-in reports the same number the process gives, 80 * 4096 + 16 = 327696.
    EXPECT_EQ(hosted.plugin->HostId(), 2);
    EXPECT_EQ(hosted.plugin->HostVersion(), 80 * 4096 + 16);
    EXPECT_EQ(hosted.plugin->TransportSamplePosition(), 0);
    EXPECT_EQ(hosted.plugin->TransportTempo(), 0.0);
    // Unusual values, so that a default written by the call would show. They must come back
    // unchanged because there is no time signature to report.
    int numerator = 7, denominator = 9;
    hosted.plugin->TransportTimeSignature(&numerator, &denominator);
    EXPECT_EQ(numerator, 7);
    EXPECT_EQ(denominator, 9);
}

TEST(PluginProcess, ResizeAsksTheHostWithTheWindowMessage)
{
    HostedProcess hosted;
    EXPECT_TRUE(hosted.plugin->RequestEditorResize(1254, 1110, 1));
    ASSERT_EQ(hosted.log.messages.size(), 1u);
    const auto& message = hosted.log.messages[0];
    // The message is nine 4-byte words followed by a 2-byte length, 36 + 2 = 38 bytes. The checks
    // below cover all of them, and none carries the requested width or height.
    ASSERT_EQ(message.size(), 38u);
    auto word = [&](int offset) {
        std::int32_t value;
        // Copying the bytes avoids reading integers through a pointer into byte storage that may
        // not be aligned.
        std::memcpy(&value, message.data() + offset, 4);
        return value;
    };
    // The process's own id appears twice, here and again at offset 20.
    EXPECT_EQ(word(0), hosted.process->MessageId());
    EXPECT_EQ(FourCCText(word(4)), "SETV");
    EXPECT_EQ(FourCCText(word(8)), "WNRS");
    EXPECT_EQ(FourCCText(word(12)), "DGDN");
    EXPECT_EQ(FourCCText(word(16)), "Proc");
    EXPECT_EQ(word(20), hosted.process->MessageId());
    EXPECT_EQ(word(24), 0);
    EXPECT_EQ(word(28), 0);
    EXPECT_EQ(word(32), 0);
    std::int16_t length;
    std::memcpy(&length, message.data() + 36, 2);
    // The length field counts the whole message, including its own two bytes.
    EXPECT_EQ(length, 38);
}
