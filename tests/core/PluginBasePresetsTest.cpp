// Preset slots: the builders, recall, names and storing the live state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/core/StateTestPlugin.h"

namespace {

using P = StateTestPlugin;

// The values a slot's document holds, read into a fresh plug-in without the filter.
std::vector<double> SlotValues(P& plug, int slot)
{
    // Reading into a separate plug-in leaves the live values and handler log of plug alone, so a
    // test can still compare them afterwards. ReadState clamps, so a stored 99 for In Volume L
    // would come back from here as 24; SlotText is the way to see the 99.
    P reader;
    EXPECT_GT(reader.ReadState(&plug.GetPresetSlot(slot)->mChunk, 0), 0);
    return reader.Values();
}

// The slot's document text, to see values that recall would clamp.
std::string SlotText(const P& plug, int slot)
{
    // The slot's chunk holds one record: a four-byte length, then the text. The text therefore
    // starts at offset 4 and is four bytes shorter than the chunk.
    const IStateChunk& chunk = plug.GetPresetSlot(slot)->mChunk;
    return std::string(reinterpret_cast<const char*>(chunk.GetBytes()) + 4,
                       static_cast<size_t>(chunk.Size() - 4));
}

} // namespace

TEST(PluginBasePresets, NamedPairsFillTheFirstUnusedSlot)
{
    P plug;
    plug.Set(P::kRatio, 8.0);
    // The document gets two elements with the same name, and reading applies both to the lower
    // index. kDupSecond starts at 7, so kDupFirst has to be 7 too, or the comparison of slot 0
    // with the live values would fail.
    plug.Set(P::kDupFirst, 7.0); // alike-named parameters both read the later element
    plug.MakePresetFromNamedParams("Working", {});
    plug.MakePresetFromNamedParams("Loud",
                                   {{P::kInVolume, 6.5}, {P::kMode, 2}, {P::kMode, 0}, {P::kTrim, 9.999e-8}});
    ASSERT_TRUE(plug.GetPresetSlot(0)->mInitialized);
    ASSERT_TRUE(plug.GetPresetSlot(1)->mInitialized);
    EXPECT_FALSE(plug.GetPresetSlot(2)->mInitialized);
    EXPECT_STREQ(plug.GetPresetSlot(1)->mName, "Loud");
    EXPECT_EQ(SlotValues(plug, 0), plug.Values()) << "no pairs: every current value";
    // Slot 1 mixes three sources: pairs that were given, a repeated pair for kMode where 0
    // replaces the earlier 2, and live values for parameters without a pair. The ratio shows the
    // last one: it reads the live 8, not the default 4.
    const std::vector<double> loud = SlotValues(plug, 1);
    EXPECT_EQ(loud[P::kInVolume], 6.5);
    EXPECT_EQ(loud[P::kMode], 0.0) << "the later pair wins";
    EXPECT_EQ(loud[P::kTrim], 0.0) << "the marker stands for the current value";
    EXPECT_EQ(loud[P::kRatio], 8.0);
    EXPECT_TRUE(plug.mChanged.empty()) << "builders change no parameter";
}

TEST(PluginBasePresets, BuildersStoreValuesUnclampedAndRecallClamps)
{
    P plug;
    plug.MakePresetFromNamedParams("Hot", {{P::kInVolume, 99.0}, {P::kMode, 2.9}});
    // The check has to look at the text, because a read would already have clamped the 99. The
    // mode's 2.9 loses its fraction and is stored as 2, not rounded up to 3.
    EXPECT_NE(SlotText(plug, 0).find("name=\"In Volume L\" val=\"99.000000\""), std::string::npos);
    EXPECT_NE(SlotText(plug, 0).find("name=\"Mode\" val=\"2.000000\""), std::string::npos)
        << "enumerations read whole numbers";
    // The slot still holds 99, so the limit of 24 is applied during recall and not when the slot
    // is built.
    ASSERT_TRUE(plug.RecallPreset(0, true));
    EXPECT_EQ(plug.Value(P::kInVolume), 24.0);
}

