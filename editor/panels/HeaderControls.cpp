// The editor's rows for the theme backgrounds, the header strip, the volume section, the routing
// column and the equaliser display switch.
#include <cstdio>

#include "editor/EditorBuilder.h"
#include "editor/EditorImageId.h"
#include "editor/panels/EditorPanels.h"
#include "gui/controls/IExtPresetMenuNew1.h"
#include "gui/controls/IMyHelpMenuTTScaleOS.h"
#include "gui/controls/IRadioButtonsControl.h"
#include "gui/framework/IGraphics.h"
#include "gui/framework/IRECTResize.h"
#include "model/GuiCommand.h"
#include "model/ParamIndex.h"

namespace {

using K = ControlKind;

// Describes the header, volume and routing controls and adds them to the editor. Fixed controls
// are rows in constexpr tables; the preset browser, Info menu and oversampling buttons are
// constructed by hand; the routing rows are computed per position. AddHeaderControls fixes the
// sequence and puts the backgrounds first. The four backgrounds share the corner 0,0, and the
// first number in .at is the theme that each belongs to, which the visibility rules compare with
// the chosen theme.
constexpr ControlRow kBackgrounds[] = {
    {.kind = K::Background,
     .x = 0,
     .y = 0,
     .image = kImgDefaultBg,
     .record = Record::ThemeBackground,
     .at = {0, 0}},
    {.kind = K::Background,
     .x = 0,
     .y = 0,
     .image = kImgAmberBg,
     .record = Record::ThemeBackground,
     .at = {1, 0}},
    {.kind = K::Background,
     .x = 0,
     .y = 0,
     .image = kImgBlackBg,
     .record = Record::ThemeBackground,
     .at = {2, 0}},
    {.kind = K::Background,
     .x = 0,
     .y = 0,
     .image = kImgRedBg,
     .record = Record::ThemeBackground,
     .at = {3, 0}},
};

// A table of its own, because it is added after the preset browser, which is not built from a row.
constexpr ControlRow kThemeChooser[] = {
    {.kind = K::TwoStatePopup,
     .x = 156,
     .y = 5,
     .param = {kTheme, kNoParam},
     .image = kImgThemes,
     .tooltip = {"Change theme", nullptr}},
};

// Each link switch sits 5 units left of the right-hand fader of the pair it joins: 557 beside 562
// for the inputs, 657 beside 662 for the outputs. The one at 607 stands between the input and
// output pairs, beside the fader at 612.
constexpr ControlRow kVolumeSection[] = {
    {.kind = K::Switch,
     .x = 667,
     .y = 277,
     .param = {kBypass_offon, kNoParam},
     .image = kImgBypass,
     .tooltip = {"Bypass off/on", nullptr}},
    {.kind = K::Popup,
     .x = 746,
     .y = 41,
     .param = {kParloud_mode, kNoParam},
     .image = kImgParloud,
     .tooltip = {"Parloud Lite perceptual loudness matching: off/fast/slow", nullptr}},
    {.kind = K::Fader,
     .x = 512,
     .y = 366,
     .param = {kInVolL, kNoParam},
     .image = kImgFader,
     .tooltip = {"Input volume left", nullptr}},
    {.kind = K::Fader,
     .x = 562,
     .y = 366,
     .param = {kInVolR, kNoParam},
     .image = kImgFader,
     .tooltip = {"Input volume right", nullptr}},
    {.kind = K::Fader,
     .x = 612,
     .y = 366,
     .param = {kOutVolL, kNoParam},
     .image = kImgFader,
     .tooltip = {"Ouput volume left", nullptr}},
    {.kind = K::Fader,
     .x = 662,
     .y = 366,
     .param = {kOutVolR, kNoParam},
     .image = kImgFader,
     .tooltip = {"Ouput volume right", nullptr}},
    {.kind = K::Switch,
     .x = 513,
     .y = 335,
     .param = {kPhase0_offon, kNoParam},
     .image = kImgPolarity,
     .tooltip = {"Input left phase invert off/on", nullptr}},
    {.kind = K::Switch,
     .x = 594,
     .y = 335,
     .param = {kPhase1_offon, kNoParam},
     .image = kImgPolarity,
     .tooltip = {"Input right phase invert off/on", nullptr}},
    {.kind = K::Switch,
     .x = 557,
     .y = 364,
     .param = {kInVol_Link, kNoParam},
     .image = kImgLink,
     .tooltip = {"Link input left/right", nullptr}},
    {.kind = K::Switch,
     .x = 657,
     .y = 364,
     .param = {kOutVol_Link, kNoParam},
     .image = kImgLink,
     .tooltip = {"Link output left/right", nullptr}},
    {.kind = K::Switch,
     .x = 607,
     .y = 364,
     .param = {kInOutVol_Link, kNoParam},
     .image = kImgLink,
     .tooltip = {"Link output to input", nullptr}},
};

// Kept apart from the other tables so that it can be added after the routing column.
constexpr ControlRow kEqDisplaySwitch[] = {
    {.kind = K::Switch,
     .x = 46,
     .y = 52,
     .param = {kEQ_DisplayMode, kNoParam},
     .image = kImgEqDisplay,
     .tooltip = {"Filter display mode, click to change", nullptr}},
};

// The routing column: a chooser, an on/off and a solo button per position, 40 units apart.
constexpr int kRoutingPositions = 13;
// Position k lies 40 * k below the first, so the last chooser (k = 12) is at y 167 + 480 = 647.
constexpr int kRoutingStep = 40;
constexpr int kChooserX = 740, kChooserY = 167;
// The buttons start 2 units below the choosers, at 169 against 167, and keep that offset in each
// row because all three columns use the same step.
constexpr int kOnOffX = 793, kSoloX = 809, kButtonY = 169;
constexpr const char* kOnOffTooltip = "Module off/on, left click to activate, right click to show";
constexpr const char* kSoloTooltip = "Module solo";
// Room for the longest routing tooltip: with a two-digit position it takes 38 characters and the
// terminating zero.
constexpr int kTooltipLength = 64;

// The preset browser's strip and its parts.
constexpr int kBrowserX = 291, kBrowserY = 5, kBrowserW = 265, kBrowserH = 23;
// Given as left, top, right, bottom, unlike the strip's x, y, width and height. The strip runs
// from x 291 to 556 and y 5 to 28, so the name box fills its full height and ends just before the
// arrow at 503.
const IRECT kPresetNameBox(320, 5, 499, 28);
constexpr int kPresetNameSize = 20;
const IColor kPresetNameColour(255, 129, 129, 129);
constexpr int kPreviousX = 503, kNextX = 531;
constexpr int kMaxShownNameLength = 15;
constexpr const char* kPresetExtension = "vlp";

// The Info menu's corner and the pages it opens: the manual and the change log that the build
// writes into the bundle's resources.
const IRECT kInfoMenuArea(0, 0, 144, 32);
constexpr const char* kManualLink = "manual.html";
constexpr const char* kChangeLogLink = "changes.html";

// The two oversampling buttons, one above the other.
const IRECT kOversamplingArea(596, 257, 648, 321);
// The two buttons split the oversampling area at y 289 into halves 32 units high; if the area
// moves, all three rectangles have to move together.
const IRECT kOversampling2x(596, 257, 648, 289);
const IRECT kOversampling4x(596, 289, 648, 321);

// Adds the column in three passes: choosers, on/off buttons, solo buttons. The loops count up from
// 0 and the button rows carry no position for the record, while the routing refresh reads entry k
// of each button list as slot k. Adding them in another order would light the wrong buttons.
void AddRoutingColumn(EditorBuilder& b)
{
    for (int k = 0; k < kRoutingPositions; ++k) {
        // The text and the row that points to it last for one turn of the loop, so AddTable is
        // called within the same turn.
        char tooltip[kTooltipLength];
        // Positions are shown from 1 but counted from 0, so k = 0 reads "Routing pos 1"; snprintf
        // keeps the text within the buffer.
        std::snprintf(tooltip, sizeof tooltip, "Routing pos %d, click to change module", k + 1);
        // Adding k to kRoutingPos0 requires the routing parameters to be numbered consecutively
        // and in slot order. The command carries the same k, so parameter and command refer to one
        // slot.
        const ControlRow chooser{.kind = K::RoutingPopup,
                                 .x = kChooserX,
                                 .y = kChooserY + kRoutingStep * k,
                                 .param = {kRoutingPos0 + k, kNoParam},
                                 .command = SlotCommand(kCmdShowSlotModule, k),
                                 .image = kImgRoute,
                                 .tooltip = {tooltip, nullptr}};
        b.AddTable(ControlTable{&chooser, 1});
    }
    for (int k = 0; k < kRoutingPositions; ++k) {
        // The row names no parameter: a click sends a command for the slot, and the lit state is
        // written by the routing refresh from the module that currently occupies it.
        const ControlRow onOff{.kind = K::ClickButton,
                               .x = kOnOffX,
                               .y = kButtonY + kRoutingStep * k,
                               .command = SlotCommand(kCmdToggleSlotModule, k),
                               .image = kImgRouteOnOff,
                               .tooltip = {kOnOffTooltip, nullptr},
                               .record = Record::RoutingOnOff};
        b.AddTable(ControlTable{&onOff, 1});
    }
    for (int k = 0; k < kRoutingPositions; ++k) {
        // Built like the on/off row, but the refresh also greys this button while its slot holds a
        // module that cannot be soloed.
        const ControlRow solo{.kind = K::ClickButton,
                              .x = kSoloX,
                              .y = kButtonY + kRoutingStep * k,
                              .command = SlotCommand(kCmdToggleSlotSolo, k),
                              .image = kImgRouteSolo,
                              .tooltip = {kSoloTooltip, nullptr},
                              .record = Record::RoutingSolo};
        b.AddTable(ControlTable{&solo, 1});
    }
}

} // namespace

