// The contact sheet: mock-ups of the window placed from the editor's control positions, then every image.
#include "tools/imagegen/ContactSheet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/EditorImageTable.h"
#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/ImageCatalog.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/TextFace.h"

namespace ContactSheet {

namespace {

// Turns the generated control images into preview bitmaps: one window mock-up, or a sheet of five
// mock-ups followed by captioned samples of the images. Fixed tables list which image frame goes
// where in window units, and a single routine looks each file up, cuts the frame out and paints it
// on a canvas. Painting is source over, so list order is stacking order: bases and overlays come
// before what sits on them. The sheet is laid out before its canvas is created, because the canvas
// needs its height up front. The finished canvas is copied into a bitmap, and a null result there
// is passed on to the caller.
constexpr int kUnit = EditorImageTable::kPixelsPerUnit;
constexpr int kWindowWidth = 836;
constexpr int kWindowHeight = 740;

// One control image in the mock-up: file, top left in design units, frame from 0.
struct Place {
    const char* file;
    int x;
    int y;
    // Used as an index into the image's vertical strip of frames. Nothing checks it against the
    // number of frames the table gives, so a new entry has to stay below that number.
    int frame;
};

// Controls outside the module panels, in drawing order, in sample states.
std::vector<Place> CommonPlaces()
{
    // Order matters here: places are painted one after another, so a later one covers an earlier
    // one where they overlap. Listing a file several times is normal, once for each control that
    // uses the image.
    std::vector<Place> places = {
        {"button_presets.png", 291, 5, 0},  {"button_previous.png", 503, 5, 0},
        {"button_next.png", 531, 5, 1},     {"button_themes.png", 156, 5, 0},
        {"button_2xOS.png", 596, 257, 1},   {"button_2xOS1.png", 596, 289, 0},
        {"button_bypass.png", 667, 277, 0}, {"drop_parloud.png", 746, 41, 1},
        {"button_pol.png", 513, 335, 0},    {"button_pol.png", 594, 335, 1},
        {"button_link.png", 557, 364, 1},   {"button_link.png", 657, 364, 0},
        {"button_link.png", 607, 364, 0},   {"drop_EQ_12.png", 46, 52, 0},
    };
    // Faders at 0 dB, -6 dB, +3 dB and the bottom.
    const int handleTops[] = {366 + 103, 366 + 154, 366 + 78, 366 + 306};
    // The handles stand at x 512, 562, 612 and 662. A smaller top means a louder setting: +3 dB
    // gives 366 + 78 = 444, 0 dB gives 469 and the bottom gives 672.
    for (int i = 0; i < 4; ++i) {
        places.push_back({"fader.png", 512 + 50 * i, handleTops[i], 0});
    }
    // Thirteen rows, 40 units apart, with the row number doubling as the drop_route frame, so that
    // image needs at least 13 frames. The k % 3 test gives frame 0 to rows 1, 4, 7 and 10 and
    // frame 1 to the rest, and only row 8 has its solo button on frame 1.
    for (int k = 0; k < 13; ++k) {
        places.push_back({"drop_route.png", 740, 167 + 40 * k, k});
        places.push_back({"button_routeoffon.png", 793, 169 + 40 * k, k % 3 != 1 ? 1 : 0});
        places.push_back({"button_routesolo.png", 809, 169 + 40 * k, k == 8 ? 1 : 0});
    }
    // The first equaliser.
    places.insert(places.end(), {{"button_onoff.png", 17, 55, 1},
                                 {"button_solo.png", 104, 49, 0},
                                 {"drop_chmode.png", 180, 56, 0},
                                 {"button_HF.png", 74, 101, 1},
                                 {"button_LF.png", 74, 521, 0}});
    // Bands repeat every 105 units, and the frames vary with the band so that neighbouring
    // controls look different.
    for (int band = 0; band < 5; ++band) {
        const int dy = 105 * band;
        // The last band's button sits one unit higher than the spacing gives: 100 + 420 - 1 = 519.
        // The comparisons yield 0 or 1 and serve directly as frames, so band 2 shows frame 0 here
        // and band 1 alone shows frame 1 of the solo button. The large knob alternates between
        // frame 41 on even bands and 62 on odd ones.
        places.insert(places.end(), {{"button_onoff.png", 240, 100 + dy + (band == 4 ? -1 : 0), band != 2},
                                     {"knob_med_red.png", 23, 124 + dy, 20 + 15 * band},
                                     {"knob_large_grey.png", 101, 111 + dy, 50 + (band % 2 ? 12 : -9)},
                                     {"knob_med_black.png", 192, 124 + dy, 35 + 6 * band},
                                     {"button_solo_EQ.png", 10, 114 + dy, band == 1}});
    }
    places.insert(places.end(), {{"button_onoff.png", 13, 697, 1},
                                 {"knob_med_blue.png", 55, 652, 18},
                                 {"drop_slopes.png", 15, 628, 1},
                                 {"button_onoff.png", 240, 697, 0},
                                 {"knob_med_blue.png", 159, 652, 100},
                                 {"drop_slopes.png", 233, 628, 3},
                                 {"button_switch.png", 292, 193, 1}});
    // Meters, monitor and clip.
    for (int i = 0; i < 3; ++i) {
        places.push_back({"button_meter.png", 362 + 39 * i, 182, i == 0});
    }
    places.push_back({"knob_mini_black.png", 487, 199, 50});
    // The meters start at x 290 and 508. DrawMockup repeats these two numbers when it places the
    // meter texts, so a meter that moves needs both places changed.
    for (int meter = 0; meter < 2; ++meter) {
        const int x = 290 + 218 * meter;
        // The layers share one origin and must keep this order: the base at the bottom, then the
        // lamp, the two needles, and the glass over them all. The meter index is also the lamp's
        // frame, so the lamp shows frame 0 on the first meter and frame 1 on the second.
        places.insert(places.end(), {{"VUbase.png", x, 53, 0},
                                     {"lamp_vu.png", x + 166, 71, meter},
                                     {"VUneedle1.png", x, 53, meter ? 88 : 70},
                                     {"VUneedle.png", x, 53, meter ? 79 : 52},
                                     {"VUglass.png", x, 53, 0}});
    }
    for (int i = 0; i < 5; ++i) {
        places.push_back({"button_mon_mode.png", 575 + 23 * i, 182, i == 0});
    }
    places.insert(places.end(), {{"button_mon_stereomono.png", 534, 204, 0},
                                 {"button_onoff.png", 507, 245, 1},
                                 {"knob_small_white.png", 512, 271, 98},
                                 {"lamp_clip.png", 558, 282, 1}});
    return places;
}

// The top row every module panel shares.
std::vector<Place> TopRow(int modulePanel, bool sideChain)
{
    // The panel number goes straight in as the drop_multi frame, so two panels that share a layout
    // still differ in this control.
    std::vector<Place> places = {{"button_onoff.png", 279, 260, 1},
                                 {"button_solo.png", 379, 253, 0},
                                 {"drop_chmode.png", 419, 265, 0},
                                 {"drop_multi.png", 307, 257, modulePanel}};
    // Panels without a side chain put a different overlay in the same spot, 268, 305, and stop
    // there, leaving out the side chain's buttons, knobs and slopes.
    if (!sideChain) {
        places.push_back({"overlay_SC1.png", 268, 305, 0});
        return places;
    }
    places.insert(places.end(), {{"overlay_SC.png", 268, 305, 0},
                                 {"button_SC_INT_EXT.png", 444, 316, 0},
                                 {"button_SC_mon.png", 444, 340, 0},
                                 {"button_SC_LC.png", 322, 307, 1},
                                 {"drop_slopes.png", 283, 336, 1},
                                 {"knob_small_black.png", 311, 319, 30},
                                 {"button_SC_HC.png", 377, 307, 0},
                                 {"drop_slopes.png", 415, 336, 2},
                                 {"knob_small_black.png", 365, 319, 90},
                                 {"button_link.png", 350, 306, 1}});
    return places;
}

// Lists the controls of one module panel, beginning with the shared top row and then the panel's
// overlay, which has to precede the knobs and buttons lying on it. Panels 0 and 1, 2 and 3, and 4
// and 5 share their layouts, while 6 has its own.
std::vector<Place> ModulePlaces(int modulePanel)
{
    switch (modulePanel) {
    case 0:
    case 1: {
        std::vector<Place> places = TopRow(modulePanel, true);
        places.insert(places.end(), {{"overlay_gate_exp.png", 268, 369, 0},
                                     {"button_link.png", 280, 283, 0},
                                     {"knob_large_grey.png", 349, 410, 40},
                                     {"knob_med_black.png", 310, 536, 10},
                                     {"knob_med_black.png", 402, 536, 45},
                                     {"knob_med_black.png", 310, 638, 60},
                                     {"button_switch.png", 298, 424, 0},
                                     {"knob_med_red.png", 402, 638, 75},
                                     {"gr_meter_base.png", 445, 404, 0},
                                     {"gr_meter1.png", 445, 404, 9}});
        return places;
    }
    case 2:
    case 3: {
        std::vector<Place> places = TopRow(modulePanel, true);
        places.insert(places.end(), {{"overlay_deesser.png", 268, 369, 0},
                                     {"button_link.png", 280, 283, 1},
                                     {"drop_deesser_eq_type.png", 418, 383, 2},
                                     {"button_switch.png", 417, 421, 1},
                                     {"knob_small_black.png", 428, 485, 70},
                                     {"knob_small_black.png", 428, 572, 40},
                                     {"knob_small_red.png", 296, 398, 35},
                                     {"knob_small_black.png", 296, 659, 60},
                                     {"knob_small_black.png", 296, 485, 15},
                                     {"knob_small_black.png", 296, 572, 45},
                                     {"knob_small_black.png", 428, 659, 55},
                                     {"knob_small_white.png", 362, 525, 50},
                                     {"knob_small_white.png", 362, 612, 50},
                                     {"drop_deesser_listenmode.png", 367, 693, 0},
                                     {"gr_meter_base.png", 368, 391, 0},
                                     {"gr_meter.png", 368, 391, 14}});
        return places;
    }
    case 4:
    case 5: {
        std::vector<Place> places = TopRow(modulePanel, true);
        places.insert(places.end(), {{"overlay_compressor.png", 268, 369, 0},
                                     {"button_link.png", 280, 283, 0},
                                     {"button_autorelease.png", 466, 560, 1},
                                     {"drop_comp_type.png", 422, 394, 1},
                                     {"knob_large_grey.png", 294, 420, 62},
                                     {"knob_med_black.png", 310, 546, 25},
                                     {"knob_med_black.png", 402, 546, 50},
                                     {"knob_med_red.png", 419, 445, 40},
                                     {"knob_med_blue.png", 402, 648, 30},
                                     {"knob_med_blue.png", 310, 648, 100},
                                     {"gr_meter_base.png", 374, 404, 0},
                                     {"gr_meter.png", 374, 404, 12}});
        return places;
    }
    case 6: {
        std::vector<Place> places = TopRow(modulePanel, false);
        places.insert(places.end(), {{"overlay_saturation.png", 268, 369, 0},
                                     {"drop_sat_tube.png", 358, 381, 1},
                                     {"knob_sat_stage.png", 310, 433, 2},
                                     {"knob_med_blue.png", 310, 536, 40},
                                     {"knob_med_red.png", 402, 536, 65},
                                     {"knob_med_black.png", 402, 433, 20}});
        return places;
    }
    // Panel 7 lands here, as would any number outside 0 to 6, with the number still passed on as a
    // frame by TopRow.
    default: {
        std::vector<Place> places = TopRow(modulePanel, false);
        places.insert(places.end(), {{"overlay_limiter.png", 268, 369, 0},
                                     {"button_link.png", 280, 283, 1},
                                     {"knob_large_grey.png", 349, 410, 30},
                                     {"knob_med_blue.png", 310, 536, 55},
                                     {"button_autorelease.png", 295, 434, 0},
                                     {"knob_med_red.png", 402, 536, 95},
                                     {"gr_meter_base.png", 445, 404, 0},
                                     {"gr_meter.png", 445, 404, 5}});
        return places;
    }
    }
}

// Draws one frame of an image with its top left at (x, y) canvas units. The pixels come from the
// loaded images and the frame size from the editor's table, so a file absent from either is
// silently left out and the rest of the picture is still drawn.
void DrawFrame(Canvas& canvas, const Images& images, const char* file, int frame, float x, float y)
{
    const auto found = images.find(file);
    const EditorImageTable::Entry* entry = EditorImageTable::FindFile(file);
    if (found == images.end() || entry == nullptr) {
        return;
    }
    // Table sizes are in design units while the bitmaps hold kUnit pixels for each, hence the
    // conversion. Frames are stacked downwards, so frame 3 begins 3 * frameHeight pixel rows below
    // the top.
    const int frameHeight = entry->frameHeight * kUnit;
    // Shrinking by kUnit / scale takes the image from its own resolution to the canvas's: at scale
    // 1 each kUnit x kUnit block becomes one pixel, and at scale kUnit nothing is averaged. It is
    // an integer division, so a scale above kUnit would give 0; Mockup clamps its scale for that
    // reason.
    canvas.DrawPixels(*found->second, 0, frame * frameHeight, entry->PixelWidth(), frameHeight, x, y,
                      kUnit / canvas.Scale());
}

// The meter texts the editor writes over each VU scale, in its own styles, so the mock-up shows them.
void MeterTexts(Canvas& canvas, int x)
{
    const Colour ink = Colour::Rgb(90, 90, 85);
    canvas.Text(BoldFace(), 12, x + 54, 146, Canvas::Align::Right, "-12.5", ink);
    canvas.Text(RegularFace(), 11, x + 98, 148, Canvas::Align::Centre, "-18", ink);
    canvas.Text(BoldFace(), 13, x + 99, 134, Canvas::Align::Centre, "PEAK", ink);
    canvas.Text(BoldFace(), 12, x + 174, 146, Canvas::Align::Right, "-3.2", ink);
}

// Copies the canvas into a new bitmap of the same pixel size, or returns null if the bitmap has no
// pixel memory. Mockup and Sheet hand that null on, so their callers have to check for it.
std::unique_ptr<RasterMemBitmap> ToBitmap(const Canvas& canvas)
{
    auto bitmap = std::make_unique<RasterMemBitmap>(canvas.Width(), canvas.Height());
    if (bitmap->GetBits() == nullptr) {
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes = canvas.ToArgb();
    // Each row is copied separately to the address the bitmap reports for it, so its rows need not
    // lie back to back. A pixel takes four bytes, so at width 836 row 1 starts at byte 3344 of the
    // source. Casting row first makes the whole offset a size_t product, which keeps tall canvases
    // from overflowing int.
    for (int row = 0; row < canvas.Height(); ++row) {
        std::copy_n(bytes.data() + static_cast<std::size_t>(row) * canvas.Width() * 4, canvas.Width() * 4,
                    reinterpret_cast<std::uint8_t*>(bitmap->Row(row)));
    }
    return bitmap;
}

// Paints a whole window with its top left at (x, y): an opaque black rectangle, the theme's
// background, then the controls. The theme indexes kThemes unchecked, so it must be a valid index.
void DrawMockup(Canvas& canvas, const Images& images, int theme, int modulePanel, float x, float y)
{
    canvas.FillRoundRect(x, y, x + kWindowWidth, y + kWindowHeight, 0, Paint::Solid(Colour{0, 0, 0, 1}));
    DrawFrame(canvas, images, Palette::kThemes[theme].file, 0, x, y);
    // The common controls are finished before the module panel's begin, so the panel lies on top
    // wherever the two meet.
    for (const std::vector<Place>& group : {CommonPlaces(), ModulePlaces(modulePanel)}) {
        for (const Place& place : group) {
            DrawFrame(canvas, images, place.file, place.frame, x + place.x, y + place.y);
        }
    }
    MeterTexts(canvas, static_cast<int>(x) + 290);
    MeterTexts(canvas, static_cast<int>(x) + 508);
    canvas.Text(BoldFace(), 11, x + 831, y + 733, Canvas::Align::Right,
                "V" OSTREL_VERSION " Build: Dec 28 2020 RTASx32", Colour{1, 1, 1, 0.5f});
}

// Shared by the measuring and the drawing of captions; if the two used different sizes, the cell
// widths would no longer fit their text.
constexpr float kCaptionSize = 10;

std::string Caption(const EditorImageTable::Entry& entry)
{
    return std::string(entry.file) + " (" + std::to_string(entry.frames) + ")";
}

// Measuring text needs a canvas, but the sheet's own cannot exist until the layout has fixed its
// height, so a one-pixel canvas stands in. It has scale 1, the same as the sheet.
float CaptionWidth(const EditorImageTable::Entry& entry)
{
    const Canvas probe(1, 1, 1);
    return probe.MeasureText(BoldFace(), kCaptionSize, Caption(entry).c_str());
}

} // namespace

std::unique_ptr<RasterMemBitmap> Mockup(const Images& images, int theme, int modulePanel, int scale)
{
    // The clamp keeps the shrink factor in DrawFrame at 1 or more and the canvas from having no
    // pixels: a scale of 0 becomes 1, and anything above kUnit becomes kUnit.
    Canvas canvas(kWindowWidth, kWindowHeight, std::clamp(scale, 1, kUnit));
    DrawMockup(canvas, images, theme, modulePanel, 0, 0);
    return ToBitmap(canvas);
}

std::unique_ptr<RasterMemBitmap> Sheet(const Images& images)
{
    constexpr int kMargin = 16;
    // Two windows side by side with a margin left, right and between: 2 * 836 + 3 * 16 = 1720.
    constexpr int kSheetWidth = 2 * kWindowWidth + 3 * kMargin;
    constexpr int kMaxFramesShown = 11;
    constexpr int kCaption = 16;

    // Lay the images out first, in rows, to know the sheet's height.
    struct Cell {
        // Points into the editor's table instead of copying the entry, which works because the
        // layout loop visits the table's own elements by reference.
        const EditorImageTable::Entry* entry;
        int x, y, shown;
    };
    std::vector<Cell> cells;
    // Five mock-ups, two to a row, need three rows. This must follow the mock-up list below, since
    // the first image row starts right under them, at 3 * (740 + 16 + 16) + 16 = 2332.
    const int mockupRows = 3;
    int x = kMargin, y = mockupRows * (kWindowHeight + kCaption + kMargin) + kMargin, rowHeight = 0;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        // Images at least as wide as the window, such as a full background, get no cell of their
        // own.
        if (!ImageCatalog::IsFirstOfFile(entry) || entry.frameWidth >= kWindowWidth) {
            continue;
        }
        const int shown = std::min(entry.frames, kMaxFramesShown);
        // A cell is as wide as its strip of frames, with 4 units after each, or its caption plus
        // 8, whichever is larger. Eleven frames 30 units wide take 11 * 34 = 374.
        const int width = std::max(shown * (entry.frameWidth + 4), static_cast<int>(CaptionWidth(entry)) + 8);
        // Starts a new row when the cell would cross the right margin at 1704: at x 1500, a cell
        // 250 wide would end at 1750 and so wraps. The row just closed sets how far down to go,
        // and its height is then reset so that a tall image does not stretch the rows after it.
        if (x + width > kSheetWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        cells.push_back({&entry, x, y, shown});
        x += width + kMargin;
        rowHeight = std::max(rowHeight, entry.frameHeight + kCaption);
    }
    // The last row is never closed by a wrap, so its height is added here.
    const int height = y + rowHeight + kMargin;

    // At scale 1 a unit is a pixel, so the layout's numbers are also pixel positions.
    Canvas canvas(kSheetWidth, height, 1);
    canvas.FillRoundRect(0, 0, kSheetWidth, height, 0, Paint::Solid(Colour::Rgb(96, 98, 102)));
    // Pairs of theme index and module panel. The five panels are chosen so that each layout in
    // ModulePlaces appears once, and themes 0 to 3 must exist.
    const int mockups[][2] = {{0, 4}, {1, 0}, {2, 2}, {3, 7}, {0, 6}};
    for (int i = 0; i < 5; ++i) {
        // The remainder picks the column and the quotient the row: mock-up 3 goes to column 1, row
        // 1, at x 16 + 852 = 868 and y 16 + 772 = 788.
        const float mx = kMargin + (i % 2) * (kWindowWidth + kMargin);
        const float my = kMargin + (i / 2) * (kWindowHeight + kCaption + kMargin);
        char caption[64];
        // A longer caption is cut to 63 characters and stays terminated.
        std::snprintf(caption, sizeof caption, "%s, module display %d", Palette::kThemes[mockups[i][0]].file,
                      mockups[i][1]);
        canvas.Text(BoldFace(), 11, mx, my + 6, Canvas::Align::Left, caption, Colour{1, 1, 1, 1});
        DrawMockup(canvas, images, mockups[i][0], mockups[i][1], mx, my + kCaption);
    }
    for (const Cell& cell : cells) {
        canvas.Text(BoldFace(), kCaptionSize, cell.x, cell.y + 6, Canvas::Align::Left,
                    Caption(*cell.entry).c_str(), Colour{1, 1, 1, 1});
        // With 101 frames and 11 shown, the samples are 0, 10, 20 and so on up to 100; with 13
        // frames the integer division skips 5 and 11. Up to 11 frames, each appears once in order.
        // A single frame is handled apart because shown - 1 would divide by zero.
        for (int i = 0; i < cell.shown; ++i) {
            // Sampled frames include the first and the last.
            const int frame = cell.shown > 1 ? i * (cell.entry->frames - 1) / (cell.shown - 1) : 0;
            // The 4 units between frames must match the gap counted in the cell width above.
            const float fx = cell.x + i * (cell.entry->frameWidth + 4.0f);
            // A darker plate under each frame marks its full extent, even where the image is
            // transparent.
            canvas.FillRoundRect(fx, cell.y + kCaption, fx + cell.entry->frameWidth,
                                 cell.y + kCaption + cell.entry->frameHeight, 0,
                                 Paint::Solid(Colour::Rgb(40, 42, 46)));
            DrawFrame(canvas, images, cell.entry->file, frame, fx, cell.y + kCaption);
        }
    }
    return ToBitmap(canvas);
}

} // namespace ContactSheet