TEST(PluginBasePresets, EveryBuilderFillsItsSlot)
{
    // Three slots give indices 0 to 2. The next two builders take slots 0 and 1 in turn, and the
    // explicit index fills slot 2.
    P plug(3);
    plug.Set(P::kFreq, 440.0);
    std::vector<double> values = plug.Values();
    values[P::kRatio] = 12.0;
    plug.MakePresetFromValues("Values", values);
    plug.MakePresetFromDefaults("Defaults");
    plug.SetPresetFromNamedParams(2, "Set", {{P::kFreq, 100.0}});
    // Index 3 is one past the end here, so the call is ignored. It must stay before the append,
    // which creates slot 3 and would make the index valid.
    plug.SetPresetFromNamedParams(3, "Outside", {{P::kFreq, 100.0}});
    // The pairs for parameters 99 and -1 are skipped without spoiling the valid one, so slot 3
    // still gets its volume of -6.
    plug.AppendPresetFromNamedParams("Appended", {{P::kInVolume, -6.0}, {99, 1.0}, {-1, 1.0}});
    IPresetSlot outside(0);
    plug.FillPresetWithDefaults(&outside, "Factory Default");
    plug.FillPresetWithDefaults(nullptr, "none");
    plug.FillPresetFromNamedParams(nullptr, "none", {});

    ASSERT_EQ(plug.NPresets(), 4);
    EXPECT_EQ(SlotValues(plug, 0)[P::kRatio], 12.0);
    EXPECT_EQ(SlotValues(plug, 1)[P::kFreq], 1000.0) << "defaults, not the current 440";
    EXPECT_EQ(SlotValues(plug, 2)[P::kFreq], 100.0);
    EXPECT_STREQ(plug.GetPresetSlot(2)->mName, "Set");
    EXPECT_EQ(SlotValues(plug, 3)[P::kInVolume], -6.0);
    EXPECT_TRUE(plug.GetPresetSlot(3)->mAppendedAtRunTime);
    EXPECT_FALSE(plug.GetPresetSlot(2)->mAppendedAtRunTime);
    EXPECT_TRUE(outside.mInitialized);
    EXPECT_STREQ(outside.mName, "Factory Default");

    // All four slots are initialized by now, the appended one included, so there is no unused slot
    // to find and the list doesn't grow.
    plug.MakePresetFromDefaults("No room");
    EXPECT_EQ(plug.NPresets(), 4) << "with every slot filled the first-unused builders do nothing";
}

TEST(PluginBasePresets, DropUnusedPresetsKeepsOrder)
{
    // Slots 1 and 3 stay unused and are dropped. The rest close up without changing order, so the
    // slot from index 4 ends at index 2. Indices held from before the call are therefore no longer
    // valid.
    P plug(5);
    for (int i : {0, 2, 4})
        plug.SetPresetFromNamedParams(i, ("kept " + std::to_string(i)).c_str(), {});
    plug.DropUnusedPresets();
    ASSERT_EQ(plug.NPresets(), 3);
    EXPECT_STREQ(plug.GetPresetSlot(0)->mName, "kept 0");
    EXPECT_STREQ(plug.GetPresetSlot(1)->mName, "kept 2");
    EXPECT_STREQ(plug.GetPresetSlot(2)->mName, "kept 4");
}

TEST(PluginBasePresets, FilteredRecallLeavesGlobalSettingsAndRenamesTheWorkingSlot)
{
    P plug(1);
    plug.MakePresetFromNamedParams("Working", {});
    plug.AppendPresetFromNamedParams("Kick Drum", {{P::kBypass, 1}, {P::kRatio, 6.0}});
    // With the filter on, the stored Bypass of 1 is not applied, while the ratio of 6 is. The
    // handler still runs for all eight parameters, including the one left alone.
    ASSERT_TRUE(plug.RecallPreset(1, true));
    EXPECT_EQ(plug.Value(P::kBypass), 0.0);
    EXPECT_EQ(plug.Value(P::kRatio), 6.0);
    EXPECT_EQ(plug.mChanged.size(), 8u);
    EXPECT_EQ(plug.CurrentPresetIndex(), 1);
    EXPECT_EQ(plug.mRecalls, 1);
    // Slot 0 was named "Working". Recalling slot 1 gives slot 0 the name of the recalled preset,
    // although the current index is 1.
    EXPECT_STREQ(plug.PresetName(0).Get(), "Kick Drum");
    // Recalling the same slot without the filter now sets Bypass, which proves that the value was
    // in the document and that the filter held it back.
    ASSERT_TRUE(plug.RecallPreset(1, false));
    EXPECT_EQ(plug.Value(P::kBypass), 1.0);
}

