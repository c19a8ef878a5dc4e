// One row of the editor's build tables: the control to construct, where, bound to what, and where
// the index it gets is kept.
#pragma once

#include "editor/EditorControlMap.h"

enum class ControlKind : unsigned char {
    Background,    // IBackgroundControl: image
    Image,         // IBitmapControlExt: x, y, image, blend mode 0, no parameter
    Switch,        // ISwitchControl_Ext: x, y, parameter, image
    Popup,         // IMyPopupMenu: x, y, parameter, image, draw bitmap, not two-state, any button
    TwoStatePopup, // IMyPopupMenu as Popup, two-state
    RoutingPopup,  // IMyPopupRoutingMenuOstrel: x, y, parameter, command, image
    ClickButton,   // IClickControl1: x, y, command, image
    Fader,         // IFaderControlText1: x, parameter, image; travel, height and value box fixed
    Knob,          // IKnobMultiControlText_New: x, y, parameter, image, style, gearing
    Radio3,        // IRadioButtonsControl_3: area, parameter, the image for every button
    Radio5,        // IRadioButtonsControl_5: area, parameter, the image for every button
    Text,          // ITextControlExt: area, style, text
    ClickArea,     // IInvisibleClickControl: area (or the frame of image), command
    Chooser,       // IMyPopupMenuEmpty: area, parameter, opened by any button
};

// The editor's text styles; the build prepares them once.
enum class TextStyleId : unsigned char {
    KnobValue,      // KnobValueText
    SmallKnobValue, // SmallKnobValueText
    MeterValue,     // held and peak texts of the VU meters
    MeterReference, // reference text
    MeterMode,      // mode text
    kCount
};

// Where a control's index goes besides its panel's group (EditorControlMap); the module records are those of
// the panel the row is built for.
enum class Record : unsigned char {
    Nowhere,
    ThemeBackground, // ThemeBackgrounds[at]
    RoutingOnOff,    // appended to RoutingOnOffButtons
    RoutingSolo,     // appended to RoutingSoloButtons
    MeterControl,    // member at (MeterField) of the meter the row is built for
    ClipLed,
    LinkSwitch,         // the module's ModuleLinkSwitch
    CompressionOverlay, // the de-esser's CompressionOverlay
    ExpansionOverlay,   // the de-esser's ExpansionOverlay
    GRMeter,            // the module's GRMeterControl
    GRMeter2,           // the module's GRMeterControl2
};

// The members of a MeterDisplayControls, for Record::MeterControl.
enum class MeterField : unsigned char {
    BaseImage,
    BypassImage,
    MeterNeedle,
    HeldNeedle,
    OverLamp,
    HeldText,
    RefText,
    ModeText,
    PeakText
};

inline constexpr int kNoParam = -1;
inline constexpr int kNoCommand = -1;
inline constexpr int kNoImage = 0;

// A row builds one control, or one per instance of a module pair (twins: the second added right after
// the first at the same place). Where a field has two entries, the second is the second instance's.
struct ControlRow {
    ControlKind kind;
    // Top-left corner in design units; for kinds laid out by area, its size too (0 x 0 for a click
    // area: the frame of image).
    int x, y, w = 0, h = 0;
    int param[2] = {kNoParam, kNoParam};
    int command = kNoCommand;
    int image = kNoImage;
    // Null: no tooltip. A null second tooltip repeats the first.
    const char* tooltip[2] = {nullptr, nullptr};
    TextStyleId style = TextStyleId::KnobValue;
    double gearing = 8.0;
    // Initial text of a Text row.
    const char* text = nullptr;
    Record record = Record::Nowhere;
    int at[2] = {0, 0};
};

// The rows of one stretch of the build and the module panels (ModuleId) whose groups their controls join
// (-1: none); a table with two groups builds twins.
struct ControlTable {
    const ControlRow* rows;
    int count;
    int group[2] = {-1, -1};
    bool twins = false;
    // Twins built instance by instance (every row of the first, then every row of the second) rather
    // than row by row.
    bool blocks = false;
};

// A table of single controls; group: the panel group they join (-1: none).
template <int N> constexpr ControlTable Table(const ControlRow (&rows)[N], int group = -1)
{
    return ControlTable{rows, N, {group, -1}, false};
}
// A table of twin rows: the first instances join the group first, the second ones second.
template <int N> constexpr ControlTable TwinTable(const ControlRow (&rows)[N], int first, int second)
{
    return ControlTable{rows, N, {first, second}, true};
}
// Twin rows built as one block per instance: the first instance's whole table, then the second's.
template <int N> constexpr ControlTable TwinBlocks(const ControlRow (&rows)[N], int first, int second)
{
    return ControlTable{rows, N, {first, second}, true, true};
}
