// Plug-in base construction, host identification and API identity.
#include <gtest/gtest.h>

#include <string>

#include "tests/core/RecordingPlugin.h"

TEST(PluginBase, ChannelStringGivesTheLargestCounts)
{
    // Inputs and outputs are each the largest count over the blank-separated pairs: "2-1 3-2"
    // gives 3 and 2. The order of the pairs and a doubled blank make no difference, and text
    // without numbers, an empty string or null gives 0 for both.
    const struct {
        const char* text;
        int inputs, outputs;
    } cases[] = {{"2-1 3-2", 3, 2}, {"1-1", 1, 1}, {"2-2 4-4", 4, 4}, {"2-2  4-4", 4, 4},
                 {"a-b c", 0, 0},   {"", 0, 0},    {nullptr, 0, 0},   {"3-2 1-1", 3, 2}};
    for (const auto& c : cases) {
        RecordingPlugin plug(1, c.text);
        EXPECT_EQ(plug.NInChannels(), c.inputs) << (c.text ? c.text : "null");
        EXPECT_EQ(plug.NOutChannels(), c.outputs) << (c.text ? c.text : "null");
    }
}

TEST(PluginBase, ConstructionDefaults)
{
    RecordingPlugin plug(3);
    ASSERT_EQ(plug.NParams(), 3);
    EXPECT_EQ(plug.GetParam(2)->Type(), IParam::kTypeNone);
    // Valid indices are 0 to 2. One past the end gives null, so callers have to check the pointer.
    EXPECT_EQ(plug.GetParam(3), nullptr);
    // Before a host is set the id is -1, which differs from the 0 that an unrecognised name gives.
    EXPECT_EQ(plug.HostId(), -1);
    EXPECT_EQ(plug.SampleRate(), 44100.0);
    EXPECT_EQ(plug.CurrentPresetIndex(), 0);
    EXPECT_EQ(plug.GetGUI(), nullptr);
    EXPECT_FALSE(plug.IsHostBypassed());
    ASSERT_EQ(plug.NPresets(), 1);
    EXPECT_STREQ(plug.GetPresetSlot(0)->mName, "empty 0");
    EXPECT_FALSE(plug.GetPresetSlot(0)->mInitialized);
}

TEST(PluginBase, PresetSlotsAreNamedByPositionAndUnusedOnesDrop)
{
    // A negative parameter count is treated as none. The last argument asks for three preset
    // slots.
    RecordingPlugin plug(-2, "1-1", 0, 16, 3);
    EXPECT_EQ(plug.NParams(), 0);
    ASSERT_EQ(plug.NPresets(), 3);
    EXPECT_STREQ(plug.GetPresetSlot(2)->mName, "empty 2");
    plug.GetPresetSlot(1)->mInitialized = true;
    plug.DropUnusedPresets();
    ASSERT_EQ(plug.NPresets(), 1);
    // Slots get their names from their position at construction and are not renamed when they
    // move, so the slot from index 1 is still "empty 1" at index 0.
    EXPECT_STREQ(plug.GetPresetSlot(0)->mName, "empty 1");
}

TEST(PluginBase, HostIdentificationFollowsTheOrderedTable)
{
    // The search ignores case but not blanks: "PROTOOLS" is found and "Pro Tools" is not. The
    // searched text and the display name can differ, as "gwvst" gives GoldWave while "GoldWave"
    // gives Audition. An id can also be known without having a display name, as with 6. Changing
    // the table's order or its texts can change these results.
    const struct {
        const char* name;
        int id;
        const char* display;
    } cases[] = {
        {"ProTools", 2, "ProTools"},
        {"LiveProfessor", 45, "LiveProfessor"},
        {"Ableton Live 11", 9, "Live"},
        {"GoldWave", 17, "Audition"},
        {"gwvst", 31, "GoldWave"},
        {"StudioOne", 0, "Unknown"},
        {"PreSonus Studio One", 26, "StudioOne"},
        {"Pro Tools", 0, "Unknown"},
        {"PROTOOLS", 2, "ProTools"},
        {"Sony Vegas Pro", 6, "Unknown"},
        {"Cubase Nuendo", 3, "Cubase"},
        {"", 0, "Unknown"},
        {nullptr, 0, "Unknown"},
    };
    for (const auto& c : cases) {
        const int id = PluginBase::HostIdFromName(c.name);
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "null");
        char display[64];
        PluginBase::HostDisplayName(id, display, sizeof display);
        EXPECT_STREQ(display, c.display) << (c.name ? c.name : "null");
    }
}

TEST(PluginBase, HostNamesAreComparedWithinTheirBuffer)
{
    // A name is cut to 255 bytes before the search, so a match beyond that is not seen.
    const std::string longName = std::string(300, 'x') + "protools";
    // The host name starts at offset 300, beyond the 255 bytes kept, so it is not found. In the
    // second name it stands at the front and survives the cut.
    EXPECT_EQ(PluginBase::HostIdFromName(longName.c_str()), 0);
    const std::string early = "protools" + std::string(300, 'x');
    EXPECT_EQ(PluginBase::HostIdFromName(early.c_str()), 2);
    // Four bytes hold three letters and the closing zero, so "LiveProfessor" is shortened to
    // "Liv".
    char small[4];
    PluginBase::HostDisplayName(45, small, sizeof small);
    EXPECT_STREQ(small, "Liv");
}

TEST(PluginBase, DisplayNamesForIdsWithoutOne)
{
    // The list mixes ids that can't be table entries, such as -1, with ids like 6 that
    // HostIdFromName does return. Both get the same fallback text.
    for (int id : {-1, 0, 6, 10, 11, 19, 46, 1000}) {
        char display[32];
        PluginBase::HostDisplayName(id, display, sizeof display);
        EXPECT_STREQ(display, "Unknown") << id;
    }
}

TEST(PluginBase, SetHostAndApiNames)
{
    RecordingPlugin plug;
    EXPECT_STREQ(plug.ApiNameText(), "RTAS");
    EXPECT_STREQ(plug.ArchNameText(), "x32");
    // SetHost looks up the id from the name and also keeps the name and the version as they were
    // given.
    plug.SetHost("Reaper", 7);
    EXPECT_EQ(plug.HostId(), 1);
    EXPECT_EQ(plug.HostVersion(), 7);
    EXPECT_STREQ(plug.HostNameText().Get(), "Reaper");

    // ApiNameText follows the overridden ApiId, so a small subclass can try ids that the test
    // plug-in doesn't report itself. Ids 0 and 5 have a name; -1 and 6, just outside them, give
    // empty text and not null.
    class Api : public RecordingPlugin {
    public:
        explicit Api(int id) : mId(id) {}
        int ApiId() const override { return mId; }
        int mId;
    };
    EXPECT_STREQ(Api(6).ApiNameText(), "");
    EXPECT_STREQ(Api(-1).ApiNameText(), "");
    EXPECT_STREQ(Api(0).ApiNameText(), "VST2");
    EXPECT_STREQ(Api(5).ApiNameText(), "App");
}
