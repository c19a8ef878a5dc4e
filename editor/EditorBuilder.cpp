// The editor build's one loop: every table row becomes its control, its tooltip and its records.
#include "editor/EditorBuilder.h"

#include <string>

#include "core/TraceCall.h"
#include "editor/EditorImageTable.h"
#include "gui/controls/IBitmapControlExt.h"
#include "gui/controls/IFaderControlText1.h"
#include "gui/controls/IKnobMultiControlText_New.h"
#include "gui/controls/IMyPopupMenu.h"
#include "gui/controls/IRadioButtonsControl.h"
#include "gui/controls/ITextControlExt.h"
#include "gui/framework/IGraphics.h"

namespace {

// An image file may be this many times its table size across or down (a reworked image of its own
// size, somewhat larger); beyond that it is refused.
constexpr int kLargestImageFactor = 2;

// The knob styles: Verdana, white, centred in both directions, antialiased.
constexpr int kKnobTextSize = 13;
constexpr int kSmallKnobTextSize = 12;
const IColor kKnobTextColour(255, 255, 255, 255);
// Alpha comes first, so 191 of 255 lets about a quarter of what lies under the value box show
// through.
const IColor kKnobBoxColour(191, 36, 36, 36);

// The VU meters' texts: Verdana in one grey, centred vertically.
const IColor kMeterTextColour(255, 90, 90, 85);
constexpr int kMeterValueSize = 12;
constexpr int kMeterReferenceSize = 11;
constexpr int kMeterModeSize = 13;

// The faders: all four at one height with one travel and a value box below.
constexpr int kFaderHeight = 379;
constexpr int kFaderTravel = 366;
// Top and bottom are absolute positions in the editor, not offsets from a row's y: a fader row
// moved up or down leaves its value box where it is.
constexpr int kFaderBoxTop = 720;
constexpr int kFaderBoxBottom = 733;
constexpr int kFaderBoxWidth = 56;

// Knobs turn vertically, without the parameter's unit in their box.
constexpr int kKnobDirection = 0;

// The vertical alignment is set as a member after construction; size, colour, weight and
// horizontal alignment go in through the constructor.
IText MakeStyle(int size, const IColor& colour, int style, int align)
{
    IText text(size, colour, "Verdana", style, align, 0, IText::kQualityAntiAliased);
    text.mVAlign = IText::kVAlignMiddle;
    return text;
}

} // namespace

// Fills one slot of mStyles for each TextStyleId below kCount, because Style() indexes the array
// with no check of its own. A new id needs an assignment here, or its slot keeps a default IText.
EditorBuilder::EditorBuilder(IGraphics* gui, PluginBase* plug, EditorControlMap* map)
    : mGui(gui), mPlug(plug), mMap(map), mKnobBoxColour(kKnobBoxColour)
{
    mStyles[int(TextStyleId::KnobValue)] =
        MakeStyle(kKnobTextSize, kKnobTextColour, IText::kStyleNormal, IText::kAlignCenter);
    mStyles[int(TextStyleId::SmallKnobValue)] =
        MakeStyle(kSmallKnobTextSize, kKnobTextColour, IText::kStyleNormal, IText::kAlignCenter);
    mStyles[int(TextStyleId::MeterValue)] =
        MakeStyle(kMeterValueSize, kMeterTextColour, IText::kStyleBold, IText::kAlignFar);
    mStyles[int(TextStyleId::MeterReference)] =
        MakeStyle(kMeterReferenceSize, kMeterTextColour, IText::kStyleNormal, IText::kAlignCenter);
    mStyles[int(TextStyleId::MeterMode)] =
        MakeStyle(kMeterModeSize, kMeterTextColour, IText::kStyleBold, IText::kAlignCenter);
}

