// Group bookkeeping, stem formats, view classes and the chunk header layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bundle/BundleLocation.h"
#include "platform/rtas/CEffectGroup.h"
#include "platform/rtas/CNoResourceView.h"
#include "platform/rtas/HostStateChunk.h"

namespace {
// Checks the group's one-time type registration, view creation by class name, the stem-format
// mapping, the chunk header's byte layout and the bundle path derivation. View creation is watched
// through a counting factory: a group registers it under a name, and a container then builds
// children from description strings. The container is never handed the group, so the two meet
// through shared registrations that must end with the group. The remaining tests call plain
// functions or work on a local buffer.
int gViewsMade = 0;

class MarkerView : public CCustomView {};

CCustomView* MakeMarkerView()
{
    ++gViewsMade;
    return new MarkerView;
}

class CountingGroup : public CEffectGroup {
public:
    void RegisterEffectTypes() override { ++registrations; }
    int registrations = 0;
};
} // namespace

TEST(StemFormats, ByChannelCountBothWays)
{
    // Stem numbers do not simply follow the channel count: 5 channels give 5 and 8 give 12, and 4
    // belongs to no count.
    const std::pair<int, int> table[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2},  {4, 3},
                                         {5, 5},  {6, 6}, {7, 8}, {8, 12}, {9, -1}};
    for (auto [channels, stem] : table) {
        EXPECT_EQ(StemFormatForChannels(channels), stem) << channels;
        // Both 0 and 9 channels map to -1, which could not give both counts back.
        if (stem != kStemNone) {
            EXPECT_EQ(ChannelsOfStemFormat(stem), channels);
        }
    }
    EXPECT_EQ(ChannelsOfStemFormat(kStemNone), 0);
    EXPECT_EQ(ChannelsOfStemFormat(4), 0);
}

TEST(CEffectGroup, AsksForItsTypesOnce)
{
    CountingGroup group;
    group.InitPlugInGroup();
    group.InitPlugInGroup();
    EXPECT_EQ(group.registrations, 1);
    // A null type is dropped, so index 0 stays out of range and answers null.
    group.AddEffectType(nullptr);
    EXPECT_EQ(group.EffectTypeCount(), 0);
    EXPECT_EQ(group.EffectType(0), nullptr);
}

TEST(CNoResourceView, MakesChildrenOfRegisteredClassesOnly)
{
    gViewsMade = 0;
    {
        CountingGroup group;
        group.RegisterViewClass("MarkerView", &MakeMarkerView);
        CNoResourceView container;
        container.SetSize(836, 740);
        EXPECT_EQ(container.Rect().right, 836);
        EXPECT_EQ(container.Rect().bottom, 740);
        // The extents come third and fourth, bottom before right: 836 returns as the child's right
        // edge.
        const HostRect rect{0, 0, 740, 836};
        CView* child = container.AddChildFromDescription("!MarkerView[('NoID')]", rect);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->Rect().right, 836);
        EXPECT_EQ(container.AddChildFromDescription("!Unknown[('NoID')]", rect), nullptr);
        // A registered name alone is not enough; the description needs its "!" and bracketed part.
        EXPECT_EQ(container.AddChildFromDescription("MarkerView", rect), nullptr);
        EXPECT_EQ(container.Children().size(), 1u);
    }
    // The group took its view class with it.
    CNoResourceView container;
    EXPECT_EQ(container.AddChildFromDescription("!MarkerView[('NoID')]", HostRect{}), nullptr);
    EXPECT_EQ(gViewsMade, 1);
}

TEST(HostStateChunk, HeaderFieldsSitAtTheirOffsets)
{
    std::vector<unsigned char> bytes(64, 0);
    HostStateChunk chunk(bytes.data(), int(bytes.size()));
    chunk.SetTotalSize(60);
    chunk.SetChunkId(MakeFourCC("VMQ7"));
    std::int32_t size;
    // Copying raw bytes checks the layout independently of the chunk's own accessors.
    std::memcpy(&size, bytes.data(), 4);
    FourCC id;
    std::memcpy(&id, bytes.data() + 20, 4);
    EXPECT_EQ(size, 60);
    EXPECT_EQ(id, MakeFourCC("VMQ7"));
    EXPECT_EQ(chunk.Data(), bytes.data() + 56);
    EXPECT_TRUE(chunk.HasValidSize());
    // 55 is shorter than the 56-byte header, 65 overruns the 64-byte buffer, and -1 is negative.
    for (std::int32_t bad : {55, 65, -1}) {
        chunk.SetTotalSize(bad);
        EXPECT_FALSE(chunk.HasValidSize()) << bad;
    }
}

TEST(BundleLocation, BundleFolderFromTheLibraryPath)
{
    EXPECT_EQ(BundleLocation::BundleFolderOf("/a/Ostrel.bundle/Contents/x86_64-linux/Ostrel.so"),
              "/a/Ostrel.bundle");
    EXPECT_EQ(BundleLocation::BundleFolderOf("/usr/lib/libfoo.so"), "");
    EXPECT_EQ(BundleLocation::BundleFolderOf(""), "");
}
