// What a presenter sends: once a drawable has been given the whole buffer, only what changed; before
// that, everything it is asked to show, whatever its image already holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/x11/ImagePresenter.h"
#include "platform/x11/ScreenCapture.h"
#include "tests/platform/x11/X11Fixture.h"

// Last: Xlib defines macros that clash with the test framework's names.
#include <X11/Xlib.h>

namespace {

class ImagePresenterTest : public X11Fixture {};

std::vector<std::uint8_t> Solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> argb(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < argb.size(); i += 4) {
        argb[i] = 255;
        argb[i + 1] = r;
        argb[i + 2] = g;
        argb[i + 3] = b;
    }
    return argb;
}

TEST_F(ImagePresenterTest, AWindowGivenOnlyPartsIsSentEveryPartItIsAskedFor)
{
    auto window = MakeHostWindow(60, 40);
    ASSERT_TRUE(window);
    Display* d = static_cast<Display*>(connection->XDisplay());
    const Pixmap other = XCreatePixmap(d, window->Id(), 60, 40, unsigned(DefaultDepth(d, DefaultScreen(d))));
    const auto argb = Solid(60, 40, 200, 100, 50);
    ImagePresenter presenter(*connection);
    // The image now holds the whole picture, but the window has not been given it.
    ASSERT_TRUE(presenter.Show(other, argb.data(), 60, 40, 60 * 4, 1));
    ASSERT_TRUE(presenter.Show(window->Id(), argb.data(), 60, 40, 60 * 4, 1, PresentArea{0, 0, 30, 40}));
    ASSERT_TRUE(presenter.Show(window->Id(), argb.data(), 60, 40, 60 * 4, 1, PresentArea{30, 0, 30, 40}));
    std::vector<std::uint8_t> screen;
    int w = 0, h = 0;
    ASSERT_TRUE(CaptureScreen(*connection, kHostX, kHostY, 60, 40, &screen, &w, &h));
    for (const int x : {5, 45}) {
        const std::uint8_t* p = &screen[(std::size_t(20) * w + x) * 4];
        EXPECT_EQ(p[1], 200) << x;
        EXPECT_EQ(p[2], 100) << x;
        EXPECT_EQ(p[3], 50) << x;
    }
    XFreePixmap(d, other);
}

} // namespace