// The tables are split at the points where hand-built controls come between them, so the calls
// below, read from top to bottom, give the order in which the controls are added.
void AddHeaderControls(EditorBuilder& b, const char* userFolder, IPresetSlot* defaultPreset)
{
    b.AddTable(Table(kBackgrounds));

    IBitmapRef presets = b.Image(kImgPresets), previous = b.Image(kImgPrevious), next = b.Image(kImgNext);
    IText nameStyle(kPresetNameSize, kPresetNameColour);
    // The strip and both arrows take the same kBrowserY, so moving the browser vertically means
    // changing that constant and the name box, which has its own coordinates.
    b.Add(new IExtPresetMenuNew1(b.Plug(), IRECTResize::Scaled(kBrowserX, kBrowserY, kBrowserW, kBrowserH),
                                 kBrowserX, kBrowserY, &presets, kPresetNameBox, nameStyle, kPreviousX,
                                 kBrowserY, &previous, kNextX, kBrowserY, &next, kCmdSaveAsDefault,
                                 kCmdRandomizeParameter, userFolder, kPresetExtension, kMaxShownNameLength,
                                 defaultPreset, 0),
          "Preset menu");

    b.AddTable(Table(kThemeChooser));

    b.Add(new IMyHelpMenuTTScaleOS(b.Plug(), kInfoMenuArea, kManualLink, kChangeLogLink, kTooltips_offon, -1,
                                   kGUI_scale, -1, kEQ_Tolerances),
          "Info");

    IBitmapRef os2x = b.Image(kImgOversampling2x), os4x = b.Image(kImgOversampling4x);
    // Both buttons belong to one control bound to kOS_mode, so they share a single parameter
    // instead of having a switch each.
    b.Add(new IRadioButtonsControl_2(b.Plug(), kOversamplingArea, kOS_mode, kOversampling2x, &os2x,
                                     kOversampling4x, &os4x),
          "Oversampling off/2x/4x");

    b.AddTable(Table(kVolumeSection));
    AddRoutingColumn(b);
    b.AddTable(Table(kEqDisplaySwitch));
}