TEST(PluginBasePresets, RecallOutsideTheListOrOfARefusedDocumentChangesNothing)
{
    P plug(2);
    plug.MakePresetFromNamedParams("A", {});
    plug.MakePresetFromNamedParams("B", {{P::kRatio, 9.0}});
    EXPECT_FALSE(plug.RecallPreset(2, true));
    EXPECT_FALSE(plug.RecallPreset(-1, true));
    IStateChunk& chunk = plug.GetPresetSlot(1)->mChunk;
    // The copy includes the four length bytes, so an offset found in it can be used directly on
    // the chunk's bytes.
    const std::string text(reinterpret_cast<const char*>(chunk.GetBytes()),
                           static_cast<size_t>(chunk.Size()));
    // One letter is swapped for another, so the length and the XML stay valid and the refusal can
    // come only from the case-sensitive vendor comparison.
    chunk.GetBytes()[text.find("Velmorande")] = 'v'; // another vendor
    EXPECT_FALSE(plug.RecallPreset(1, true));
    EXPECT_EQ(plug.CurrentPresetIndex(), 0);
    // Slot 1 holds a ratio of 9. The default 4 still being there shows that the identity is
    // checked before a value is applied.
    EXPECT_EQ(plug.Value(P::kRatio), 4.0);
    EXPECT_EQ(plug.mRecalls, 0);
    EXPECT_TRUE(plug.mChanged.empty());
}

TEST(PluginBasePresets, RecallingAnUnusedSlotMakesTheNextUserPreset)
{
    P plug(3);
    // Both names contain "user preset", but only the first starts with it. The new name gets
    // number 3, so it is not simply the highest number in use plus one, which would give 2.
    plug.SetPresetFromNamedParams(0, "user preset 1", {});
    plug.SetPresetFromNamedParams(1, "my user preset", {});
    plug.Set(P::kFreq, 250.0);
    // Slot 2 was never filled, so there is nothing to load. Recall works the other way round here:
    // it stores the live state in the slot, names it, makes it current and reports success.
    ASSERT_TRUE(plug.RecallPreset(2, true));
    EXPECT_STREQ(plug.PresetName(2).Get(), "user preset 3");
    EXPECT_TRUE(plug.GetPresetSlot(2)->mInitialized);
    EXPECT_EQ(SlotValues(plug, 2)[P::kFreq], 250.0);
    EXPECT_EQ(plug.CurrentPresetIndex(), 2);
    EXPECT_TRUE(plug.mChanged.empty()) << "storing the live state runs no handler";
}

TEST(PluginBasePresets, ModifyCurrentPresetStoresTheLiveState)
{
    P plug(1);
    plug.MakePresetFromNamedParams("Working", {});
    plug.AppendPresetFromNamedParams("One", {});
    plug.AppendPresetFromNamedParams("Two", {});
    plug.AppendPresetFromNamedParams("Three", {{P::kRatio, 3.0}});
    // Recall makes slot 3 current, and ModifyCurrentPreset writes to the current slot, so this has
    // to come before the changes below.
    ASSERT_TRUE(plug.RecallPreset(3, true));
    plug.Set(P::kRatio, 15.0);
    // An empty name keeps the old one, "Three", while the values are still replaced: the stored
    // ratio goes from 3 to the live 15.
    plug.ModifyCurrentPreset("");
    EXPECT_STREQ(plug.PresetName(3).Get(), "Three");
    EXPECT_EQ(SlotValues(plug, 3)[P::kRatio], 15.0);
    // A name of 300 characters is cut to 255, not refused.
    plug.ModifyCurrentPreset(std::string(300, 'r').c_str());
    EXPECT_EQ(plug.PresetName(3).GetLength(), 255);
}

TEST(PluginBasePresets, NamesOutsideTheListAreEmptyAndRenamesIgnored)
{
    P plug(2);
    EXPECT_STREQ(plug.PresetName(2).Get(), "");
    EXPECT_STREQ(plug.PresetName(-1).Get(), "");
    // Index 5 is outside the two slots. Slot 0 keeping its name "empty 0" shows that the call did
    // not fall back to another slot.
    plug.RenamePreset(5, "x");
    plug.RenamePreset(1, "Renamed");
    EXPECT_STREQ(plug.PresetName(1).Get(), "Renamed");
    EXPECT_STREQ(plug.PresetName(0).Get(), "empty 0");
}
