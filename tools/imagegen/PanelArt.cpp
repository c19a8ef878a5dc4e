// Backgrounds and overlays. Labels are placed from the editor's control positions (window design units):
// a knob's label sits in the strip its value box covers while the mouse is over it.
#include "tools/imagegen/PanelArt.h"

#include <string>

#include "editor/EditorImageTable.h"
#include "tools/imagegen/TextFace.h"

namespace PanelArt {

namespace {

// Heights of the knobs' value boxes: the knob text styles' sizes plus one.
constexpr float kBox = 14;
constexpr float kSmallBox = 13;
constexpr float kLabelSize = 9;
constexpr float kTitleSize = 10.5f;

// Where the module overlays sit in the window.
constexpr Point kSideChainOrigin{268, 305};
// Straight under the side-chain panel, which is 64 high (305 + 64 = 369). A panel 371 high from
// here ends at 740, the window's bottom edge.
constexpr Point kModuleOrigin{268, 369};

// A canvas addressed in window coordinates.
struct Sheet {
    Canvas& canvas;
    // The window point that falls on the canvas's (0, 0): the window's corner for a background,
    // the panel's own corner for an overlay.
    Point origin;
    Colour label;
    Colour title;

    // Takes window coordinates and shifts them onto the canvas: "SIDE" at (272, 313) on a sheet
    // with origin (268, 305) is drawn at (4, 8).
    void Text(float x, float y, const char* text, float size, Canvas::Align align, const Colour& colour) const
    {
        canvas.Text(BoldFace(), size, x - origin.x, y - origin.y, align, text, colour);
    }
    void Label(float x, float y, const char* text, Canvas::Align align = Canvas::Align::Centre) const
    {
        Text(x, y, text, kLabelSize, align, label);
    }
    void Title(float x, float y, const char* text, Canvas::Align align = Canvas::Align::Left) const
    {
        Text(x, y, text, kTitleSize, align, title);
    }
    // The label of the knob whose image is file, placed at (x, y), in the strip of its value box.
    void KnobLabel(float x, float y, const char* file, float box, const char* text) const
    {
        // The label's place follows from the knob's frame size in the image table, so a knob image
        // of another size moves its label with it. A box of 14 puts the label 7 units above the
        // frame's bottom edge, centred across its width.
        const EditorImageTable::Entry* knob = EditorImageTable::FindFile(file);
        // A file the table does not list gets no label, and no message says so.
        if (knob != nullptr) {
            Label(x + knob->frameWidth / 2.0f, y + knob->frameHeight - box / 2.0f, text);
        }
    }
    void Section(float x0, float y0, float x1, float y1, const Colour& fill, const Colour& outline) const
    {
        // The fill goes first so that the outline lies on top of its edge.
        canvas.FillRoundRect(x0 - origin.x, y0 - origin.y, x1 - origin.x, y1 - origin.y, 6,
                             Paint::Solid(fill));
        canvas.StrokeRoundRect(x0 - origin.x, y0 - origin.y, x1 - origin.x, y1 - origin.y, 6, 1,
                               Paint::Solid(outline));
    }
    void Rule(float x0, float y0, float x1, float y1, const Colour& colour, float width = 1) const
    {
        canvas.Line(x0 - origin.x, y0 - origin.y, x1 - origin.x, y1 - origin.y, width, Paint::Solid(colour));
    }
};

constexpr const char* kMedRed = "knob_med_red.png";
constexpr const char* kMedBlue = "knob_med_blue.png";
constexpr const char* kMedBlack = "knob_med_black.png";
constexpr const char* kLargeGrey = "knob_large_grey.png";
constexpr const char* kSmallBlack = "knob_small_black.png";
constexpr const char* kSmallRed = "knob_small_red.png";
constexpr const char* kSmallWhite = "knob_small_white.png";
constexpr const char* kMiniBlack = "knob_mini_black.png";

// Fader travel: handle centres run from the top of the travel to its bottom over this many units.
constexpr float kFaderTop = 366;
constexpr float kFaderTravel = 366;
constexpr float kFaderHandle = 60;
// Volume marks: decibels and their fader positions, as the volume parameters map them.
struct FaderMark {
    const char* text;
    // 1 at the top of the travel, 0 at its bottom.
    float position;
};
constexpr FaderMark kFaderMarks[] = {{"+12", 1.0f},         {"+6", 304.5f / 366},  {"0", 243.0f / 366},
                                     {"-6", 182.0f / 366},  {"-12", 121.0f / 366}, {"-24", 60.0f / 366},
                                     {"\xe2\x88\x9e", 0.0f}};

void EqualiserLabels(const Sheet& sheet, const Palette::Theme& theme)
{
    const char* const bands[] = {"HF", "HMF", "MF", "LMF", "LF"};
    for (int band = 0; band < 5; ++band) {
        // Bands repeat every 105 units: HF's line is at 97 and LF's at 517, and the knobs keep the
        // same offsets from it in each band.
        const float dy = 105.0f * band;
        sheet.Rule(10, 97 + dy, 260, 97 + dy, theme.outline.WithAlpha(0.7f));
        sheet.Text(48, 109 + dy, bands[band], kTitleSize, Canvas::Align::Centre, theme.title);
        sheet.KnobLabel(23, 124 + dy, kMedRed, kBox, "FREQ");
        sheet.KnobLabel(101, 111 + dy, kLargeGrey, kBox, "GAIN");
        sheet.KnobLabel(192, 124 + dy, kMedBlack, kBox, "Q");
    }
    // The line after the last band, at the same pitch: 97 + 5 * 105 = 622. The places from here on
    // are fixed and do not follow the loop, so a change of pitch has to be carried over by hand.
    sheet.Rule(10, 622, 260, 622, theme.outline.WithAlpha(0.7f));
    sheet.KnobLabel(55, 652, kMedBlue, kBox, "LOW CUT");
    sheet.KnobLabel(159, 652, kMedBlue, kBox, "HIGH CUT");
    sheet.Label(29, 653, "SLOPE");
    sheet.Label(247, 653, "SLOPE");
}

void MeterLabels(const Sheet& sheet)
{
    sheet.Label(312, 217, "ANALOG");
    const char* const display[] = {"IN", "GR", "OUT"};
    for (int i = 0; i < 3; ++i) {
        // Centres at 380, 419 and 458; METER below is centred on the middle one.
        sheet.Label(380 + 39.0f * i, 210, display[i]);
    }
    sheet.Label(419, 224, "METER");
    // With the 13-unit box the label sits 6.5 units above the frame's bottom, half a unit lower
    // than kBox would put it.
    sheet.KnobLabel(487, 199, kMiniBlack, kSmallBox, "CAL");
    const char* const monitor[] = {"ST", "L", "R", "M", "S"};
    for (int i = 0; i < 5; ++i) {
        sheet.Label(585 + 23.0f * i, 210, monitor[i]);
    }
    sheet.Label(632, 224, "MONITOR");
    sheet.Label(552, 233, "IN PLACE");
}

void OutputLabels(const Sheet& sheet, const Palette::Theme& theme)
{
    sheet.Label(536, 253, "CLIP", Canvas::Align::Left);
    sheet.KnobLabel(512, 271, kSmallWhite, kSmallBox, "CEILING");
    sheet.Label(622, 250, "OVERSAMPLING");
    sheet.Title(568, 343, "INPUT", Canvas::Align::Centre);
    sheet.Title(657, 343, "OUTPUT", Canvas::Align::Centre);

    // The handle is 60 high and moves within 366 units, so its centre runs from 366 + 30 = 396
    // down over 366 - 60 = 306 units to 702. The marks are set against the centre, not the
    // handle's ends.
    const float handleTop = kFaderTop + kFaderHandle / 2;
    const float span = kFaderTravel - kFaderHandle;
    for (int fader = 0; fader < 4; ++fader) {
        const float cx = 512 + 50.0f * fader + 20;
        // The slot reaches 6 units past both ends of the centre's run. It is drawn straight on the
        // canvas without the sheet's shift, so this function needs a sheet whose origin is (0, 0),
        // as Background makes it.
        sheet.canvas.FillRoundRect(cx - 3, handleTop - 6, cx + 3, handleTop + span + 6, 3,
                                   Paint::Solid(Colour::Rgb(6, 7, 8)));
        sheet.canvas.StrokeRoundRect(cx - 3.5f, handleTop - 6.5f, cx + 3.5f, handleTop + span + 6.5f, 3.5f,
                                     0.6f, Paint::Solid(theme.outline));
        for (const FaderMark& mark : kFaderMarks) {
            // Positions count upwards while y counts downwards, hence 1 - position. "+12" lands at
            // 396, "0" at 396 + 306 * 123 / 366, about 498.8, and position 0 at 702.
            const float y = handleTop + span * (1 - mark.position);
            // The exact comparison holds because the table writes the same expression. A change to
            // that mark's position has to be made here too, or no mark takes the accent colour.
            const bool unity = mark.position == 243.0f / 366;
            // Ticks stand left of the slot and figures right of it, both starting 6 units from its
            // centre to clear the outline at 3.5.
            sheet.Rule(cx - 13, y, cx - 6, y, unity ? theme.accent : theme.label.WithAlpha(0.7f), 1);
            sheet.Text(cx + 6, y, mark.text, 7.5f, Canvas::Align::Left, theme.label.WithAlpha(0.85f));
        }
        // Faders come in left and right pairs: 0 and 2 are L, 1 and 3 are R.
        sheet.Label(cx, 384, fader % 2 == 0 ? "L" : "R");
    }
}

void RoutingLabels(const Sheet& sheet, const Palette::Theme& theme)
{
    sheet.Title(779, 158, "ROUTING", Canvas::Align::Centre);
    for (int slot = 0; slot < 13; ++slot) {
        // Thirteen slots 40 units apart: y runs from 167 to 647, and the last slot ends at 687,
        // inside the section that ends at 694.
        const float y = 167 + 40.0f * slot;
        // The lines part neighbouring slots, so the first slot has none above it; the second
        // slot's is at y 203.
        if (slot > 0) {
            sheet.Rule(728, y - 4, 830, y - 4, theme.outline.WithAlpha(0.6f), 0.7f);
        }
        // Slots count from 0 here and show from 1. The temporary string lives until the call
        // returns, so its characters hold for the whole call.
        sheet.Text(731, y + 16, std::to_string(slot + 1).c_str(), kLabelSize, Canvas::Align::Centre,
                   theme.accent);
    }
    // Right-aligned: centred under the chooser it would reach past the window.
    sheet.Label(830, 71, "LOUDNESS MATCH", Canvas::Align::Right);
}

void HeaderArt(const Sheet& sheet, const Palette::Theme& theme)
{
    Canvas& canvas = sheet.canvas;
    canvas.FillRoundRect(
        0, 0, 836, 34, 0,
        Paint::Linear(theme.section.Lighter(0.05f), {0, 0}, theme.section.Darker(0.25f), {0, 34}));
    canvas.Line(0, 34.5f, 836, 34.5f, 1, Paint::Solid(theme.outline));
    canvas.Line(0, 33.2f, 836, 33.2f, 0.6f, Paint::Solid(theme.accent.WithAlpha(0.55f)));
    // Text answers the width it drew. The two small words start 6 units after it, one above the
    // other, so a change to the logo's size carries them along.
    const float logo = canvas.Text(BoldFace(), 17, 12, 16, Canvas::Align::Left, "OSTREL", theme.title);
    canvas.Text(BoldFace(), 7.5f, 12 + logo + 6, 12, Canvas::Align::Left, "CHANNEL", theme.label);
    canvas.Text(BoldFace(), 7.5f, 12 + logo + 6, 21.5f, Canvas::Align::Left, "STRIP", theme.label);
    // The preset name's display, behind the browser's text.
    canvas.FillRoundRect(319, 4, 500, 29, 3, Paint::Solid(Palette::kDisplayEdge));
    // The face is inset by one unit on each side of the edge-coloured plate beneath it, with a
    // radius one smaller, which leaves a frame one unit wide.
    canvas.FillRoundRect(
        320, 5, 499, 28, 2,
        Paint::Linear(Palette::kDisplayFace, {0, 5}, Palette::kDisplayFace.Lighter(0.05f), {0, 28}));
}

} // namespace

void Background(Canvas& canvas, const Palette::Theme& theme)
{
    const Sheet sheet{canvas, {0, 0}, theme.label, theme.title};
    // Drawing goes from back to front: window shade, header, sections, then labels. The sections'
    // fills would paint over labels drawn before them.
    canvas.FillRoundRect(0, 0, 836, 740, 0, Paint::Linear(theme.base, {0, 0}, theme.baseLow, {0, 740}));
    HeaderArt(sheet, theme);

    sheet.Section(4, 40, 266, 737, theme.section, theme.outline);    // equaliser
    sheet.Section(282, 40, 720, 242, theme.section, theme.outline);  // meters
    // From 268 to 500 it is 232 wide, the width of the module overlays, which start at the same
    // left edge.
    sheet.Section(268, 248, 500, 737, theme.section, theme.outline); // module panels
    sheet.Section(504, 246, 720, 737, theme.section, theme.outline); // output stage and volume
    sheet.Section(724, 38, 834, 80, theme.section, theme.outline);   // loudness matching
    sheet.Section(724, 148, 834, 694, theme.section, theme.outline); // routing

    EqualiserLabels(sheet, theme);
    MeterLabels(sheet);
    OutputLabels(sheet, theme);
    RoutingLabels(sheet, theme);
}

namespace {

// Gain-reduction scale beside a bar placed at (x, y): decibels at every other mark of the bar's base.
void BarScale(const Sheet& sheet, float x, float y, int fullScaleDb)
{
    const EditorImageTable::Entry* base = EditorImageTable::FindFile("gr_meter_base.png");
    // The scale keeps 5 units inside the bar's frame at both ends.
    const float top = y + 5, bottom = y + base->frameHeight - 5;
    for (int i = 0; i <= 5; ++i) {
        const float ty = top + (bottom - top) * i / 5;
        // Integer arithmetic: a full scale of 60 gives 0, 12, 24, 36, 48, 60 and one of 15 gives
        // 0, 3, 6, 9, 12, 15, from the top down. A full scale that 5 does not divide would show
        // figures cut to whole decibels.
        sheet.Text(x + base->frameWidth + 1, ty, std::to_string(fullScaleDb * i / 5).c_str(), 7.5f,
                   Canvas::Align::Left, sheet.label.WithAlpha(0.85f));
    }
}

void Panel(const Sheet& sheet, float w, float h, const char* title, const Colour& accent)
{
    Canvas& canvas = sheet.canvas;
    // Panel works in the canvas's own coordinates, from (0, 0) to (w, h), unlike the labels placed
    // through the sheet.
    canvas.FillRoundRect(1, 1, w - 1, h - 1, 6, Paint::Solid(Palette::kPanelShade));
    canvas.StrokeRoundRect(1, 1, w - 1, h - 1, 6, 1, Paint::Solid(Palette::kPanelOutline));
    // Without a title there is no underline either, so the accent colour goes unused, as for the
    // side-chain panels.
    if (title != nullptr) {
        const float width =
            canvas.Text(BoldFace(), kTitleSize, 10, 10, Canvas::Align::Left, title, sheet.title);
        canvas.Line(10, 17.5f, 10 + width, 17.5f, 1.2f, Paint::Solid(accent));
    }
}

void SideChain(const Sheet& sheet)
{
    Panel(sheet, 232, 64, nullptr, {});
    sheet.Text(272, 313, "SIDE", 8, Canvas::Align::Left, sheet.title);
    sheet.Text(272, 323, "CHAIN", 8, Canvas::Align::Left, sheet.title);
    sheet.KnobLabel(311, 319, kSmallBlack, kSmallBox, "FREQ");
    sheet.KnobLabel(365, 319, kSmallBlack, kSmallBox, "FREQ");
}

void NoSideChain(const Sheet& sheet)
{
    Panel(sheet, 232, 64, nullptr, {});
    // Vent slots where the side-chain controls would be.
    for (int i = 0; i < 9; ++i) {
        // Nine slots, 8 wide and 20 apart, from 36 to 204 in the canvas's own coordinates.
        const float x = 36 + 20.0f * i;
        sheet.canvas.FillRoundRect(x, 20, x + 8, 44, 4, Paint::Solid(Colour{0, 0, 0, 0.35f}));
        sheet.canvas.Line(x + 1.5f, 44.5f, x + 6.5f, 44.5f, 0.6f, Paint::Solid(Colour{1, 1, 1, 0.08f}));
    }
}

} // namespace

void ModuleOverlay(Canvas& canvas, Overlay overlay)
{
    // The two side-chain overlays share the upper origin. Another overlay for that place has to be
    // named here, or its labels land 64 units too high on its canvas.
    const bool upper = overlay == Overlay::SideChain || overlay == Overlay::NoSideChain;
    const Sheet sheet{canvas, upper ? kSideChainOrigin : kModuleOrigin, Palette::kPanelLabel,
                      Palette::kPanelTitle};
    const float w = 232, h = 371;
    // Positions in the cases are window coordinates: the compressor's THRESHOLD knob at (294, 420)
    // is at (26, 51) within its overlay.
    switch (overlay) {
    case Overlay::SideChain:
        SideChain(sheet);
        break;
    case Overlay::NoSideChain:
        NoSideChain(sheet);
        break;
    case Overlay::Compressor:
        Panel(sheet, w, h, "COMPRESSOR", Palette::kSelect);
        sheet.Label(452, 387, "TYPE");
        sheet.Label(394, 397, "GR");
        sheet.KnobLabel(294, 420, kLargeGrey, kBox, "THRESHOLD");
        sheet.KnobLabel(419, 445, kMedRed, kBox, "RATIO");
        sheet.KnobLabel(310, 546, kMedBlack, kBox, "ATTACK");
        sheet.KnobLabel(402, 546, kMedBlack, kBox, "RELEASE");
        sheet.KnobLabel(310, 648, kMedBlue, kBox, "MIX");
        sheet.KnobLabel(402, 648, kMedBlue, kBox, "MAKEUP");
        break;
    case Overlay::Gate:
        Panel(sheet, w, h, "GATE / EXPANDER", Palette::kPowerOn);
        sheet.Label(465, 397, "GR");
        // The limiter's bar stands at the same place, but its scale ends at 15 where this one ends
        // at 60.
        BarScale(sheet, 445, 404, 60);
        sheet.KnobLabel(349, 410, kLargeGrey, kBox, "THRESHOLD");
        sheet.Text(307, 448, "GATE", 8, Canvas::Align::Centre, sheet.label);
        sheet.Text(331, 448, "EXP", 8, Canvas::Align::Centre, sheet.label);
        sheet.KnobLabel(310, 536, kMedBlack, kBox, "ATTACK");
        sheet.KnobLabel(402, 536, kMedBlack, kBox, "HOLD");
        sheet.KnobLabel(310, 638, kMedBlack, kBox, "RELEASE");
        sheet.KnobLabel(402, 638, kMedRed, kBox, "RANGE");
        break;
    case Overlay::DeEsser:
    case Overlay::DeEsserExpander: {
        // Both de-esser overlays share one layout; this flag changes the accent, the mode line and
        // the bar's label.
        const bool expander = overlay == Overlay::DeEsserExpander;
        const Colour accent = expander ? Palette::kExpand : Palette::kSelect;
        Panel(sheet, w, h, "DE-ESSER", accent);
        // The ratio decides which of the two overlays shows: say which mode it is in.
        sheet.Text(278, 394, expander ? "EXPANDER" : "COMPRESSOR", 7.5f, Canvas::Align::Left, accent);
        sheet.Label(388, 384, expander ? "EXP" : "GR");
        sheet.Label(448, 376, "FILTER");
        sheet.Label(460, 429, "WIDE", Canvas::Align::Left);
        // The outer knobs take the taller kBox although their images are small. Their rows are 87
        // apart (398, 485, 572, 659), and the right column uses the lower three.
        sheet.KnobLabel(296, 398, kSmallRed, kBox, "THRESH");
        sheet.KnobLabel(296, 485, kSmallBlack, kBox, "ATTACK");
        sheet.KnobLabel(296, 572, kSmallBlack, kBox, "RELEASE");
        sheet.KnobLabel(296, 659, kSmallBlack, kBox, "RATIO");
        sheet.KnobLabel(428, 485, kSmallBlack, kBox, "FREQ");
        sheet.KnobLabel(428, 572, kSmallBlack, kBox, "Q");
        sheet.KnobLabel(428, 659, kSmallBlack, kBox, "RANGE");
        // The middle pair keeps the pitch of 87 but sits 40 units below the second and third rows,
        // with the smaller box.
        sheet.KnobLabel(362, 525, kSmallWhite, kSmallBox, "GAIN");
        sheet.KnobLabel(362, 612, kSmallWhite, kSmallBox, "OUTPUT");
        sheet.Label(397, 684, "LISTEN");
        break;
    }
    case Overlay::Limiter:
        Panel(sheet, w, h, "LIMITER", Palette::kAlert);
        sheet.Label(465, 397, "GR");
        BarScale(sheet, 445, 404, 15);
        sheet.KnobLabel(349, 410, kLargeGrey, kBox, "INPUT GAIN");
        sheet.KnobLabel(310, 536, kMedBlue, kBox, "RELEASE");
        sheet.KnobLabel(402, 536, kMedRed, kBox, "CEILING");
        break;
    case Overlay::Saturation:
        Panel(sheet, w, h, "SATURATION", Palette::kSelect);
        sheet.Label(423, 391, "MODE", Canvas::Align::Left);
        sheet.KnobLabel(310, 433, "knob_sat_stage.png", kBox, "STAGES");
        sheet.KnobLabel(402, 433, kMedBlack, kBox, "FLUCT");
        sheet.KnobLabel(310, 536, kMedBlue, kBox, "ODD");
        sheet.KnobLabel(402, 536, kMedRed, kBox, "EVEN");
        break;
    }
}

} // namespace PanelArt
