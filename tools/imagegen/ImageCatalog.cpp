// The painter table: each file's drawing as data, the chooser texts in value order.
#include "tools/imagegen/ImageCatalog.h"

#include <functional>
#include <string_view>
#include <vector>

#include "tools/imagegen/ButtonArt.h"
#include "tools/imagegen/KnobArt.h"
#include "tools/imagegen/MeterArt.h"
#include "tools/imagegen/Palette.h"
#include "tools/imagegen/PanelArt.h"

namespace ImageCatalog {

namespace {

// What a painter is given: the canvas of one frame, its size in units, the frame and the frame count.
struct Frame {
    // Painters borrow the canvas only for the length of one call. DrawFrame builds the Frame as a
    // temporary, so a painter must not keep a reference to it.
    Canvas& canvas;
    // Width and height are in units, not pixels. The canvas is created with its own pixel scale,
    // so painters never multiply by it.
    float w;
    float h;
    int index;
    int count;
    // Frame 0 is the off picture and every later frame counts as on, so a strip of more than two
    // frames would repeat the lit picture.
    bool On() const { return index > 0; }
    // Dividing by count - 1 puts the first frame at 0 and the last at exactly 1: in a strip of 5
    // frames, index 2 gives 2 / 4 = 0.5. A single frame gets 0 instead of a division by zero.
    float Position() const { return count > 1 ? static_cast<float>(index) / (count - 1) : 0.0f; }
};

using Painter = std::function<void(const Frame&)>;

// The file name is a view that owns no characters, so it must point at text that outlives the
// table, as the string literals in Rows do.
struct Row {
    std::string_view file;
    Painter paint;
};

// Module families mark the choosers that name modules.
constexpr Colour kMeterTag = Colour::Rgb(150, 156, 166);
// The module tags are shared by drop_multi.png and drop_route.png, so a module keeps one colour in
// both. Tags taken from the palette change together with the other artwork that uses the same
// palette colour.
constexpr Colour kGateTag = Palette::kPowerOn;
constexpr Colour kNoiseTag = Colour::Rgb(180, 150, 110);
constexpr Colour kEqTag = Palette::kLink;
constexpr Colour kDeEsserTag = Colour::Rgb(186, 128, 255);
constexpr Colour kCompTag = Palette::kSelect;
constexpr Colour kSatTag = Colour::Rgb(255, 112, 72);
constexpr Colour kLimitTag = Palette::kAlert;
// All four components are zero, alpha included. Choosers whose texts do not name modules pass
// this.
constexpr Colour kNoTag = Colour{0, 0, 0, 0};

struct Choice {
    const char* text;
    Colour tag;
};

// The position of a text in the list is the frame that shows it, so the list must follow the value
// order of the parameter. It needs at least one text, because its size is a divisor in the
// painter.
Painter ChooserOf(std::vector<Choice> choices, float textSize = 9.5f)
{
    // The list is captured by copy because the parameter is gone once this function returns, while
    // the painter lives on in the static table.
    return [choices, textSize](const Frame& f) {
        // The index wraps round, which keeps it inside the list when a strip has more frames than
        // texts: with three texts, frame 3 shows the first one again.
        const Choice& choice = choices[static_cast<std::size_t>(f.index) % choices.size()];
        ButtonArt::Chooser(f.canvas, f.w, f.h, choice.text, textSize, choice.tag);
    };
}

// For buttons whose caption is the same in both states. One whose caption changes needs its own
// lambda, as button_SC_INT_EXT.png has.
Painter TextButtonOf(const char* text, Colour lit, float size)
{
    // The capture copies the text pointer, not the characters, so callers must pass a literal or
    // other text that lasts as long as the table.
    return [=](const Frame& f) { ButtonArt::TextButton(f.canvas, f.w, f.h, f.On(), lit, text, size); };
}

Painter LampButtonOf(Colour lit)
{
    return [=](const Frame& f) { ButtonArt::LampButton(f.canvas, f.w, f.h, f.On(), lit); };
}

Painter KnobOf(const Palette::KnobColours& colours, float box, int detents = 0)
{
    // The colours are captured by reference, so they must be objects that outlive the table, such
    // as the palette's constants. A temporary passed here would leave the painter with a dangling
    // reference.
    return [&colours, box, detents](const Frame& f) {
        KnobArt::Knob(f.canvas, f.w, f.h, box, f.Position(), colours, detents);
    };
}

// One frame is spent on the empty bar, so the segments number one fewer than the frames: a strip
// of 11 frames has 10 segments, frame 0 lights none and frame 10 lights all of them.
Painter BarOf(Colour top, Colour bottom)
{
    return [=](const Frame& f) { MeterArt::Bar(f.canvas, f.w, f.h, f.index, f.count - 1, top, bottom); };
}

// The theme indexes kThemes without a check, so it must be a valid index. The rows below pass 0 to
// 3.
Painter BackgroundOf(int theme)
{
    return [theme](const Frame& f) { PanelArt::Background(f.canvas, Palette::kThemes[theme]); };
}

Painter OverlayOf(PanelArt::Overlay overlay)
{
    return [overlay](const Frame& f) { PanelArt::ModuleOverlay(f.canvas, overlay); };
}

// Value boxes: knobs built with the 13-point text style leave 14 units, the 12-point style 13.
constexpr float kBox = 14;
// The box height is taken off the frame height before the knob is sized, as min(w, h - box). In a
// frame of 40 x 54 units a box of 14 leaves a knob 40 across.
constexpr float kSmallBox = 13;

// The table is built on the first call. RenderAll's threads may arrive here together, and the
// language guarantees that a function-local static is initialised once while the others wait.
// After that it is only read.
const std::vector<Row>& Rows()
{
    using ButtonArt::FilterShape;
    using ButtonArt::Glyph;
    using PanelArt::Overlay;
    // Names must match the image table's file names exactly. Row order does not affect the output,
    // but if a name appeared twice only the first row would be used.
    static const std::vector<Row> rows = {
        {"drop_parloud.png", ChooserOf({{"off", kNoTag}, {"fast", kNoTag}, {"slow", kNoTag}}, 10)},
        {"button_autorelease.png", TextButtonOf("AUTO", Palette::kPowerOn, 8.5f)},
        {"BG_default.png", BackgroundOf(0)},
        {"button_HF.png",
         [](const Frame& f) {
             ButtonArt::FilterShapeButton(f.canvas, f.w, f.h,
                                          f.On() ? FilterShape::Bell : FilterShape::HighShelf);
         }},
        {"button_LF.png",
         [](const Frame& f) {
             ButtonArt::FilterShapeButton(f.canvas, f.w, f.h,
                                          f.On() ? FilterShape::Bell : FilterShape::LowShelf);
         }},
        {"button_onoff.png", [](const Frame& f) { ButtonArt::PowerButton(f.canvas, f.w, f.h, f.On()); }},
        {"button_meter.png", LampButtonOf(Palette::kSelect)},
        {"button_bypass.png", TextButtonOf("BYPASS", Palette::kAlert, 9.5f)},
        {"drop_chmode.png",
         ChooserOf(
             {{"Stereo", kNoTag}, {"Left", kNoTag}, {"Right", kNoTag}, {"Mid", kNoTag}, {"Side", kNoTag}})},
        {"lamp_clip.png",
         [](const Frame& f) { ButtonArt::Lamp(f.canvas, f.w, f.h, f.On(), Palette::kAlert); }},
        {"drop_comp_type.png", ChooserOf({{"VCA", kNoTag}, {"FET", kNoTag}, {"OPTO", kNoTag}})},
        {"drop_deesser_eq_type.png",
         ChooserOf({{"Low Shelf", kNoTag}, {"Bell", kNoTag}, {"High Shelf", kNoTag}})},
        {"drop_EQ_12.png", ChooserOf({{"EQ1", kEqTag}, {"EQ2", kEqTag}}, 10)},
        {"fader.png", [](const Frame& f) { ButtonArt::FaderCap(f.canvas, f.w, f.h); }},
        {"gr_meter.png", BarOf(Colour::Rgb(255, 196, 60), Colour::Rgb(255, 70, 40))},
        {"gr_meter1.png", BarOf(Colour::Rgb(120, 230, 140), Colour::Rgb(30, 170, 120))},
        {"knob_large_grey.png", KnobOf(Palette::kKnobGrey, kBox)},
        {"knob_med_black.png", KnobOf(Palette::kKnobBlack, kBox)},
        {"knob_med_blue.png", KnobOf(Palette::kKnobBlue, kBox)},
        {"knob_med_red.png", KnobOf(Palette::kKnobRed, kBox)},
        {"knob_mini_black.png", KnobOf(Palette::kKnobBlack, kSmallBox)},
        {"knob_small_black.png", KnobOf(Palette::kKnobBlack, kBox)},
        {"knob_small_red.png", KnobOf(Palette::kKnobRed, kBox)},
        {"knob_small_white.png", KnobOf(Palette::kKnobWhite, kBox)},
        {"button_link.png", [](const Frame& f) { ButtonArt::LinkButton(f.canvas, f.w, f.h, f.On()); }},
        {"drop_multi.png", ChooserOf({{"Gate1", kGateTag},
                                      {"Gate2", kGateTag},
                                      {"Deesser1", kDeEsserTag},
                                      {"Deesser2", kDeEsserTag},
                                      {"Comp1", kCompTag},
                                      {"Comp2", kCompTag},
                                      {"Sat", kSatTag},
                                      {"Limit1", kLimitTag},
                                      {"Limit2", kLimitTag}})},
        {"button_mon_mode.png", LampButtonOf(Palette::kSelect)},
        {"button_mon_stereomono.png", LampButtonOf(Palette::kSelect)},
        {"button_2xOS.png", TextButtonOf("2x", Palette::kSelect, 13)},
        {"overlay_compressor.png", OverlayOf(Overlay::Compressor)},
        {"overlay_deesser.png", OverlayOf(Overlay::DeEsser)},
        {"overlay_gate_exp.png", OverlayOf(Overlay::Gate)},
        {"overlay_limiter.png", OverlayOf(Overlay::Limiter)},
        {"overlay_SC.png", OverlayOf(Overlay::SideChain)},
        {"overlay_SC1.png", OverlayOf(Overlay::NoSideChain)},
        {"overlay_saturation.png", OverlayOf(Overlay::Saturation)},
        {"button_pol.png", TextButtonOf("\xc3\x98", Palette::kSelect, 10)},
        {"button_presets.png",
         [](const Frame& f) { ButtonArt::GlyphButton(f.canvas, f.w, f.h, Glyph::List, f.On()); }},
        {"button_next.png",
         [](const Frame& f) { ButtonArt::GlyphButton(f.canvas, f.w, f.h, Glyph::Next, f.On()); }},
        {"button_previous.png",
         [](const Frame& f) { ButtonArt::GlyphButton(f.canvas, f.w, f.h, Glyph::Previous, f.On()); }},
        {"drop_route.png",
         [](const Frame& f) {
             // This list stays outside ChooserOf because it is drawn with TallChooser. Its order
             // is the value order: frame 0 is the input meter and frame 8 is Comp1.
             static const Choice modules[] = {
                 {"Input\nMeter", kMeterTag}, {"Gate1", kGateTag},       {"Gate2", kGateTag},
                 {"Noise", kNoiseTag},        {"EQ1", kEqTag},           {"EQ2", kEqTag},
                 {"Deesser1", kDeEsserTag},   {"Deesser2", kDeEsserTag}, {"Comp1", kCompTag},
                 {"Comp2", kCompTag},         {"Sat", kSatTag},          {"Limit1", kLimitTag},
                 {"Limit2", kLimitTag}};
             const Choice& choice = modules[f.index % std::size(modules)];
             ButtonArt::TallChooser(f.canvas, f.w, f.h, choice.text, choice.tag);
         }},
        {"button_routeoffon.png", [](const Frame& f) { ButtonArt::PowerButton(f.canvas, f.w, f.h, f.On()); }},
        {"drop_sat_tube.png",
         ChooserOf({{"clean", kNoTag}, {"warm", kNoTag}, {"crisp", kNoTag}, {"classic", kNoTag}})},
        {"button_SC_HC.png", TextButtonOf("HC", Palette::kSelect, 8)},
        {"drop_slopes.png", ChooserOf({{"6dB", kNoTag},
                                       {"12dB", kNoTag},
                                       {"18dB", kNoTag},
                                       {"24dB", kNoTag},
                                       {"36dB", kNoTag},
                                       {"48dB", kNoTag}},
                                      8.5f)},
        {"button_SC_LC.png", TextButtonOf("LC", Palette::kSelect, 8)},
        {"button_SC_INT_EXT.png",
         [](const Frame& f) {
             // The caption follows the state along with the light: INT on frame 0, EXT on later
             // frames.
             ButtonArt::TextButton(f.canvas, f.w, f.h, f.On(), Palette::kSelect, f.On() ? "EXT" : "INT",
                                   8.5f);
         }},
        {"button_SC_mon.png", TextButtonOf("MON", Palette::kSolo, 8.5f)},
        {"button_solo.png", TextButtonOf("SOLO", Palette::kSolo, 8.5f)},
        {"button_switch.png", [](const Frame& f) { ButtonArt::SlideSwitch(f.canvas, f.w, f.h, f.On()); }},
        {"VUbase.png", [](const Frame& f) { MeterArt::VuScale(f.canvas, f.w, f.h, true); }},
        {"VUglass.png", [](const Frame& f) { MeterArt::VuGlass(f.canvas, f.w, f.h); }},
        {"lamp_vu.png", [](const Frame& f) { ButtonArt::Lamp(f.canvas, f.w, f.h, f.On(), Palette::kAlert); }},
        {"VUneedle.png", [](const Frame& f) { MeterArt::VuNeedle(f.canvas, f.w, f.h, f.Position(), false); }},
        {"VUneedle1.png", [](const Frame& f) { MeterArt::VuNeedle(f.canvas, f.w, f.h, f.Position(), true); }},
        {"VU_off.png", [](const Frame& f) { MeterArt::VuScale(f.canvas, f.w, f.h, false); }},
        {"BG_amber.png", BackgroundOf(1)},
        {"BG_black.png", BackgroundOf(2)},
        {"BG_red.png", BackgroundOf(3)},
        {"button_themes.png",
         [](const Frame& f) { ButtonArt::Chooser(f.canvas, f.w, f.h, "THEME", 9.5f, kNoTag, f.On()); }},
        {"button_routesolo.png", TextButtonOf("S", Palette::kSolo, 11)},
        {"button_solo_EQ.png", TextButtonOf("S", Palette::kSolo, 7.5f)},
        {"overlay_deesser1.png", OverlayOf(Overlay::DeEsserExpander)},
        {"gr_meter2.png", BarOf(Colour::Rgb(120, 200, 255), Colour::Rgb(40, 100, 230))},
        {"knob_sat_stage.png", KnobOf(Palette::kKnobStage, kBox, 5)},
        {"drop_deesser_listenmode.png", ChooserOf({{"Off", kNoTag}, {"Delta", kNoTag}, {"Band", kNoTag}})},
        {"gr_meter_base.png", [](const Frame& f) { MeterArt::BarBase(f.canvas, f.w, f.h); }},
        {"button_2xOS1.png", TextButtonOf("4x", Palette::kSelect, 13)},
    };
    return rows;
}

} // namespace

// The frame number is not checked against the entry's count. Callers keep it from 0 to frames - 1,
// or Position would leave the range 0 to 1.
bool DrawFrame(const EditorImageTable::Entry& entry, int frame, Canvas& canvas)
{
    for (const Row& row : Rows()) {
        // The string_view on the left makes this a comparison of characters, not of pointers.
        if (row.file == entry.file) {
            row.paint(Frame{canvas, static_cast<float>(entry.frameWidth),
                            static_cast<float>(entry.frameHeight), frame, entry.frames});
            return true;
        }
    }
    // FilmStrip::Render answers this by giving up the whole strip, and the program then ends with
    // exit code 1 before writing images.list. A new file in the image table therefore needs a row
    // here too.
    return false;
}

// Several entries may share one file. Taking only the first means each file is drawn once, and no
// two threads write the same path.
bool IsFirstOfFile(const EditorImageTable::Entry& entry)
{
    // Addresses are compared, so the argument must be the table's own element. A copy of an entry
    // would give false even with the same file name.
    return EditorImageTable::FindFile(entry.file) == &entry;
}

} // namespace ImageCatalog
