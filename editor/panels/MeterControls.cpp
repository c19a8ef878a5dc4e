// The editor's rows for the meter section: display buttons, calibration knobs, the two VU meters,
// monitor and clip.
#include "editor/EditorBuilder.h"
#include "editor/EditorImageId.h"
#include "editor/panels/EditorPanels.h"
#include "model/GuiCommand.h"
#include "model/ParamIndex.h"

namespace {

using K = ControlKind;
using F = MeterField;

// The right meter is the left one moved this far.
constexpr int kLeftMeterX = 290;
// Added to the x of every kVuMeter row, which is written as if the meter began at 0. The held text
// at x 18 therefore lands at 526 here and at 308 on the left meter, and the two meters stand 218
// apart throughout.
constexpr int kRightMeterX = 508;
// Shared by the base, bypass, needle and glass images and by the click area, so these layers stay
// exactly on top of each other. The texts, the lamp and the chooser carry their own absolute y
// (140 or 71, for example) and do not follow a change made here; to move a meter vertically, shift
// those rows by the same amount.
constexpr int kMeterY = 53;

// The five calibration knobs all sit at 487, 199, each with its own reference parameter, so no
// more than one can usefully be visible at a time. Move one and the other four must move with it,
// or the knob would jump when another takes its place. Coordinates here are final, unlike those of
// kVuMeter.
constexpr ControlRow kDisplayAndCalibration[] = {
    {.kind = K::Radio3,
     .x = 362,
     .y = 182,
     .w = 117,
     .h = 46,
     .param = {kMeter_DisplayMode, kNoParam},
     .image = kImgMeterButton,
     .tooltip = {"Meter display mode IN/GR/OUT", nullptr}},
    {.kind = K::Knob,
     .x = 487,
     .y = 199,
     .param = {kMeter_VURef, kNoParam},
     .image = kImgMiniKnob,
     .tooltip = {"VU calibration", nullptr},
     .style = TextStyleId::SmallKnobValue},
    {.kind = K::Knob,
     .x = 487,
     .y = 199,
     .param = {kMeter_EBUSLRef, kNoParam},
     .image = kImgMiniKnob,
     .tooltip = {"EBU SL calibration", nullptr},
     .style = TextStyleId::SmallKnobValue},
    {.kind = K::Knob,
     .x = 487,
     .y = 199,
     .param = {kMeter_EBUMLRef, kNoParam},
     .image = kImgMiniKnob,
     .tooltip = {"EBU ML calibration", nullptr},
     .style = TextStyleId::SmallKnobValue},
    {.kind = K::Knob,
     .x = 487,
     .y = 199,
     .param = {kMeter_RMSRef, kNoParam},
     .image = kImgMiniKnob,
     .tooltip = {"RMS calibration", nullptr},
     .style = TextStyleId::SmallKnobValue},
    {.kind = K::Knob,
     .x = 487,
     .y = 199,
     .param = {kMeter_PeakRef, kNoParam},
     .image = kImgMiniKnob,
     .tooltip = {"PEAK calibration", nullptr},
     .style = TextStyleId::SmallKnobValue},
};

// One VU meter, back to front, at x 0; built once per meter, shifted to its place.
constexpr ControlRow kVuMeter[] = {
    {.kind = K::Image,
     .x = 0,
     .y = kMeterY,
     .image = kImgVuBase,
     .record = Record::MeterControl,
     .at = {int(F::BaseImage), 0}},
    {.kind = K::Image,
     .x = 0,
     .y = kMeterY,
     .image = kImgVuOff,
     .record = Record::MeterControl,
     .at = {int(F::BypassImage), 0}},
    {.kind = K::Text,
     .x = 18,
     .y = 140,
     .w = 36,
     .h = 12,
     .style = TextStyleId::MeterValue,
     .text = "-144.0",
     .record = Record::MeterControl,
     .at = {int(F::HeldText), 0}},
    {.kind = K::Text,
     .x = 90,
     .y = 142,
     .w = 16,
     .h = 12,
     .style = TextStyleId::MeterReference,
     .text = "-18.0",
     .record = Record::MeterControl,
     .at = {int(F::RefText), 0}},
    {.kind = K::Text,
     .x = 87,
     .y = 128,
     .w = 24,
     .h = 12,
     .style = TextStyleId::MeterMode,
     .text = "PEAK",
     .record = Record::MeterControl,
     .at = {int(F::ModeText), 0}},
    {.kind = K::Text,
     .x = 138,
     .y = 140,
     .w = 36,
     .h = 12,
     .style = TextStyleId::MeterValue,
     .text = "-144.0",
     .record = Record::MeterControl,
     .at = {int(F::PeakText), 0}},
    {.kind = K::Image,
     .x = 166,
     .y = 71,
     .image = kImgVuLamp,
     .record = Record::MeterControl,
     .at = {int(F::OverLamp), 0}},
    {.kind = K::Image,
     .x = 0,
     .y = kMeterY,
     .image = kImgVuHeldNeedle,
     .record = Record::MeterControl,
     .at = {int(F::HeldNeedle), 0}},
    {.kind = K::Image,
     .x = 0,
     .y = kMeterY,
     .image = kImgVuNeedle,
     .record = Record::MeterControl,
     .at = {int(F::MeterNeedle), 0}},
    {.kind = K::Image, .x = 0, .y = kMeterY, .image = kImgVuGlass},
    // Over the whole scale image: its frame gives the size.
    {.kind = K::ClickArea, .x = 0, .y = kMeterY, .command = kCmdResetMeters, .image = kImgVuBase},
    {.kind = K::Chooser,
     .x = 87,
     .y = 128,
     .w = 24,
     .h = 16,
     .param = {kMeter_mode, kNoParam},
     .tooltip = {"Meter Mode PEAK/RMS/EBU ML/EBU SL/VU", nullptr}},
};

// Positions are absolute, as this section exists once. The lamp row has no parameter: it is tied
// to Record::ClipLed instead, and needs no field index because that record is named without one.
constexpr ControlRow kMonitorAndClip[] = {
    {.kind = K::Radio5,
     .x = 575,
     .y = 182,
     .w = 115,
     .h = 44,
     .param = {kMonitor_mode0, kNoParam},
     .image = kImgMonitorMode,
     .tooltip = {"Monitor mode: stereo/left/right/mid/side", nullptr}},
    {.kind = K::Switch,
     .x = 534,
     .y = 204,
     .param = {kMonitor_mode1, kNoParam},
     .image = kImgMonitorInPlace,
     .tooltip = {"Monitor inplace/center", nullptr}},
    {.kind = K::Switch,
     .x = 507,
     .y = 245,
     .param = {kClip_offon, kNoParam},
     .image = kImgOnOff,
     .tooltip = {"Clip off/on", nullptr}},
    {.kind = K::Knob,
     .x = 512,
     .y = 271,
     .param = {kClip_ceiling, kNoParam},
     .image = kImgSmallWhiteKnob,
     .tooltip = {"Clip ceiling", nullptr},
     .style = TextStyleId::SmallKnobValue},
    {.kind = K::Image,
     .x = 558,
     .y = 282,
     .image = kImgClipLamp,
     .tooltip = {"Clip LED", nullptr},
     .record = Record::ClipLed},
};

} // namespace

// Hands the tables to the builder, running the meter table twice, so an edit to one kVuMeter row
// changes both meters alike.
void AddMeterControls(EditorBuilder& b)
{
    b.AddTable(Table(kDisplayAndCalibration));
    // The rows are identical in both passes; only the shift and the last argument, 0 for left and
    // 1 for right, tell the meters apart. These two must change together.
    b.AddTable(Table(kVuMeter), kLeftMeterX, 0);
    // With this shift the peak text at x 138 comes out at 646, against 428 for the left meter.
    b.AddTable(Table(kVuMeter), kRightMeterX, 1);
    b.AddTable(Table(kMonitorAndClip));
}
