// Drawing into the back buffer: frames, weights, clipping, dirty collection, idle calls, fills,
// blends over transparent margins and the image cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/framework/BandedImage.h"
#include "platform/raster/RasterBlit.h"
#include "platform/raster/RasterFill.h"
#include "platform/raster/RasterPng.h"
#include "tests/gui/framework/DrawingFixture.h"
#include "tests/support/TempDir.h"

// Draws controls into a 200 x 100 back buffer and compares pixels. Changed controls turn dirty,
// CollectDirtyRect or CollectDirtyRegions gathers their areas, and DrawControls or DrawRegions
// paints those and clears the dirty state, which is why many tests draw everything once before
// they check anything. Optimized paths, such as drawing separate regions, skipping transparent
// margins or leaving out covered controls, are held against a plainly drawn reference pixel by
// pixel. The fixture's black panel is control 0, so controls added by a test start at index 1.
TEST_F(Drawing, AMissingImageIsAnEmptyReferenceThatDrawsNothing)
{
    const IBitmapRef missing = gui->LoadBitmap(kMissing, "missing.png", 3);
    EXPECT_EQ(missing.W, 0);
    EXPECT_EQ(missing.H, 0);
    EXPECT_EQ(missing.mData, nullptr);
    EXPECT_EQ(missing.N, 3);
    gui->LoadBitmap(kMissing, "missing.png", 3);
    EXPECT_EQ(gui->mLoads, 2) << "a failed load is tried again";
    StripControl* control = new StripControl(&plug, 0, 0, missing);
    gui->AddControl(control);
    // An image of 0 x 0 offers no size, so the control is given an area of its own; otherwise the
    // pass would have nothing to draw and the empty bitmap would go untested.
    control->SetBounds(IRECT(0, 0, 50, 50));
    gui->RescaleControls(836, 740, 1.5, 1.5);
    EXPECT_TRUE(control->mBitmap.Empty());
    DrawAll();
    EXPECT_EQ(At(10, 10), kBlack.ToPixel());
    const IRECT dest(0, 0, 20, 20);
    // Nothing to draw counts as success, not as a failed blit.
    EXPECT_TRUE(gui->BlitBitmap(&missing, &dest, 0, 0, nullptr));
}

TEST_F(Drawing, ImagesLoadOnceAndScaledCopiesKeepTheirSizeUntilCleared)
{
    const IBitmapRef a = gui->LoadBitmap(kKnob, "knob.png", 5);
    const IBitmapRef b = gui->LoadBitmap(kKnob, "knob.png", 5);
    EXPECT_EQ(gui->mLoads, 1);
    EXPECT_EQ(a.mData, b.mData);
    EXPECT_EQ(a.mScaleX, 2.0);
    // Sizes are in design units: a frame of 40 pixels at image scale 2 is 20 wide.
    EXPECT_EQ(a.FrameWidth(), 20);
    EXPECT_EQ(a.FrameHeight(), 20);
    const IBitmapRef small = gui->GetScaledBitmap(&a, 10, 50);
    // The 10 x 50 copy made above is still cached under the image's id, so asking for 30 x 150
    // returns that one. A change of size therefore needs ClearScaledBitmapCache first.
    EXPECT_EQ(gui->GetScaledBitmap(&a, 30, 150).W, 10) << "the id is the key, not the size";
    // A size of zero or less gives an empty reference, even though a copy under this id is cached.
    EXPECT_TRUE(gui->GetScaledBitmap(&a, 0, 150).Empty());
    EXPECT_TRUE(gui->GetScaledBitmap(&a, 30, -1).Empty());
    gui->ClearScaledBitmapCache();
    const IBitmapRef large = gui->GetScaledBitmap(&a, 30, 150);
    EXPECT_EQ(large.W, 30);
    EXPECT_EQ(large.H, 150);
    // Frame count and id carry over to the scaled copy, so it can be used in place of the
    // original.
    EXPECT_EQ(large.N, 5);
    EXPECT_EQ(large.ID, kKnob);
    // Only the pointer is checked; the pixels of a copy taken before the cache was cleared are not
    // read.
    EXPECT_NE(small.mData, nullptr);
}