// Searches the table for the id and loads the file with the entry's frame count. The limits cover
// the whole strip of frames: a 70 x 84 knob with 101 frames is 140 x 16968 pixels by the table, so
// it is refused above 280 across or 33936 down.
IBitmapRef EditorBuilder::Image(int id)
{
    for (const EditorImageTable::Entry& e : EditorImageTable::kEntries) {
        if (e.id == id) {
            // The prefix is a string_view, so it has to become a string before the file name can
            // be appended.
            const std::string path = std::string(EditorImageTable::kLoadPrefix) + e.file;
            IBitmapRef image =
                mGui->LoadBitmap(id, path.c_str(), e.frames, EditorImageTable::kFramesHorizontal);
            // A file declaring far more pixels than its place holds would only cost time and memory
            // to draw (and would cover its neighbours): it is refused like a missing one.
            if (image.W > e.PixelWidth() * kLargestImageFactor ||
                image.H > e.PixelHeight() * kLargestImageFactor) {
                TraceCall("EditorBuilder::Image", __LINE__, "%s is %d x %d: refused", e.file, image.W,
                          image.H);
                // Size and pointers are cleared together, so that the caller gets a reference with
                // neither extent nor pixels. Only this local reference is emptied, and a later
                // call for the same id goes through the load and the check again.
                image.W = image.H = 0;
                image.mData = nullptr;
                image.mImage = nullptr;
            }
            return image;
        }
    }
    return IBitmapRef();
}

// The tooltip is set through the index just handed out, so it lands on the control the GUI object
// holds at that position.
int EditorBuilder::Add(IControl* control, const char* tooltip)
{
    const int index = mGui->AddControl(control);
    if (tooltip) {
        if (IControl* added = mGui->GetControl(index))
            added->SetTooltip(tooltip);
    }
    return index;
}

// The image is a local, so the pointers to it given to the constructors are valid only until this
// method returns. The style and box colour pointers lead into the builder's own members and last
// as long as the builder.
IControl* EditorBuilder::Make(const ControlRow& row, int instance, int dx)
{
    const int x = row.x + dx;
    // Unlike the tooltip, the parameter has no fallback to the first entry: a twin row that sets
    // only param[0] gives its second instance kNoParam. The command is a single field and serves
    // both instances.
    const int param = row.param[instance];
    const IRECT area(x, row.y, x + row.w, row.y + row.h);
    IBitmapRef image = Image(row.image);
    IText* style = Style(row.style);
    switch (row.kind) {
    case ControlKind::Background:
        return new IBackgroundControl(mPlug, &image);
    case ControlKind::Image:
        return new IBitmapControlExt(mPlug, x, row.y, &image);
    case ControlKind::Switch:
        return new ISwitchControl_Ext(mPlug, x, row.y, param, &image);
    case ControlKind::Popup:
    case ControlKind::TwoStatePopup:
        return new IMyPopupMenu(mPlug, x, row.y, param, &image, true, row.kind == ControlKind::TwoStatePopup,
                                false);
    case ControlKind::RoutingPopup:
        return new IMyPopupRoutingMenuOstrel(mPlug, x, row.y, param, row.command, &image, true, false, true);
    case ControlKind::ClickButton:
        return new IClickControl1(mPlug, x, row.y, row.command, &image);
    case ControlKind::Fader:
        // Height and travel come from the constants, not from row.h. The value box follows the row
        // only sideways: a fader at x = 40 gets a box from 40 to 96 across and 720 to 733 down.
        return new IFaderControlText1(mPlug, x, row.y, kFaderHeight, kFaderTravel, param, &image, style,
                                      IRECT(x, kFaderBoxTop, x + kFaderBoxWidth, kFaderBoxBottom),
                                      mKnobBoxColour, true, false);
    case ControlKind::Knob:
        return new IKnobMultiControlText_New(mPlug, x, row.y, param, &image, style, &mKnobBoxColour, false,
                                             kKnobDirection, row.gearing);
    case ControlKind::Radio3:
        return new IRadioButtonsControl_3(mPlug, area, param, &image, &image, &image,
                                          IRadioButtonsControlN::kHorizontal, false);
    case ControlKind::Radio5:
        return new IRadioButtonsControl_5(mPlug, area, param, &image, &image, &image, &image, &image,
                                          IRadioButtonsControlN::kHorizontal, false);
    case ControlKind::Text:
        return new ITextControlExt(mPlug, area, style, row.text);
    case ControlKind::ClickArea: {
        IRECT clickArea = area;
        // Both sizes must be 0 for the image's frame to take over; a row with only one of them 0
        // keeps its own area.
        if (row.w == 0 && row.h == 0)
            clickArea = IRECT(x, row.y, x + image.FrameWidth(), row.y + image.FrameHeight());
        return new IInvisibleClickControl(mPlug, clickArea, row.command);
    }
    case ControlKind::Chooser:
        return new IMyPopupMenuEmpty(mPlug, area, param, false);
    }
    // The switch has no default label, so a compiler can warn when a new ControlKind lacks its
    // case.
    return nullptr;
}

