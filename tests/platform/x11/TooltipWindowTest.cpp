// The tooltip tag: shown where asked (kept on screen) with its text, hidden again.
#include <gtest/gtest.h>

#include "platform/x11/ScreenCapture.h"
#include "platform/x11/TooltipWindow.h"
#include "platform/x11/X11Painter.h"
#include "tests/platform/x11/X11Fixture.h"

namespace {

using TooltipWindowTest = X11Fixture;

TEST_F(TooltipWindowTest, ShowsItsTextAtThePointAndHides)
{
    TooltipWindow tip(*connection);
    tip.Show(120, 143, "Attack 100% %s");
    // Requests on two connections have no order between them, so the tag's must be finished before
    // hostConnection looks for its window.
    connection->Sync();
    const auto shown = WindowsWithProperty(*hostConnection, "_OSTREL_TOOLTIP");
    ASSERT_EQ(shown.size(), 1u);
    // The percent signs must come back unchanged, which they would not if the text were used as a
    // format.
    EXPECT_EQ(TextProperty(*hostConnection, shown[0], "_OSTREL_TOOLTIP"), "Attack 100% %s");
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowScreenRect(*hostConnection, shown[0], &x, &y, &w, &h));
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 143);
    tip.Hide();
    connection->Sync();
    EXPECT_TRUE(WindowsWithProperty(*hostConnection, "_OSTREL_TOOLTIP").empty());
    EXPECT_FALSE(tip.Shown());
}

TEST_F(TooltipWindowTest, StaysOnScreenAndAnEmptyTextHides)
{
    TooltipWindow tip(*connection);
    // Only two pixels remain right of and below this point, so the tag has to move left and up
    // until its far edges meet the screen's.
    tip.Show(connection->ScreenWidth() - 2, connection->ScreenHeight() - 2, "near the corner");
    connection->Sync();
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(WindowScreenRect(*hostConnection, tip.Window(), &x, &y, &w, &h));
    EXPECT_EQ(x + w, connection->ScreenWidth());
    EXPECT_EQ(y + h, connection->ScreenHeight());
    // The tag is still shown here, so the empty text has to hide it.
    tip.Show(10, 10, "");
    EXPECT_FALSE(tip.Shown());
}

} // namespace