TEST_F(Drawing, TheQuietTicksEndInIdleCallsOnThe21st)
{
    StripControl* knob = AddKnob(10, 10, 0.0);
    TestControl* probe = new TestControl(&plug, -1, IRECT(50, 50, 60, 60));
    gui->AddControl(probe);
    IRECT r;
    EXPECT_TRUE(gui->CollectDirtyRect(&r));
    // The panel is new and dirty and spans the window, so the first region is all of it.
    EXPECT_EQ(r, IRECT(0, 0, 200, 100));
    DrawAll();
    for (int tick = 1; tick <= 20; ++tick) {
        IRECT quiet;
        EXPECT_FALSE(gui->CollectDirtyRect(&quiet));
        EXPECT_EQ(probe->mIdles, 0) << tick;
    }
    IRECT quiet;
    EXPECT_FALSE(gui->CollectDirtyRect(&quiet));
    EXPECT_EQ(probe->mIdles, 1);
    // One dirty control in between starts the count again.
    for (int tick = 1; tick <= 10; ++tick)
        gui->CollectDirtyRect(&quiet);
    // Ten quiet ticks have passed by now. Had they been kept, the next idle call would come ten
    // ticks too early, within the twenty that follow.
    knob->MarkDirty(false);
    IRECT dirty;
    EXPECT_TRUE(gui->CollectDirtyRect(&dirty));
    EXPECT_EQ(dirty, IRECT(10, 10, 30, 30));
    DrawAll();
    for (int tick = 1; tick <= 20; ++tick)
        gui->CollectDirtyRect(&quiet);
    EXPECT_EQ(probe->mIdles, 1);
    gui->CollectDirtyRect(&quiet);
    EXPECT_EQ(probe->mIdles, 2);
}

TEST_F(Drawing, HiddenAndSuppressedControlsAreNeitherCollectedNorDrawn)
{
    TestControl* hidden = new TestControl(&plug, -1, IRECT(10, 10, 20, 20));
    TestControl* suppressed = new TestControl(&plug, -1, IRECT(30, 30, 40, 40));
    TestControl* empty = new TestControl(&plug, -1, IRECT());
    // Its left edge is at 100, exactly where the region drawn near the end of the test stops.
    TestControl* touching = new TestControl(&plug, -1, IRECT(100, 60, 120, 80));
    for (TestControl* c : {hidden, suppressed, empty, touching})
        gui->AddControl(c);
    DrawAll();
    hidden->Hide(true);
    suppressed->SuppressDrawing(true);
    // Takes the panel out of the count; with it dirty, the collection below would find the whole
    // window.
    gui->GetControl(0)->ClearDirty();
    IRECT r;
    // Several passes, because a control may ask for one more draw after the one that showed its
    // change.
    for (int pass = 0; pass < 3; ++pass) {
        IRECT all(0, 0, 200, 100);
        gui->DrawControls(&all);
    }
    EXPECT_FALSE(gui->CollectDirtyRect(&r)) << "dirty but hidden or suppressed";
    EXPECT_EQ(r, IRECT());
    // Forgets the draws made before hiding and suppressing.
    hidden->mDraws = suppressed->mDraws = empty->mDraws = touching->mDraws = 0;
    DrawAll();
    EXPECT_EQ(hidden->mDraws, 0);
    EXPECT_EQ(suppressed->mDraws, 0);
    EXPECT_EQ(empty->mDraws, 0);
    // A region whose right edge only touches a control still draws it.
    IRECT left(0, 0, 100, 100);
    gui->DrawControls(&left);
    // One draw from DrawAll and one from the region that ends at 100, so the overlap test counts a
    // shared edge as meeting.
    EXPECT_EQ(touching->mDraws, 2);
    hidden->Hide(false);
    EXPECT_TRUE(gui->CollectDirtyRect(&r));
    // Only the control shown again is collected; the suppressed one still adds nothing.
    EXPECT_EQ(r, IRECT(10, 10, 20, 20));
}

TEST_F(Drawing, WithoutControlsNothingIsDrawnOrShown)
{
    gui->ClearControls();
    const int shown = gui->mShown;
    IRECT all(0, 0, 200, 100);
    // An empty control list is a success, and the window is not refreshed for it.
    EXPECT_TRUE(gui->DrawControls(&all));
    EXPECT_EQ(gui->mShown, shown);
}

