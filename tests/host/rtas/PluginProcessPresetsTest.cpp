// The host's presets: count, names and selection of the factory slots, and preset files by path,
// with the controls following and a refused file changing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/IStateChunk.h"
#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/host/rtas/HostedProcess.h"

namespace {
using T = TestStripPlugin;

// Returns the written state as one byte string, so that two states can be compared with a plain
// ==. The length is passed explicitly, which keeps zero bytes inside the chunk from ending the
// string early.
std::string StateOf(PluginRTAS& plugin)
{
    IStateChunk state;
    EXPECT_TRUE(plugin.WriteState(&state));
    return {reinterpret_cast<const char*>(state.GetBytes()), std::size_t(state.Size())};
}

// The hosted test plug-in with a working slot and two factory presets, as the plug-in class makes
// them (slot 0 the working preset, then the factory presets).
struct PresetHost : HostedProcess {
    // The base has already attached the plug-in by now, and attaching drops its empty presets. The
    // three calls therefore fill slots 0, 1 and 2 in this order: "Init" becomes the working
    // preset, "Loud" host preset 0 and "Quiet" host preset 1.
    PresetHost()
    {
        plugin->AppendPresetFromNamedParams("Init", {});
        plugin->AppendPresetFromNamedParams("Loud", {{T::kGain, 9.0}, {T::kSwitch, 1}, {T::kStages, 4}});
        plugin->AppendPresetFromNamedParams("Quiet", {{T::kGain, -6.0}});
        // Emptied last, so that a test sees only the handler calls it causes itself.
        plugin->mChanged.clear();
    }

    // The preset file the plug-in's own save writes, with gain and stages moved first.
    std::string SaveFile(const ostrel::test::TempDir& dir, const char* name)
    {
        IParam* gain = plugin->GetParam(T::kGain);
        IParam* stages = plugin->GetParam(T::kStages);
        // ADD_FAILURE with a return stands in for an ASSERT, which gtest allows only in functions
        // returning void.
        if (!gain || !stages) {
            ADD_FAILURE() << "the test plug-in has no gain or stages";
            return {};
        }
        const double gainBefore = gain->Value();
        gain->SetValue(-4.5);
        stages->SetValue(2);
        StrBuf folder((dir.Path() + "/").c_str());
        StrBuf presetName(name);
        EXPECT_TRUE(plugin->SavePresetXMLFile("Velmorande", "Ostrel", "1.0.0", &folder, StrBuf(name),
                                              StrBuf(".vlp"), &presetName, false, false, nullptr));
        // Moving both values away again means that a later load has something to change: -4.5 and
        // 2 can then come only from the file.
        gain->SetValue(gainBefore);
        stages->SetValue(1);
        return dir.File(std::string(name) + ".vlp");
    }
};
} // namespace

TEST(PluginProcessPresets, FactorySlotsAreTheHostsPresetsInSlotOrder)
{
    PresetHost host;
    // Starts at a value that is no valid answer, so a call that returned OK without writing would
    // show. Three slots less the working one give 2.
    int count = -1;
    EXPECT_EQ(host.process->PresetCount(&count), kStatusOK);
    EXPECT_EQ(count, 2);
    std::string name;
    EXPECT_EQ(host.process->PresetName(0, &name), kStatusOK);
    EXPECT_EQ(name, "Loud");
    EXPECT_EQ(host.process->PresetName(1, &name), kStatusOK);
    EXPECT_EQ(name, "Quiet");
    // With two factory presets the valid indices are 0 and 1, so these are the nearest values
    // outside on either side.
    for (int bad : {-1, 2}) {
        EXPECT_EQ(host.process->PresetName(bad, &name), kStatusBadArgument);
        EXPECT_EQ(host.process->SelectPreset(bad), kStatusBadArgument);
    }
}

