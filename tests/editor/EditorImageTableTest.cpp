// The editor's image table: 69 ids over 68 files, the one shared file, and sizes that fit their controls.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/EditorImageTable.h"

namespace {

// The ids go into one set and the file names into another, so a repeated id fails at once while a
// repeated file merely collapses: 69 entries with one shared name leave 68 files.
TEST(EditorImageTable, SixtyNineIdsNameSixtyEightFiles)
{
    std::set<int> ids;
    std::set<std::string> files;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        // insert reports false in second when the id is already there; the counts after the loop
        // alone would not say which id was repeated.
        EXPECT_TRUE(ids.insert(entry.id).second) << entry.id;
        files.insert(entry.file);
        EXPECT_GE(entry.frames, 1) << entry.file;
        EXPECT_GT(entry.frameWidth, 0) << entry.file;
        EXPECT_GT(entry.frameHeight, 0) << entry.file;
    }
    EXPECT_EQ(ids.size(), 69u);
    EXPECT_EQ(files.size(), 68u);
    EXPECT_EQ(EditorImageTable::kIdCount, 69u);
    EXPECT_EQ(EditorImageTable::kFileCount, 68u);
    for (int unused : {115, 124, 154, 171, 172}) {
        EXPECT_EQ(EditorImageTable::Find(unused), nullptr) << unused;
    }
    // Side-chain and equaliser slopes share one file under two ids.
    ASSERT_NE(EditorImageTable::Find(147), nullptr);
    // ASSERT rather than EXPECT, because the lines below dereference both results.
    ASSERT_NE(EditorImageTable::Find(151), nullptr);
    EXPECT_STREQ(EditorImageTable::Find(147)->file, "drop_slopes.png");
    EXPECT_STREQ(EditorImageTable::Find(151)->file, "drop_slopes.png");
    // Two entries carry this name; the lookup by name must yield the very entry of 147, since
    // pointers are compared here and not contents.
    EXPECT_EQ(EditorImageTable::FindFile("drop_slopes.png"), EditorImageTable::Find(147));
    EXPECT_EQ(EditorImageTable::FindFile("missing.png"), nullptr);
}

TEST(EditorImageTable, FrameCountsAndPixelSizes)
{
    struct Case {
        int id;
        int frames;
        int pixelWidth;
        int pixelHeight;
    };
    // Frames are stacked, so the pixel width is that of one frame and the height that of the whole
    // strip. Id 118 has 101 frames: 16968 / 101 = 168 pixels each, 84 units at two pixels per
    // unit.
    const Case cases[] = {{103, 1, 1672, 1480}, {118, 101, 140, 16968}, {116, 31, 80, 7936},
                          {143, 13, 100, 832},  {158, 101, 420, 25048}, {169, 5, 92, 640},
                          {174, 2, 104, 128}};
    for (const Case& c : cases) {
        const EditorImageTable::Entry* entry = EditorImageTable::Find(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->frames, c.frames) << c.id;
        EXPECT_EQ(entry->PixelWidth(), c.pixelWidth) << c.id;
        EXPECT_EQ(entry->PixelHeight(), c.pixelHeight) << c.id;
    }
}

// Sizes the window's layout fixes: the oversampling buttons fill their rectangles, five monitor buttons of
// their width fit their area, routing rows keep to their 40-unit pitch, the VU layers share one size.
TEST(EditorImageTable, SizesFitTheLayout)
{
    const auto size = [](const char* file) { return EditorImageTable::FindFile(file); };
    for (const char* os : {"button_2xOS.png", "button_2xOS1.png"}) {
        EXPECT_EQ(size(os)->frameWidth, 648 - 596) << os;
        EXPECT_EQ(size(os)->frameHeight, 289 - 257) << os;
    }
    // Widths are in design units: 690 - 575 = 115 leaves at most 23 for each of the five buttons.
    EXPECT_LE(5 * size("button_mon_mode.png")->frameWidth, 690 - 575);
    EXPECT_LE(3 * size("button_meter.png")->frameWidth, 479 - 362);
    EXPECT_LE(size("drop_route.png")->frameWidth, 793 - 740);
    EXPECT_LE(size("drop_route.png")->frameHeight, 40);
    EXPECT_LE(size("button_routeoffon.png")->frameWidth, 809 - 793);
    EXPECT_LE(809 + size("button_routesolo.png")->frameWidth, 836);
    EXPECT_LE(size("fader.png")->frameWidth, 562 - 512 - 5);
    const EditorImageTable::Entry* base = size("VUbase.png");
    // The meters' left edges, 290 and 508, lie 218 apart, so a wider base would run into its
    // neighbour.
    EXPECT_LE(base->frameWidth, 218);
    EXPECT_GT(base->frameHeight, 101);
    EXPECT_LE(base->frameHeight, 129);
    for (const char* layer : {"VUglass.png", "VUneedle.png", "VUneedle1.png", "VU_off.png"}) {
        EXPECT_EQ(size(layer)->frameWidth, base->frameWidth) << layer;
        EXPECT_EQ(size(layer)->frameHeight, base->frameHeight) << layer;
    }
    // 836 x 740 units is the whole window at 100 %, so a background placed at (0, 0) covers it
    // exactly.
    for (const char* background : {"BG_default.png", "BG_amber.png", "BG_black.png", "BG_red.png"}) {
        EXPECT_EQ(size(background)->frameWidth, 836) << background;
        EXPECT_EQ(size(background)->frameHeight, 740) << background;
    }
}

} // namespace