TEST_F(Drawing, ABackgroundPanelGoesFirstAndTakesNoPartInRescaling)
{
    TestControl* knob = new TestControl(&plug, -1, IRECT(10, 10, 20, 20));
    EXPECT_EQ(gui->AddControl(knob), 1);
    const IColor red(255, 255, 0, 0);
    gui->AddBackgroundPanel(&red);
    // The new panel is inserted at index 0, which moves the first panel to 1 and the knob from 1
    // to 2. Indexes taken before AddBackgroundPanel are off by one afterwards.
    EXPECT_EQ(gui->GetControl(2), knob);
    gui->RescaleControls(836, 740, 2.0, 2.0);
    // The scale of 2 leaves the panel at its original size.
    EXPECT_EQ(gui->GetControl(0)->GetRECT(), IRECT(0, 0, 200, 100));
    DrawAll();
    // The cast is unchecked and relies on the panel having been put at the front.
    EXPECT_EQ(static_cast<IPanelControl*>(gui->GetControl(0))->GetColor(), red);
    EXPECT_EQ(At(100, 50), kBlack.ToPixel()) << "the newest panel draws under the older one";
}

TEST_F(Drawing, TranslucentRoundedRectanglesCoverEachPixelOnce)
{
    DrawAll();
    // Half transparent on purpose: over black one coat gives about 128 and a second about 191, so
    // a pixel covered twice stands out.
    const IColor white(128, 255, 255, 255);
    for (bool antialias : {false, true}) {
        const IRECT box(20, 20, 76, 40);
        const IRECT clear(0, 0, 200, 100);
        // Back to black, or the second round would blend over the result of the first.
        gui->FillRect(&kBlack, &clear, nullptr);
        gui->FillRoundedRect(&white, &box, nullptr, 4, antialias);
        // The middle of the box, far from every corner, serves as the colour of exactly one coat.
        const RasterPixel inside = At(48, 30);
        EXPECT_NE(inside, kBlack.ToPixel());
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const RasterPixel p = At(x, y);
                const bool inBox = x >= box.L && x < box.R && y >= box.T && y < box.B;
                // Holds for corner pixels too: antialiasing may make them darker than one coat,
                // but overlapping parts of the shape would make them brighter.
                ASSERT_LE(RasterRed(p), RasterRed(inside)) << x << "," << y;
                if (!inBox) {
                    ASSERT_EQ(p, kBlack.ToPixel()) << x << "," << y;
                }
                // Away from the corners every pixel is the one colour.
                const bool nearCorner =
                    (x < box.L + 4 || x >= box.R - 4) && (y < box.T + 4 || y >= box.B - 4);
                // The four squares of 4 x 4, the corner radius, are left out, as coverage varies
                // there.
                if (inBox && !nearCorner) {
                    ASSERT_EQ(p, inside) << x << "," << y;
                }
            }
        EXPECT_EQ(At(20, 20), kBlack.ToPixel()) << "the corner is cut";
    }
}

TEST_F(Drawing, FillsClipToTheBackBufferAndNothingDrawsWithoutOne)
{
    const IColor red(255, 255, 0, 0);
    // Runs 60 past the right and bottom edges of the 200 x 100 buffer; the last pixel, 199,99,
    // must still be filled.
    const IRECT over(190, 90, 260, 160);
    EXPECT_TRUE(gui->FillRect(&red, &over, nullptr));
    EXPECT_EQ(At(199, 99), RasterColor(255, 255, 0, 0));
    // Right and bottom lie before left and top. Such a rectangle is empty and is not turned round,
    // which would fill 45,45.
    const IRECT negative(50, 50, 40, 40);
    EXPECT_TRUE(gui->FillRect(&red, &negative, nullptr));
    // Nothing has drawn the panel in this test, so an untouched pixel is still 0 and not opaque
    // black.
    EXPECT_EQ(At(45, 45), 0u);
    // Never given draw surfaces, so there is no back buffer; the calls below must return true
    // without writing anywhere. It is not connected to the plug-in either and lives on the stack.
    StripGui bare(&plug, 10, 10, 60);
    const IRECT all(0, 0, 10, 10);
    EXPECT_TRUE(bare.FillRect(&red, &all, nullptr));
    EXPECT_TRUE(bare.FillRoundedRect(&red, &all, nullptr, 3, true));
    IText style;
    IRECT textRect = all;
    EXPECT_TRUE(bare.DrawTextInRect(&style, "x", &textRect));
}