void EditorBuilder::RecordIndex(const ControlRow& row, int instance, int module, int meter, int index)
{
    // What this number means depends on the record: a theme slot, a MeterField, or nothing for the
    // other records.
    const int at = row.at[instance];
    const bool modular = module >= 0 && module < kNumModuleIds;
    // Null for a table without a panel group (-1), in which case the module records below store
    // nothing.
    EditorControlMap::ModuleControls* controls = modular ? &mMap->Modules[module] : nullptr;
    switch (row.record) {
    case Record::Nowhere:
        break;
    case Record::ThemeBackground:
        if (at >= 0 && at < EditorControlMap::kNumThemes)
            mMap->ThemeBackgrounds[at] = index;
        break;
    case Record::RoutingOnOff:
        mMap->RoutingOnOffButtons.Add(index);
        break;
    case Record::RoutingSolo:
        mMap->RoutingSoloButtons.Add(index);
        break;
    case Record::MeterControl: {
        EditorControlMap::MeterDisplayControls& m = mMap->Meters[meter];
        // The order must match MeterField, since the row's number picks the pointer: 4 is OverLamp
        // and selects &m.OverLamp. Reordering one without the other would record indices under the
        // wrong member. The number must lie within 0 to 8.
        int* fields[] = {&m.BaseImage, &m.BypassImage, &m.MeterNeedle, &m.HeldNeedle, &m.OverLamp,
                         &m.HeldText,  &m.RefText,     &m.ModeText,    &m.PeakText};
        *fields[at] = index;
        break;
    }
    case Record::ClipLed:
        mMap->ClipLed = index;
        break;
    case Record::LinkSwitch:
        if (controls)
            controls->ModuleLinkSwitch = index;
        break;
    case Record::CompressionOverlay:
        if (controls)
            controls->CompressionOverlay = index;
        break;
    case Record::ExpansionOverlay:
        if (controls)
            controls->ExpansionOverlay = index;
        break;
    case Record::GRMeter:
        if (controls)
            controls->GRMeterControl = index;
        break;
    case Record::GRMeter2:
        if (controls)
            controls->GRMeterControl2 = index;
        break;
    }
}

// The control is added first because the group and the records both store the index this yields. A
// gain-reduction meter of a panel thus appears twice, in ModuleControlGroup and in GRMeterControl.
void EditorBuilder::AddRow(const ControlTable& table, const ControlRow& row, int instance, int dx, int meter)
{
    const char* tooltip = row.tooltip[instance] ? row.tooltip[instance] : row.tooltip[0];
    const int index = Add(Make(row, instance, dx), tooltip);
    const int module = table.group[instance];
    if (module >= 0 && module < kNumModuleIds)
        mMap->Modules[module].ModuleControlGroup.Add(index);
    RecordIndex(row, instance, module, meter, index);
}

// The nesting of the loops decides the index order. Twin rows A and B starting at index 10 give A1
// = 10, A2 = 11, B1 = 12, B2 = 13; as blocks they give A1 = 10, B1 = 11, A2 = 12, B2 = 13.
void EditorBuilder::AddTable(const ControlTable& table, int dx, int meter)
{
    const int instances = table.twins ? 2 : 1;
    if (table.blocks) {
        for (int instance = 0; instance < instances; ++instance)
            for (int r = 0; r < table.count; ++r)
                AddRow(table, table.rows[r], instance, dx, meter);
        return;
    }
    for (int r = 0; r < table.count; ++r)
        for (int instance = 0; instance < instances; ++instance)
            AddRow(table, table.rows[r], instance, dx, meter);
}
