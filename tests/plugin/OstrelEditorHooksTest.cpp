// The window hooks: the first opening rescales the controls and sizes the window to the stored scale,
// a scale chosen later takes effect on the next GUI tick, and nothing else resizes it. The ticks are
// called by hand.
#include "gui/controls/IBitmapControlExt.h"
#include "tests/plugin/OstrelEditorFixture.h"

namespace {

using Size = std::pair<int, int>;

// "GUI Scale" values.
constexpr int kScale75 = 1;
constexpr int kScale150 = 4;

TEST_F(OstrelWithEditor, AScaleChosenWhileTheWindowIsOpenResizesItOnTheNextTick)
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

TEST_F(OstrelWithEditor, TheFirstOpeningSizesTheWindowOnceAndReopeningLeavesIt)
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

TEST_F(OstrelWithEditor, TheFirstOpeningRescalesAGuiThatNoHostEverResized)
{
    // The default background: 1672 pixels wide as built, one pixel per unit once rescaled at 100 %.
    const auto* background = dynamic_cast<const IBitmapControlExt*>(Control(Map().ThemeBackgrounds[0]));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->CurrentImage().W, 1672);
    plug->EditorOpened();
    EXPECT_EQ(background->CurrentImage().W, 836);
    EXPECT_EQ(gui->Width(), 836);
}

} // namespace