TEST_F(Drawing, ARedrawOfPartOfTheWindowLeavesWhatLiesOutsideIt)
{
    // Two knobs over the black panel; only the region of the second is redrawn.
    AddKnob(10, 10, 0.0);
    AddKnob(100, 10, 1.0);
    DrawAll();
    const RasterPixel first = At(15, 15);
    // If the knob were as black as the panel, the check after the redraw could not tell whether
    // the panel had painted over it.
    ASSERT_NE(first, kBlack.ToPixel());
    IRECT second(100, 10, 120, 30);
    gui->DrawControls(&second);
    EXPECT_EQ(At(15, 15), first) << "the panel's fill stays inside the region";
    // Value 1.0 shows the last of the five frames.
    EXPECT_EQ(At(105, 15), FrameColor(5));
}

TEST_F(Drawing, DirtyRegionsStayApartUnlessTheyOverlapOrLieClose)
{
    // Rectangles of dirty controls, and the regions they make.
    struct Case {
        std::vector<IRECT> dirty;
        std::vector<IRECT> regions;
    };
    // In the second case the rectangles share 30 to 40 in both directions; in the third a gap of
    // 4, from 40 to 44, is still bridged. In the last, the first and third lie 80 apart, but
    // joining the first two gives 0,0 to 110,100, which contains the third, so merging has to go
    // on until nothing changes.
    const Case cases[] = {
        {{IRECT(0, 0, 10, 10), IRECT(150, 80, 160, 90)}, {IRECT(0, 0, 10, 10), IRECT(150, 80, 160, 90)}},
        {{IRECT(0, 0, 40, 40), IRECT(30, 30, 60, 50)}, {IRECT(0, 0, 60, 50)}},
        // A few pixels apart: one pass is cheaper than two.
        {{IRECT(0, 0, 40, 40), IRECT(44, 0, 80, 40)}, {IRECT(0, 0, 80, 40)}},
        // The first merge reaches the third rectangle.
        {{IRECT(0, 0, 100, 10), IRECT(90, 0, 110, 100), IRECT(0, 90, 100, 100)}, {IRECT(0, 0, 110, 100)}},
    };
    for (const Case& c : cases) {
        // Each case gets a GUI of its own without a panel, since a dirty panel would turn every
        // result into the whole window.
        RecordingPlugin plug2{1};
        StripGui* gui2 = new StripGui(&plug2, 200, 100, 60);
        plug2.ConnectGraphics(gui2);
        gui2->CreateDrawSurfaces();
        std::vector<TestControl*> controls;
        for (const IRECT& r : c.dirty) {
            // New controls are dirty from the start, so no MarkDirty is needed here.
            controls.push_back(new TestControl(&plug2, -1, r));
            gui2->AddControl(controls.back());
        }
        // A hidden dirty control adds nothing.
        TestControl* hidden = new TestControl(&plug2, -1, IRECT(0, 0, 200, 100));
        // Spans the window, so counting it by mistake would swallow all other regions.
        gui2->AddControl(hidden);
        hidden->Hide(true);
        std::vector<IRECT> regions;
        gui2->CollectDirtyRegions(&regions);
        EXPECT_EQ(regions, c.regions) << c.dirty.size() << " rectangles from " << c.dirty[0].L;
    }
}