TEST(PluginProcessPresets, SelectRecallsThroughTheWorkingSlotAndTheControlsFollow)
{
    PresetHost host;
    // Host preset 0 is slot 1. Its chunk is taken before the selection, to be compared with the
    // slot afterwards.
    const IStateChunk factory = host.plugin->GetPresetSlot(1)->mChunk;
    const std::uint32_t counter = host.process->StateChangeCounter();
    ASSERT_EQ(host.process->SelectPreset(0), kStatusOK);

    EXPECT_NEAR(host.plugin->GetParam(T::kGain)->Value(), 9.0, 1e-6);
    EXPECT_EQ(host.plugin->GetParam(T::kSwitch)->Value(), 1.0);
    EXPECT_EQ(host.plugin->GetParam(T::kStages)->Value(), 4.0);
    // Selecting host preset 0 leaves slot 0 current, now with the name "Loud". The recalled data
    // is worked on there and not in slot 1.
    EXPECT_EQ(host.plugin->CurrentPresetIndex(), 0);
    EXPECT_STREQ(host.plugin->PresetName(0).Get(), "Loud");
    // The factory slot itself is never written.
    EXPECT_EQ(host.plugin->GetPresetSlot(1)->mChunk.Size(), factory.Size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(host.plugin->GetPresetSlot(1)->mChunk.GetBytes()),
                          std::size_t(factory.Size())),
              std::string(reinterpret_cast<const char*>(factory.GetBytes()), std::size_t(factory.Size())));
    // The handler ran and the host's controls hold the new values.
    EXPECT_NE(std::find(host.plugin->mChanged.begin(), host.plugin->mChanged.end(), int(T::kGain)),
              host.plugin->mChanged.end());
    std::int32_t stages = 0;
    // The qualified name calls the library base class's own version without virtual dispatch, so
    // this reads what the library holds for the control.
    host.process->CEffectProcess::ReadControlValue(HostedProcess::Control(T::kStages), &stages);
    EXPECT_EQ(host.process->DecodeDiscreteValue(HostedProcess::Control(T::kStages), stages), 4);
    std::int32_t gain = 0;
    host.process->CEffectProcess::ReadControlValue(HostedProcess::Control(T::kGain), &gain);
    EXPECT_NEAR(host.process->DecodeContinuousValue(HostedProcess::Control(T::kGain), gain), 9.0, 1e-6);
    // Only a difference from the earlier reading is required here, not a particular number of
    // steps.
    EXPECT_NE(host.process->StateChangeCounter(), counter);
}

TEST(PluginProcessPresets, PresetFileLoadsUnderItsNameAndTheControlsFollow)
{
    ostrel::test::TempDir dir("presets");
    PresetHost host;
    const std::string path = host.SaveFile(dir, "Mine");
    std::string name;
    ASSERT_EQ(host.process->LoadPresetFile(path.c_str(), &name), kStatusOK);
    // The name comes back without folder or extension, and further down slot 0 is expected to
    // carry the same one.
    EXPECT_EQ(name, "Mine");
    EXPECT_NEAR(host.plugin->GetParam(T::kGain)->Value(), -4.5, 1e-6);
    EXPECT_EQ(host.plugin->GetParam(T::kStages)->Value(), 2.0);
    EXPECT_STREQ(host.plugin->PresetName(0).Get(), "Mine");
    std::int32_t gain = 0;
    host.process->CEffectProcess::ReadControlValue(HostedProcess::Control(T::kGain), &gain);
    EXPECT_NEAR(host.process->DecodeContinuousValue(HostedProcess::Control(T::kGain), gain), -4.5, 1e-6);
}

TEST(PluginProcessPresets, RefusedFilesChangeNothing)
{
    ostrel::test::TempDir dir("presets");
    PresetHost host;
    const std::string good = host.SaveFile(dir, "Good");
    const std::string text = ostrel::test::ReadWholeFile(good);
    // The maker's name is 10 characters long and its replacement 7, so the document stays well
    // formed XML but names another maker.
    const std::string foreign = [&] {
        std::string t = text;
        t.replace(t.find("Velmorande"), 10, "Someone");
        return t;
    }();
    const std::pair<const char*, std::string> files[] = {
        {"truncated.vlp", text.substr(0, text.size() / 2)},
        {"foreign.vlp", foreign},
        {"empty.vlp", ""},
    };
    // "Quiet" puts the gain at -6.0, which differs from the -4.5 in the saved file, so a partly
    // applied file would alter the state. The snapshot and the two clears must follow this call,
    // because a selection itself runs the handler and moves the controls.
    host.process->SelectPreset(1);
    const std::string before = StateOf(*host.plugin);
    host.plugin->mChanged.clear();
    host.log.values.clear();
    std::string name = "untouched";
    for (const auto& [file, bytes] : files) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the load below opens it.
        std::ofstream(dir.File(file), std::ios::binary) << bytes;
        EXPECT_EQ(host.process->LoadPresetFile(dir.File(file).c_str(), &name), kStatusFailed) << file;
    }
    // The status tells two refusals apart: a file that can be opened but has unusable content
    // gives kStatusFailed, while a directory, a missing file or a null path gives
    // kStatusBadArgument.
    EXPECT_EQ(host.process->LoadPresetFile(dir.Path().c_str(), &name), kStatusBadArgument);
    EXPECT_EQ(host.process->LoadPresetFile(dir.File("missing.vlp").c_str(), &name), kStatusBadArgument);
    EXPECT_EQ(host.process->LoadPresetFile(nullptr, &name), kStatusBadArgument);
    EXPECT_EQ(StateOf(*host.plugin), before);
    EXPECT_STREQ(host.plugin->PresetName(0).Get(), "Quiet");
    EXPECT_TRUE(host.plugin->mChanged.empty());
    EXPECT_TRUE(host.log.values.empty());
    // The name variable went through all six refused loads, so none of them may write it.
    EXPECT_EQ(name, "untouched");
}
