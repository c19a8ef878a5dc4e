// The window hooks: the first opening sizes the window to the stored scale, a scale chosen later takes
// effect on the next GUI tick, and nothing else resizes it. The ticks are called by hand.
#include "tests/editor/EditorFixture.h"

namespace editortest {
namespace {

using Size = std::pair<int, int>;

// "GUI Scale" values.
constexpr int kScale75 = 1;
constexpr int kScale150 = 4;

TEST_F(EditorTest, AScaleChosenWhileTheWindowIsOpenResizesItOnTheNextTick)
{
    plug->EditorOpened();
    ASSERT_EQ(gui->resizes, (std::vector<Size>{{836, 740}}));
    plug->EditorIdle();
    Host(kGUI_scale, kScale150);
    EXPECT_EQ(gui->resizes.size(), 1u);
    plug->EditorIdle();
    EXPECT_EQ(gui->resizes, (std::vector<Size>{{836, 740}, {1254, 1110}}));
    plug->EditorIdle();
    EXPECT_EQ(gui->resizes.size(), 2u);
}

TEST_F(EditorTest, TheFirstOpeningSizesTheWindowOnceAndReopeningLeavesIt)
{
    Host(kGUI_scale, kScale75);
    // Never opened: the tick leaves the size to the opening.
    plug->EditorIdle();
    EXPECT_TRUE(gui->resizes.empty());
    plug->EditorOpened();
    EXPECT_EQ(gui->resizes, (std::vector<Size>{{627, 555}}));
    plug->EditorIdle();
    plug->EditorClosed();
    plug->EditorOpened();
    plug->EditorIdle();
    EXPECT_EQ(gui->resizes, (std::vector<Size>{{627, 555}}));
}

} // namespace
} // namespace editortest