TEST_F(Drawing, RegionsDrawAsTheirUnionWouldAndEachPixelOnce)
{
    // Greyed knobs blend at a quarter: a pixel drawn twice would show. The middle knob spans two
    // regions that touch; the outer ones lie in one each. The same scene, drawn over the regions'
    // union, is the reference.
    RecordingPlugin plug2{1};
    // Set up exactly like the fixture's GUI, so that any difference in pixels comes from how the
    // regions are drawn.
    StripGui* whole = new StripGui(&plug2, 200, 100, 60);
    plug2.ConnectGraphics(whole);
    whole->CreateDrawSurfaces();
    whole->SetImageScale(2.0, 2.0);
    whole->AddStrip(kKnob, {5, 40, 40, false});
    whole->AddBackgroundPanel(&kBlack);
    const IBitmapRef bitmap = whole->LoadBitmap(kKnob, "knob.png", 5);
    // Each knob is 20 x 20. The middle one covers 40 to 60 and is split by the border between two
    // regions at 50.
    const int places[][2] = {{10, 10}, {40, 10}, {150, 60}};
    std::vector<StripControl*> knobs, references;
    for (const auto& place : places) {
        knobs.push_back(AddKnob(place[0], place[1], 0.0));
        references.push_back(new StripControl(&plug2, place[0], place[1], bitmap));
        whole->AddControl(references.back());
    }
    for (auto* knob : knobs)
        knob->GreyOut(true);
    for (auto* knob : references)
        knob->GreyOut(true);
    IRECT all(0, 0, 200, 100);
    // Both scenes start from the same full picture, so only the partial redraws can make them
    // differ.
    DrawAll();
    whole->DrawControls(&all);
    for (std::size_t i = 0; i < knobs.size(); ++i) {
        // The values 0.25, 0.5 and 0.75 select frames 2, 3 and 4 of 5, so every knob changes its
        // picture.
        knobs[i]->SetFrameValue(0.25 * double(i + 1));
        references[i]->SetFrameValue(0.25 * double(i + 1));
    }
    // The extra pass must be counted per DrawRegions call and not per region: this knob is met by
    // two regions, and clearing it at each would use up the extra pass within the first call.
    knobs[1]->SetRedraw();
    knobs[1]->MarkDirty(false);

    const std::vector<IRECT> regions = {IRECT(5, 5, 50, 35), IRECT(50, 5, 70, 35), IRECT(140, 50, 180, 90)};
    // The smallest rectangle around all three regions. It also takes in the gap from 70 to 140,
    // where the scene is unchanged and repainting gives the same pixels.
    IRECT united(5, 5, 180, 90);
    gui->DrawRegions(regions);
    whole->DrawControls(&united);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(At(x, y), whole->GetBackBuffer()->Row(y)[x]) << x << "," << y;
    // Asked for one more pass: still dirty after this one, whichever regions it met.
    EXPECT_TRUE(knobs[1]->NeedsRedraw());
    gui->DrawRegions(regions);
    EXPECT_FALSE(knobs[1]->NeedsRedraw());
}

TEST_F(Drawing, AResizeRedrawsEveryControlIntoTheNewBackBuffer)
{
    AddKnob(10, 10, 0.0);
    DrawAll();
    IRECT dirty;
    EXPECT_FALSE(gui->CollectDirtyRect(&dirty));
    // The size stays the same, so it is the resize itself and not a difference in size that makes
    // all controls dirty.
    gui->ResizeGUI(200, 100, true);
    dirty = IRECT();
    EXPECT_TRUE(gui->CollectDirtyRect(&dirty));
    EXPECT_EQ(dirty, IRECT(0, 0, 200, 100));
}

namespace {

// A GUI object whose bundle images are the files named.
class FileGui : public IGraphics {
public:
    using IGraphics::IGraphics;
    // Returns the name as the path and ignores the id, so a test can load a file from wherever it
    // wrote it.
    std::string FindBundleImageFile(int, const char* name) override { return name; }
    // There is no window; reporting success lets the draw pass finish normally.
    bool BlitToScreen(IRECT*) override { return true; }
};

// Shows one fixed frame, chosen at construction, instead of deriving it from the value. That lets
// a test place every frame of an image side by side.
class FrameControl : public IControl {
public:
    FrameControl(PluginBase* plug, const IRECT& area, const IBitmapRef& bitmap, int frame,
                 IChannelBlend blend)
        : IControl(plug, IRECTResize::Scaled(area), -1, blend), mBitmap(bitmap), mFrame(frame)
    {
    }
    bool Draw(IGraphics* graphics) override
    {
        // Taken anew at each draw, so a weight changed later, by greying for instance, takes
        // effect.
        const IChannelBlend blend = GetBlend();
        return graphics->BlitBitmapFrame(&mBitmap, &mRECT, mFrame, &blend);
    }

private:
    IBitmapRef mBitmap;
    int mFrame;
};

} // namespace

// Blends by alpha skip the transparent margins of an image's bands; what they draw must stay what a
// blit of the whole area draws, in every mode, at every cut of the redrawn region through the visible
// pixels. Three frames of 30 x 20: two visible pixels at the corners of frame 1's visible rectangle,
// two at the corners of frame 2 itself, frame 3 all transparent (its colours are not).
TEST(BlendedBlits, TransparentMarginsLeftOutChangeNoPixel)
{
    ostrel::test::TempDir dir("margins");
    RasterMemBitmap sprite(30, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            sprite.Row(y)[x] = RasterColor(0, 250, 250, 250);
    // The two pixels at 4,3 and 25,16 make the visible part of frame 1 run from 4,3 to 26,17 with
    // exclusive ends.
    sprite.Row(3)[4] = RasterColor(255, 200, 30, 60);
    sprite.Row(16)[25] = RasterColor(128, 90, 250, 10);
    // Rows 20 and 39 are the first and last of frame 2, so its visible part is the full frame and
    // no margin may be skipped.
    sprite.Row(20)[0] = RasterColor(255, 10, 20, 30);
    sprite.Row(39)[29] = RasterColor(200, 240, 120, 5);
    const std::string file = dir.File("sprite.png");
    ASSERT_TRUE(RasterWritePNG(&sprite, file.c_str(), 20));
    const IColor panel(255, 70, 110, 140);
    const IRECT places[] = {IRECT(20, 10, 50, 30), IRECT(60, 10, 90, 30), IRECT(20, 35, 50, 55)};
    // Frame 1 sits at 20,10, so its visible part is 24,13 to 46,27, which is the second region
    // exactly. The third cuts off its first pixel and the fourth its last. The fifth leaves out
    // both corners of frame 2, and the last ends at row 12, above anything visible in frame 1.
    const IRECT regions[] = {IRECT(0, 0, 100, 60),  IRECT(24, 13, 46, 27), IRECT(25, 14, 46, 27),
                             IRECT(20, 10, 45, 26), IRECT(61, 11, 89, 29), IRECT(0, 0, 100, 12)};
    // Pairs each blend method of the GUI with the raster flags that the reference blit uses for
    // it.
    const std::pair<int, int> modes[] = {
        {IChannelBlend::kBlendNone, kRasterBlendCopy | kRasterBlendUseSourceAlpha},
        {IChannelBlend::kBlendAdd, kRasterBlendAdd | kRasterBlendUseSourceAlpha},
        {IChannelBlend::kBlendColorDodge, kRasterBlendColorDodge | kRasterBlendUseSourceAlpha}};
    for (const auto& [method, rasterMode] : modes) {
        for (const float weight : {1.0f, 0.25f}) {
            for (const IRECT& region : regions) {
                RecordingPlugin plug{1};
                FileGui* gui = new FileGui(&plug, 100, 60, 60);
                plug.ConnectGraphics(gui);
                gui->CreateDrawSurfaces();
                const IBitmapRef bitmap = gui->LoadBitmap(1, file.c_str(), 3);
                // Without the banded image behind the reference there would be no margins to skip,
                // and the comparison would prove little.
                ASSERT_NE(bitmap.mImage, nullptr);
                gui->AddBackgroundPanel(&panel);
                for (int frame = 1; frame <= 3; ++frame)
                    gui->AddControl(new FrameControl(&plug, places[frame - 1], bitmap, frame,
                                                     IChannelBlend(method, weight)));
                IRECT all(0, 0, 100, 60), r = region;
                // Paints everything black first, so drawing outside the region shows up as a
                // difference from the reference.
                gui->FillRect(&kBlack, &all, nullptr);
                gui->DrawControls(&r);

                RasterMemBitmap expected(100, 60);
                RasterFillRect(&expected, 0, 0, 100, 60, kBlack.ToPixel(), 1.0f, kRasterBlendCopy);
                RasterFillRect(&expected, region.L, region.T, region.W(), region.H(), panel.ToPixel(), 1.0f,
                               kRasterBlendCopy);
                for (int frame = 1; frame <= 3; ++frame) {
                    const IRECT& at = places[frame - 1];
                    // The visible corner on screen also gives the place in the sprite. For frame 2
                    // at 60,10 and the region from 61,11, the blit starts at column 1 and row 20 +
                    // 1 = 21.
                    const int left = std::max(at.L, region.L), top = std::max(at.T, region.T);
                    const int right = std::min(at.R, region.R), bottom = std::min(at.B, region.B);
                    // Some frames miss the region altogether: with the one ending at row 12, frame
                    // 3 at 35 would give a negative height.
                    if (right > left && bottom > top)
                        RasterBlit(&expected, &sprite, left, top, left - at.L, (frame - 1) * 20 + top - at.T,
                                   right - left, bottom - top, weight, rasterMode);
                }
                const RasterBitmap* drawn = gui->GetBackBuffer();
                for (int y = 0; y < 60; ++y)
                    for (int x = 0; x < 100; ++x)
                        ASSERT_EQ(drawn->Row(y)[x], expected.Row(y)[x])
                            << "mode " << method << ", weight " << weight << ", region " << region.L << ","
                            << region.T << " at " << x << "," << y;
            }
        }
    }
}

namespace {

// A film strip that tells the GUI where its frame paints opaquely, as the editor's images do.
class CoveringStrip : public StripControl {
public:
    using StripControl::StripControl;
    IRECT OpaqueArea(IGraphics* graphics, const IRECT& region) const override
    {
        // The blend goes along because a greyed strip lets what is under it show and must then
        // claim no area.
        const IChannelBlend blend = GetBlend();
        // This has to be the frame that is drawn; the opaque part of another one could hide
        // controls that are still visible.
        return graphics->OpaqueFrameArea(&mBitmap, &mRECT, FrameForValue(GetValue(), mBitmap.N), &blend,
                                         region);
    }
};

} // namespace

TEST_F(Drawing, ControlsUnderAnOpaqueImageDrawOnlyWhereTheyShow)
{
    // A knob half under a second one, a third apart; the left knob changes frame and is redrawn over
    // one region. The same scene of controls that never claim to cover anything, drawn whole, is the
    // reference: a translucent, hidden or partly outside cover must not hide the new frame.
    enum Cover { kOpaque, kGreyed, kHidden };
    struct Case {
        Cover cover;
        IRECT region;
        // Whether the lower knob must be drawn at all, which pixels alone cannot tell once it is
        // covered.
        bool underDrawn;
    };
    // The lower knob spans 10 to 30 and the upper one 20 to 40, so the wide region includes the
    // free strip from 10 to 20, while the small one lies wholly under the upper knob.
    const Case cases[] = {
        {kOpaque, IRECT(5, 5, 50, 35), true},
        {kGreyed, IRECT(5, 5, 50, 35), true},
        {kHidden, IRECT(5, 5, 50, 35), true},
        // Wholly inside the upper knob: nothing under it is drawn.
        {kOpaque, IRECT(22, 12, 38, 28), false},
        {kGreyed, IRECT(22, 12, 38, 28), true},
    };
    for (const Case& c : cases) {
        // Index 0 is the scene under test with controls that claim their opaque area, index 1 the
        // reference without such claims.
        RecordingPlugin plugs[2] = {RecordingPlugin{1}, RecordingPlugin{1}};
        StripGui* guis[2];
        StripControl* under[2];
        for (int g = 0; g < 2; ++g) {
            guis[g] = new StripGui(&plugs[g], 200, 100, 60);
            plugs[g].ConnectGraphics(guis[g]);
            guis[g]->CreateDrawSurfaces();
            guis[g]->SetImageScale(2.0, 2.0);
            guis[g]->AddStrip(kKnob, {5, 40, 40, false});
            guis[g]->AddBackgroundPanel(&kBlack);
            const IBitmapRef bitmap = guis[g]->LoadBitmap(kKnob, "knob.png", 5);
            const auto add = [&](int x, int y, double value) {
                StripControl* knob = g == 0 ? new CoveringStrip(&plugs[g], x, y, bitmap)
                                            : new StripControl(&plugs[g], x, y, bitmap);
                knob->SetFrameValue(value);
                guis[g]->AddControl(knob);
                return knob;
            };
            // Added first, so it lies below the cover added next.
            under[g] = add(10, 10, 0.0);
            StripControl* cover = add(20, 10, 0.5);
            add(60, 10, 1.0);
            IRECT all(0, 0, 200, 100);
            guis[g]->DrawControls(&all);
            if (c.cover == kGreyed)
                cover->GreyOut(true);
            if (c.cover == kHidden)
                cover->Hide(true);
            // Changes the frame after the full draw; a lower knob wrongly left out would keep
            // showing the old frame in the free strip.
            under[g]->SetFrameValue(0.75);
            under[g]->MarkDirty(false);
        }
        const int drawsBefore = under[0]->mDraws;
        guis[0]->DrawRegions({c.region});
        IRECT region = c.region;
        guis[1]->DrawControls(&region);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x)
                ASSERT_EQ(guis[0]->GetBackBuffer()->Row(y)[x], guis[1]->GetBackBuffer()->Row(y)[x])
                    << x << "," << y << " cover " << c.cover << " region from " << c.region.L;
        EXPECT_EQ(under[0]->mDraws > drawsBefore, c.underDrawn) << c.cover << " " << c.region.L;
        // A control skipped because it is hidden under another must not stay dirty, or it would be
        // collected again on every tick.
        EXPECT_FALSE(under[0]->NeedsRedraw()) << "a control left out is cleared as if drawn";
    }
}

namespace {

// One band of 6 x 10 pixels, opaque but where a row's pixel is given a lower alpha.
class RowsImage : public BandedImage {
public:
    // Takes pairs of row and alpha; an empty list gives a fully opaque image.
    explicit RowsImage(std::vector<std::pair<int, int>> translucent)
        : BandedImage(6, 10, {}), mTranslucent(std::move(translucent))
    {
    }

protected:
    std::unique_ptr<RasterBitmap> MakeBand(int top, int bottom) override
    {
        auto band = std::make_unique<RasterMemBitmap>(Width(), bottom - top);
        for (int y = 0; y < bottom - top; ++y)
            std::fill(band->Row(y), band->Row(y) + Width(), RasterColor(255, 10, 20, 30));
        // One pixel is enough to make a row count as not opaque. Its column varies with the row,
        // so row 9 is marked at column 3, and a check of the first column alone would miss it.
        // Subtracting top assumes that the listed rows lie in this band, which holds as the image
        // is a single one.
        for (const auto& [row, alpha] : mTranslucent)
            band->Row(row - top)[row % Width()] = RasterColor(alpha, 10, 20, 30);
        return band;
    }

private:
    std::vector<std::pair<int, int>> mTranslucent;
};

} // namespace

TEST_F(Drawing, AnImageCoversTheLongestRunOfItsOpaqueRowsThatTheRegionReaches)
{
    // The image lies at (20, 30); rows given with their alpha (0 or translucent both break a run).
    struct Case {
        std::vector<std::pair<int, int>> translucent;
        IRECT region;
        IRECT covered;
    };
    // Row 0 is at y 30. With rows 0, 1 and 9 broken, rows 2 to 8 remain, which is 32 to 39. Alpha
    // 254 already breaks a run: rows 4 to 9 beat rows 0 to 2 and are then cut at 38. Among runs of
    // equal length the first wins, as with rows 2 and 3 in the fourth case and row 1 in the fifth.
    const Case cases[] = {
        {{}, IRECT(0, 0, 200, 100), IRECT(20, 30, 26, 40)},
        // Rounded corners: the first two and the last row are not wholly opaque.
        {{{0, 0}, {1, 128}, {9, 0}}, IRECT(0, 0, 200, 100), IRECT(20, 32, 26, 39)},
        // The longer of two runs, cut to the region.
        {{{3, 254}}, IRECT(22, 0, 200, 38), IRECT(22, 34, 26, 38)},
        {{{1, 0}, {4, 0}, {7, 0}}, IRECT(0, 0, 200, 100), IRECT(20, 32, 26, 34)},
        {{{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}}, IRECT(0, 0, 200, 100), IRECT(20, 31, 26, 32)},
        // No opaque row inside the region.
        {{{5, 0}}, IRECT(0, 35, 200, 36), IRECT()},
    };
    for (const Case& c : cases) {
        RowsImage image(c.translucent);
        IBitmapRef ref;
        ref.W = image.Width();
        ref.H = image.Height();
        // The reference only points at the image, which lives until the end of this round.
        ref.mImage = &image;
        // The same 6 x 10 as the image, so rows map one to one to the screen.
        const IRECT dest(20, 30, 26, 40);
        EXPECT_EQ(gui->OpaqueFrameArea(&ref, &dest, 1, nullptr, c.region), c.covered)
            << c.translucent.size() << " rows, region from " << c.region.T;
        // At half weight even opaque pixels let the background through, so the covered area must
        // be empty whatever the rows are.
        const IChannelBlend greyed(IChannelBlend::kBlendNone, 0.5f);
        EXPECT_EQ(gui->OpaqueFrameArea(&ref, &dest, 1, &greyed, c.region), IRECT())
            << "blended, nothing hides";
    }
}
