// The 265 parameters as rows: global settings one per row, paired modules one row per setting of both.
#include "plugin/ParameterTable.h"

#include <array>

#include "core/ICustomShape.h"
#include "core/IParam.h"
#include "plugin/ParamIndex.h"

namespace {

using Kind = ParameterTable::Kind;
using Row = ParameterTable::Row;
using Shape = ParameterTable::Shape;
using Text = ParameterTable::Text;
using Texts = std::span<const Text>;

// Short forms that keep the rows readable. Linear rows need no further call in Define, decade rows
// get one, and the fader form, used by the four input and output volumes, loads
// kVolumeFaderPoints.
constexpr Shape Lin = Shape::Linear;
constexpr Shape Decade = Shape::Decade;
constexpr Shape Fader = Shape::VolumeFader;
// Single rows state the preset flag themselves, while Two fills in kPreset for both of its
// instances. A paired setting that must stay out of presets therefore cannot be written with Two
// as it stands.
constexpr bool kPreset = true;
constexpr bool kNotPreset = false;

// Lists shared by many rows.
constexpr Text kSwitch[] = {{0, "off"}, {1, "on"}};
// Shared by the stereo placement rows and by kMonitor_mode0. Its values 0 to 4 have to agree with
// the Enum(5) in those rows, so a sixth entry would need their counts raised as well.
constexpr Text kPlacement[] = {{0, "Stereo"}, {1, "Left"}, {2, "Right"}, {3, "Mid"}, {4, "Side"}};
// The value is a position in this list and not a multiple of 6 dB. Counting in steps of 6 works
// for 0 to 3, where 3 gives 24 dB, but 4 stands for 36 dB and 5 for 48 dB, so code that needs the
// slope cannot calculate it as 6 * (value + 1).
constexpr Text kSlope[] = {{0, "6dB"}, {1, "12dB"}, {2, "18dB"}, {3, "24dB"}, {4, "36dB"}, {5, "48dB"}};
constexpr Text kSideChainSource[] = {{0, "internal"}, {1, "external"}};
// Deliberately not in value order: hosts and menus have always offered them in this order.
constexpr Text kRoutingModule[] = {{0, "Input Meter"}, {4, "EQ1"},     {5, "EQ2"},     {8, "Comp1"},
                                   {9, "Comp2"},       {1, "Gate1"},   {2, "Gate2"},   {6, "Deesser1"},
                                   {7, "Deesser2"},    {11, "Limit1"}, {12, "Limit2"}, {10, "Sat"},
                                   {3, "Noise"}};
// Also out of value order, though each value from 0 to 8 occurs once, as Enum(9) requires. These
// numbers are not those of kRoutingModule: Comp1 is 4 here and 8 there, so a value from one list
// must not be used with the other. The row's default of 4 selects Comp1, the first entry listed.
constexpr Text kModuleDisplay[] = {{4, "Comp1"},  {5, "Comp2"},    {0, "Gate1"},
                                   {1, "Gate2"},  {2, "Deesser1"}, {3, "Deesser2"},
                                   {7, "Limit1"}, {8, "Limit2"},   {6, "Sat"}};

// Lists of one row each.
constexpr Text kOversampling[] = {{0, "off"}, {1, "2x"}, {2, "4x"}};
// The percentage is 50 + 25 * value, so the row's default of 2 means 100% and the largest value,
// 6, means 200%.
constexpr Text kGuiScale[] = {{0, "50%"},  {1, "75%"},  {2, "100%"}, {3, "125%"},
                              {4, "150%"}, {5, "175%"}, {6, "200%"}};
constexpr Text kParloud[] = {{0, "Parloud Lite off"}, {1, "Parloud Lite fast"}, {2, "Parloud Lite slow"}};
constexpr Text kMeterDisplay[] = {{0, "In"}, {1, "Gr"}, {2, "Out"}};
// The row starts at 4, VU. Each of the five modes has its own reference level row further down,
// with its own default.
constexpr Text kMeterMode[] = {{0, "PEAK"}, {1, "RMS"}, {2, "EBU ML"}, {3, "EBU SL"}, {4, "VU"}};
constexpr Text kMonitorMode1[] = {{0, "Normal"}, {1, "In place"}};
constexpr Text kEqDisplay[] = {{0, "EQ1"}, {1, "EQ2"}};
// Only the outermost bands, HF and LF, have a type row. Value 1 means bell in both lists, while 0
// means a high shelf here and a low shelf in kLowBandType, which is why the two bands cannot share
// one list.
constexpr Text kHighBandType[] = {{0, "high shelf"}, {1, "bell"}};
constexpr Text kLowBandType[] = {{0, "low shelf"}, {1, "bell"}};
constexpr Text kCompType[] = {{0, "VCA"}, {1, "FET"}, {2, "OPTO"}};
// Names just the two ends of a range that runs from 0 to 100 in steps of 1; no text is registered
// for the values between them.
constexpr Text kCompMix[] = {{0, "Dry"}, {100, "Wet"}};
constexpr Text kGateMode[] = {{0, "gate"}, {1, "expander"}};
// The single text belongs to the row's minimum, which is also its default, so a new gate starts
// with its range shown as off. If the minimum moves, this value has to move with it.
constexpr Text kGateRange[] = {{-72, "off"}};
// Unlike most of the lists here, the row that uses this one does not start at its first entry: its
// default is 1, Bell.
constexpr Text kDeesType[] = {{0, "Low Shelf"}, {1, "Bell"}, {2, "High Shelf"}};
constexpr Text kDeesListen[] = {{0, "Off"}, {1, "Delta"}, {2, "Band"}};
constexpr Text kSatMode[] = {{0, "clean"}, {1, "warm"}, {2, "crisp"}, {3, "classic"}};
constexpr Text kThemeNames[] = {{0, "Default"}, {1, "Amber"}, {2, "Black"}, {3, "Red"}};
// An empty span, for rows whose values need no names. The text loop in Define then runs zero
// times.
constexpr Texts kNone{};

// The numeric part of a row, made by the four helpers below so that a row reads as Enum(3) or
// Dbl(-60, 0, 0.1). Both instances share the limits and the step, and only the kind can differ
// between them.
struct Range {
    Kind kind0;
    // Read by Two alone; One uses kind0 for both of its slots.
    Kind kind1;
    double min;
    double max;
    double step;
};
// Takes the number of choices and not the largest value: Enum(5) gives the range 0 to 4. Define
// adds the 1 back when it passes the count on, so the two places must change together.
constexpr Range Enum(int count)
{
    return {Kind::Enum, Kind::Enum, 0.0, count - 1.0, 1.0};
}
// The second instance of the equalisers' band-type switches is an integer parameter.
constexpr Range EnumThenInt(int count)
{
    // EnumThenInt(2) gives both instances the range 0 to 1, but Define sends the first through
    // DefineEnum with a count of 2 and the second through DefineInt with the limits 0 and 1.
    return {Kind::Enum, Kind::Int, 0.0, count - 1.0, 1.0};
}
// Both limits are included, unlike the count that Enum takes: Int(1, 5) allows the five values 1,
// 2, 3, 4 and 5.
constexpr Range Int(int min, int max)
{
    return {Kind::Int, Kind::Int, double(min), double(max), 1.0};
}
// Passes limits and step on unchanged and checks nothing, so a negative step, as in the clip
// ceiling row, reaches DefineDouble as written.
constexpr Range Dbl(double min, double max, double step)
{
    return {Kind::Double, Kind::Double, min, max, step};
}

// The default of both instances, or of the first and the second.
struct Defaults {
    // Left implicit on purpose of the rows' notation: a plain number such as 30 converts to the
    // same default for both instances. Marking it explicit would stop those rows from compiling.
    constexpr Defaults(double both) : first(both), second(both) {}
    // Chosen by a braced pair. {1, 0} switches the first equaliser on and leaves the second off,
    // and {8000, 10000} sets the two de-essers to different frequencies.
    constexpr Defaults(double a, double b) : first(a), second(b) {}
    double first;
    double second;
};

// Builds a row for a parameter that exists once. The count of 1 is what tells readers to ignore
// the second slot, which holds index -1 and null texts; a loop that always visited two instances
// would run into them.
constexpr Row One(int index, const char* id, const char* name, Range r, double def, const char* unit,
                  Texts texts, Shape shape, bool preset)
{
    // The values are matched to the members of Row by position, so this list and the one in Two
    // have to follow any change in the order of Row's members. The default fills both slots
    // although only the first is used.
    return {1,     {index, -1}, {id, nullptr}, {name, nullptr}, {r.kind0, r.kind0},
            r.min, r.max,       r.step,        {def, def},      unit,
            texts, shape,       preset};
}

// Both instances of a paired module; all of them are preset parameters.
constexpr Row Two(int indexA, const char* idA, int indexB, const char* idB, const char* nameA,
                  const char* nameB, Range r, Defaults def, const char* unit, Texts texts, Shape shape)
{
    // The count of 2 makes IndexMap enter both indices, each pointing at this same row. Kinds and
    // defaults are given per instance, while limits, step, unit, texts and shape are stored once
    // and so cannot drift apart between the two modules.
    return {2,
            {indexA, indexB},
            {idA, idB},
            {nameA, nameB},
            {r.kind0, r.kind1},
            r.min,
            r.max,
            r.step,
            {def.first, def.second},
            unit,
            texts,
            shape,
            kPreset};
}

// The identifier text is the index constant's own name.
#define ID(constant) constant, #constant

// ID supplies two arguments at once, the index and its text, so each One or Two call has fewer
// visible arguments than parameters. Renaming an index constant therefore changes the row's
// identifier too. Rows may stand in any order for Find, which goes by the stored index, but each
// index should appear once: for a duplicate, the later row would replace the earlier in the map.
constexpr Row kRows[] = {
    // Global settings.
    One(ID(kOS_mode), "OS Off/2x/4x", Enum(3), 0, "", kOversampling, Lin, kNotPreset),
    One(ID(kGUI_scale), "GUI Scale", Enum(7), 2, "", kGuiScale, Lin, kNotPreset),
    One(ID(kBypass_offon), "ByPass Off/On", Enum(2), 0, "", kSwitch, Lin, kNotPreset),
    One(ID(kParloud_mode), "Parloud Lite Mode", Enum(3), 0, "", kParloud, Lin, kNotPreset),
    One(ID(kTooltips_offon), "Toggle Tooltips", Enum(2), 1, "", kSwitch, Lin, kNotPreset),
    One(ID(kPhase0_offon), "Phase0 Invert Off/On", Enum(2), 0, "", kSwitch, Lin, kNotPreset),
    One(ID(kPhase1_offon), "Phase1 Invert Off/On", Enum(2), 0, "", kSwitch, Lin, kNotPreset),
    One(ID(kInVolL), "In Volume L", Dbl(-144, 12, 0.1), 0, "dB", kNone, Fader, kNotPreset),
    One(ID(kInVolR), "In Volume R", Dbl(-144, 12, 0.1), 0, "dB", kNone, Fader, kNotPreset),
    One(ID(kInVol_Link), "Link In Volume Off/On", Enum(2), 1, "", kSwitch, Lin, kNotPreset),
    One(ID(kOutVolL), "Out Volume L", Dbl(-144, 12, 0.1), 0, "dB", kNone, Fader, kNotPreset),
    One(ID(kOutVolR), "Out Volume R", Dbl(-144, 12, 0.1), 0, "dB", kNone, Fader, kNotPreset),
    One(ID(kOutVol_Link), "Link Out Volume Off/On", Enum(2), 1, "", kSwitch, Lin, kNotPreset),
    One(ID(kInOutVol_Link), "Link In/Out Volume Off/On", Enum(2), 0, "", kSwitch, Lin, kNotPreset),
    One(ID(kClip_offon), "Clip Off/On", Enum(2), 0, "", kSwitch, Lin, kNotPreset),
    // The negative step is what the ceiling has always been defined with; it only sets the precision.
    One(ID(kClip_ceiling), "Clip Ceiling", Dbl(-60, 0, -0.1), -0.1, "", kNone, Lin, kNotPreset),
    One(ID(kMeter_DisplayMode), "Meter Display Mode", Enum(3), 0, "", kMeterDisplay, Lin, kNotPreset),
    One(ID(kMeter_mode), "Meter Mode", Enum(5), 4, "", kMeterMode, Lin, kNotPreset),
    One(ID(kMeter_VURef), "VU Reference", Dbl(-36, 0, 1), -18, "dBFS", kNone, Lin, kNotPreset),
    One(ID(kMeter_EBUSLRef), "EBU SL Reference", Dbl(-36, 0, 1), -23, "dBFS", kNone, Lin, kNotPreset),
    One(ID(kMeter_EBUMLRef), "EBU ML Reference", Dbl(-36, 0, 1), -23, "dBFS", kNone, Lin, kNotPreset),
    One(ID(kMeter_RMSRef), "RMS Reference", Dbl(-36, 0, 1), -12, "dBFS", kNone, Lin, kNotPreset),
    One(ID(kMeter_PeakRef), "PEAK Reference", Dbl(-36, 0, 1), 0, "dBFS", kNone, Lin, kNotPreset),
    One(ID(kMonitor_mode0), "Monitor Mode 0", Enum(5), 0, "", kPlacement, Lin, kNotPreset),
    One(ID(kMonitor_mode1), "Monitor Mode 1", Enum(2), 0, "", kMonitorMode1, Lin, kNotPreset),

    // Routing positions: position n starts with module n.
    One(ID(kRoutingPos0), "Pos0", Enum(13), 0, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos1), "Pos1", Enum(13), 1, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos2), "Pos2", Enum(13), 2, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos3), "Pos3", Enum(13), 3, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos4), "Pos4", Enum(13), 4, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos5), "Pos5", Enum(13), 5, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos6), "Pos6", Enum(13), 6, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos7), "Pos7", Enum(13), 7, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos8), "Pos8", Enum(13), 8, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos9), "Pos9", Enum(13), 9, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos10), "Pos10", Enum(13), 10, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos11), "Pos11", Enum(13), 11, "", kRoutingModule, Lin, kPreset),
    One(ID(kRoutingPos12), "Pos12", Enum(13), 12, "", kRoutingModule, Lin, kPreset),

    One(ID(kEQ_DisplayMode), "EQ Display Mode", Enum(2), 0, "", kEqDisplay, Lin, kNotPreset),
    One(ID(kModule_DisplayMode), "Module Display Mode", Enum(9), 4, "", kModuleDisplay, Lin, kNotPreset),

    // Equalisers.
    Two(ID(kAllEQ0_offon), ID(kAllEQ1_offon), "Filter0 Off/On", "Filter1 Off/On", Enum(2), {1, 0}, "",
        kSwitch, Lin),
    Two(ID(kFilter0_ProcMode), ID(kFilter1_ProcMode), "Filter0 Stereo Placement", "Filter1 Stereo Placement",
        Enum(5), 0, "", kPlacement, Lin),
    Two(ID(kFilter0_Solo), ID(kFilter1_Solo), "Filter0 Solo Off/On", "Filter1 Solo Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0HP_offon), ID(kFilter1HP_offon), "Filter0 HP Off/On", "Filter1 HP Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0HP_freq), ID(kFilter1HP_freq), "Filter0 HP F", "Filter1 HP F", Dbl(20, 20000, 1), 30, "Hz",
        kNone, Decade),
    Two(ID(kFilter0HP_slope), ID(kFilter1HP_slope), "Filter0 HP Slope 6-48dB", "Filter1 HP Slope 6-48dB",
        Enum(6), 0, "", kSlope, Lin),
    Two(ID(kFilter0LP_offon), ID(kFilter1LP_offon), "Filter0 LP Off/On", "Filter1 LP Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0LP_freq), ID(kFilter1LP_freq), "Filter0 LP F", "Filter1 LP F", Dbl(20, 20000, 1), 20000,
        "Hz", kNone, Decade),
    Two(ID(kFilter0LP_slope), ID(kFilter1LP_slope), "Filter0 LP Slope 6-48dB", "Filter1 LP Slope 6-48dB",
        Enum(6), 0, "", kSlope, Lin),
    Two(ID(kFilter0HF_offon), ID(kFilter1HF_offon), "Filter0 HF Off/On", "Filter1 HF Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0HF_type), ID(kFilter1HF_type), "Filter0 HF Type", "Filter1 HF Type", EnumThenInt(2), 0, "",
        kHighBandType, Lin),
    Two(ID(kFilter0HF_freq), ID(kFilter1HF_freq), "Filter0 HF F", "Filter1 HF F", Dbl(20, 20000, 1), 12000,
        "Hz", kNone, Decade),
    Two(ID(kFilter0HF_gain), ID(kFilter1HF_gain), "Filter0 HF G", "Filter1 HF G", Dbl(-18, 18, 0.1), 0, "dB",
        kNone, Lin),
    Two(ID(kFilter0HF_q), ID(kFilter1HF_q), "Filter0 HF Q", "Filter1 HF Q", Dbl(0.1, 10, 0.1), 0.7, "", kNone,
        Decade),
    Two(ID(kFilter0HF_solo), ID(kFilter1HF_solo), "Filter0 HF Solo", "Filter1 HF Solo", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0HMF_offon), ID(kFilter1HMF_offon), "Filter0 HMF Off/On", "Filter1 HMF Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kFilter0HMF_freq), ID(kFilter1HMF_freq), "Filter0 HMF F", "Filter1 HMF F", Dbl(20, 20000, 1), 6000,
        "Hz", kNone, Decade),
    Two(ID(kFilter0HMF_gain), ID(kFilter1HMF_gain), "Filter0 HMF G", "Filter1 HMF G", Dbl(-18, 18, 0.1), 0,
        "dB", kNone, Lin),
    Two(ID(kFilter0HMF_q), ID(kFilter1HMF_q), "Filter0 HMF Q", "Filter1 HMF Q", Dbl(0.1, 10, 0.1), 0.7, "",
        kNone, Decade),
    Two(ID(kFilter0HMF_solo), ID(kFilter1HMF_solo), "Filter0 HMF Solo", "Filter1 HMF Solo", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0MF_offon), ID(kFilter1MF_offon), "Filter0 MF Off/On", "Filter1 MF Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0MF_freq), ID(kFilter1MF_freq), "Filter0 MF F", "Filter1 MF F", Dbl(20, 20000, 1), 1500,
        "Hz", kNone, Decade),
    Two(ID(kFilter0MF_gain), ID(kFilter1MF_gain), "Filter0 MF G", "Filter1 MF G", Dbl(-18, 18, 0.1), 0, "dB",
        kNone, Lin),
    Two(ID(kFilter0MF_q), ID(kFilter1MF_q), "Filter0 MF Q", "Filter1 MF Q", Dbl(0.1, 10, 0.1), 0.7, "", kNone,
        Decade),
    Two(ID(kFilter0MF_solo), ID(kFilter1MF_solo), "Filter0 MF Solo", "Filter1 MF Solo", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0LMF_offon), ID(kFilter1LMF_offon), "Filter0 LMF Off/On", "Filter1 LMF Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kFilter0LMF_freq), ID(kFilter1LMF_freq), "Filter0 LMF F", "Filter1 LMF F", Dbl(20, 20000, 1), 250,
        "Hz", kNone, Decade),
    Two(ID(kFilter0LMF_gain), ID(kFilter1LMF_gain), "Filter0 LMF G", "Filter1 LMF G", Dbl(-18, 18, 0.1), 0,
        "dB", kNone, Lin),
    Two(ID(kFilter0LMF_q), ID(kFilter1LMF_q), "Filter0 LMF Q", "Filter1 LMF Q", Dbl(0.1, 10, 0.1), 0.7, "",
        kNone, Decade),
    Two(ID(kFilter0LMF_solo), ID(kFilter1LMF_solo), "Filter0 LMF Solo", "Filter1 LMF Solo", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0LF_offon), ID(kFilter1LF_offon), "Filter0 LF Off/On", "Filter1 LF Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    Two(ID(kFilter0LF_type), ID(kFilter1LF_type), "Filter0 LF Type", "Filter1 LF Type", EnumThenInt(2), 0, "",
        kLowBandType, Lin),
    Two(ID(kFilter0LF_freq), ID(kFilter1LF_freq), "Filter0 LF F", "Filter1 LF F", Dbl(20, 20000, 1), 150,
        "Hz", kNone, Decade),
    Two(ID(kFilter0LF_gain), ID(kFilter1LF_gain), "Filter0 LF G", "Filter1 LF G", Dbl(-18, 18, 0.1), 0, "dB",
        kNone, Lin),
    Two(ID(kFilter0LF_q), ID(kFilter1LF_q), "Filter0 LF Q", "Filter1 LF Q", Dbl(0.1, 10, 0.1), 0.7, "", kNone,
        Decade),
    Two(ID(kFilter0LF_solo), ID(kFilter1LF_solo), "Filter0 LF Solo", "Filter1 LF Solo", Enum(2), 0, "",
        kSwitch, Lin),

    // Compressors; the link switch exists on the first one only.
    Two(ID(kComp0_offon), ID(kComp1_offon), "Comp0 Off/On", "Comp1 Off/On", Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kComp0_ProcMode), ID(kComp1_ProcMode), "Comp0 Stereo Placement", "Comp1 Stereo Placement", Enum(5),
        0, "", kPlacement, Lin),
    Two(ID(kComp0_Solo), ID(kComp1_Solo), "Comp0 Solo Off/On", "Comp1 Solo Off/On", Enum(2), 0, "", kSwitch,
        Lin),
    One(ID(kComp0_ModLink), "Comp0 Comp1 link", Enum(2), 0, "", kSwitch, Lin, kPreset),
    Two(ID(kComp0_SCMode), ID(kComp1_SCMode), "Comp0 SC Mode In/Ext", "Comp1 SC Mode In/Ext", Enum(2), 0, "",
        kSideChainSource, Lin),
    Two(ID(kComp0_SCMonitor), ID(kComp1_SCMonitor), "Comp0 SC Monitor Off/On", "Comp1 SC Monitor Off/On",
        Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kComp0_SCLCoffon), ID(kComp1_SCLCoffon), "Comp0 SC LC Off/On", "Comp1 SC LC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kComp0_SCLCSlope), ID(kComp1_SCLCSlope), "Comp0 SC LC Slope", "Comp1 SC LC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kComp0_SCLCf), ID(kComp1_SCLCf), "Comp0 SC LC F", "Comp1 SC LC F", Dbl(20, 20000, 1), 300, "Hz",
        kNone, Decade),
    Two(ID(kComp0_SCHCoffon), ID(kComp1_SCHCoffon), "Comp0 SC HC Off/On", "Comp1 SC HC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kComp0_SCHCSlope), ID(kComp1_SCHCSlope), "Comp0 SC HC Slope", "Comp1 SC HC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kComp0_SCHCf), ID(kComp1_SCHCf), "Comp0 SC HC F", "Comp1 SC HC F", Dbl(20, 20000, 1), 3400, "Hz",
        kNone, Decade),
    Two(ID(kComp0_SCLCHCLink), ID(kComp1_SCLCHCLink), "Comp0 SC LC/HC Link", "Comp1 SC LC/HC Link", Enum(2),
        0, "", kSwitch, Lin),
    Two(ID(kComp0_type), ID(kComp1_type), "Comp0 Type", "Comp1 Type", Enum(3), 0, "", kCompType, Lin),
    Two(ID(kComp0_thres), ID(kComp1_thres), "Comp0 Threshold", "Comp1 Threshold", Dbl(-60, 0, 0.1), 0, "dB",
        kNone, Lin),
    Two(ID(kComp0_attack), ID(kComp1_attack), "Comp0 Attack", "Comp1 Attack", Dbl(0.1, 100, 0.1), 10, "ms",
        kNone, Decade),
    Two(ID(kComp0_release), ID(kComp1_release), "Comp0 Release", "Comp1 Release", Dbl(0.01, 10, 0.01), 0.1,
        "s", kNone, Decade),
    Two(ID(kComp0_ratio), ID(kComp1_ratio), "Comp0 Ratio", "Comp1 Ratio", Dbl(1, 50, 0.1), 2, "", kNone,
        Decade),
    Two(ID(kComp0_autorelease), ID(kComp1_autorelease), "Comp0 Auto release", "Comp1 Auto release", Enum(2),
        0, "", kSwitch, Lin),
    Two(ID(kComp0_makeupgain), ID(kComp1_makeupgain), "Comp0 MakeUpGain", "Comp1 MakeUpGain",
        Dbl(-12, 12, 0.1), 0, "dB", kNone, Lin),
    Two(ID(kComp0_mix), ID(kComp1_mix), "Comp0 Mix", "Comp1 Mix", Dbl(0, 100, 1), 100, "%", kCompMix, Lin),

    // Gates.
    Two(ID(kGate0_offon), ID(kGate1_offon), "Gate0 Off/On", "Gate1 Off/On", Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kGate0_ProcMode), ID(kGate1_ProcMode), "Gate0 Stereo Placement", "Gate1 Stereo Placement", Enum(5),
        0, "", kPlacement, Lin),
    Two(ID(kGate0_Solo), ID(kGate1_Solo), "Gate0 Solo Off/On", "Gate1 Solo Off/On", Enum(2), 0, "", kSwitch,
        Lin),
    One(ID(kGate0_ModLink), "Gate0 Gate1 link", Enum(2), 0, "", kSwitch, Lin, kPreset),
    Two(ID(kGate0_SCMode), ID(kGate1_SCMode), "Gate0 SC Mode In/Ext", "Gate1 SC Mode In/Ext", Enum(2), 0, "",
        kSideChainSource, Lin),
    Two(ID(kGate0_SCMonitor), ID(kGate1_SCMonitor), "Gate0 SC Monitor Off/On", "Gate1 SC Monitor Off/On",
        Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kGate0_SCLCoffon), ID(kGate1_SCLCoffon), "Gate0 SC LC Off/On", "Gate1 SC LC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kGate0_SCLCSlope), ID(kGate1_SCLCSlope), "Gate0 SC LC Slope", "Gate1 SC LC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kGate0_SCLCf), ID(kGate1_SCLCf), "Gate0 SC LC F", "Gate1 SC LC F", Dbl(20, 20000, 1), 300, "Hz",
        kNone, Decade),
    Two(ID(kGate0_SCHCoffon), ID(kGate1_SCHCoffon), "Gate0 SC HC Off/On", "Gate1 SC HC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kGate0_SCHCSlope), ID(kGate1_SCHCSlope), "Gate0 SC HC Slope", "Gate1 SC HC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kGate0_SCHCf), ID(kGate1_SCHCf), "Gate0 SC HC F", "Gate1 SC HC F", Dbl(20, 20000, 1), 3400, "Hz",
        kNone, Decade),
    Two(ID(kGate0_SCLCHCLink), ID(kGate1_SCLCHCLink), "Gate0 SC LC/HC Link", "Gate1 SC LC/HC Link", Enum(2),
        0, "", kSwitch, Lin),
    Two(ID(kGate0_thres), ID(kGate1_thres), "Gate0 Threshold", "Gate1 Threshold", Dbl(-90, 0, 0.1), -60, "dB",
        kNone, Lin),
    Two(ID(kGate0_attack), ID(kGate1_attack), "Gate0 Attack", "Gate1 Attack", Dbl(0.1, 200, 0.1), 5, "ms",
        kNone, Decade),
    // Defined from 0; the decade shape raises the minimum to the step.
    Two(ID(kGate0_hold), ID(kGate1_hold), "Gate0 Hold", "Gate1 Hold", Dbl(0, 1000, 0.1), 50, "ms", kNone,
        Decade),
    Two(ID(kGate0_release), ID(kGate1_release), "Gate0 Release", "Gate1 Release", Dbl(0.1, 5000, 0.1), 100,
        "ms", kNone, Decade),
    Two(ID(kGate0_rangemode), ID(kGate1_rangemode), "Gate0 Mode Gate/Exp.", "Gate1 Mode Gate/Exp.", Enum(2),
        0, "", kGateMode, Lin),
    Two(ID(kGate0_range), ID(kGate1_range), "Gate0 Range", "Gate1 Range", Dbl(-72, 0, 0.1), -72, "dB",
        kGateRange, Lin),

    // De-essers.
    Two(ID(kDees0_offon), ID(kDees1_offon), "Dees0 Off/On", "Dees1 Off/On", Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kDees0_ProcMode), ID(kDees1_ProcMode), "Dees0 Stereo Placement", "Dees1 Stereo Placement", Enum(5),
        0, "", kPlacement, Lin),
    Two(ID(kDees0_Solo), ID(kDees1_Solo), "Dees0 Solo Off/On", "Dees1 Solo Off/On", Enum(2), 0, "", kSwitch,
        Lin),
    One(ID(kDees0_ModLink), "Dees0 Dees1 link", Enum(2), 0, "", kSwitch, Lin, kPreset),
    Two(ID(kDees0_SCMode), ID(kDees1_SCMode), "Dees0 SC Mode In/Ext", "Dees1 SC Mode In/Ext", Enum(2), 0, "",
        kSideChainSource, Lin),
    Two(ID(kDees0_SCMonitor), ID(kDees1_SCMonitor), "Dees0 SC Monitor Off/On", "Dees1 SC Monitor Off/On",
        Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kDees0_SCLCoffon), ID(kDees1_SCLCoffon), "Dees0 SC LC Off/On", "Dees1 SC LC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kDees0_SCLCSlope), ID(kDees1_SCLCSlope), "Dees0 SC LC Slope", "Dees1 SC LC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kDees0_SCLCf), ID(kDees1_SCLCf), "Dees0 SC LC F", "Dees1 SC LC F", Dbl(20, 20000, 1), 300, "Hz",
        kNone, Decade),
    Two(ID(kDees0_SCHCoffon), ID(kDees1_SCHCoffon), "Dees0 SC HC Off/On", "Dees1 SC HC Off/On", Enum(2), 0,
        "", kSwitch, Lin),
    Two(ID(kDees0_SCHCSlope), ID(kDees1_SCHCSlope), "Dees0 SC HC Slope", "Dees1 SC HC Slope", Enum(6), 0, "",
        kSlope, Lin),
    Two(ID(kDees0_SCHCf), ID(kDees1_SCHCf), "Dees0 SC HC F", "Dees1 SC HC F", Dbl(20, 20000, 1), 3400, "Hz",
        kNone, Decade),
    // "Deess0" is the name stored projects and preset files know this parameter by.
    Two(ID(kDees0_SCLCHCLink), ID(kDees1_SCLCHCLink), "Deess0 SC LC/HC Link", "Dees1 SC LC/HC Link", Enum(2),
        0, "", kSwitch, Lin),
    Two(ID(kDees0_Type), ID(kDees1_Type), "Dees0 Type", "Dees1 Type", Enum(3), 1, "", kDeesType, Lin),
    Two(ID(kDees0_Wideband), ID(kDees1_Wideband), "Dees0 Wide Band Off/On", "Dees1 Wide Band Off/On", Enum(2),
        0, "", kSwitch, Lin),
    Two(ID(kDees0_Freq), ID(kDees1_Freq), "Dees0 Frequency", "Dees1 Frequency", Dbl(20, 20000, 1),
        {8000, 10000}, "Hz", kNone, Decade),
    Two(ID(kDees0_Q), ID(kDees1_Q), "Dees0 Q", "Dees1 Q", Dbl(0.1, 10, 0.1), 0.7, "", kNone, Decade),
    Two(ID(kDees0_Gain), ID(kDees1_Gain), "Dees0 Gain", "Dees1 Gain", Dbl(-24, 24, 0.1), 0, "dB", kNone, Lin),
    Two(ID(kDees0_Threshold), ID(kDees1_Threshold), "Dees0 Threshold", "Dees1 Threshold", Dbl(-90, 0, 0.1), 0,
        "dBFS", kNone, Lin),
    Two(ID(kDees0_Ratio), ID(kDees1_Ratio), "Dees0 Ratio", "Dees1 Ratio", Dbl(0.1, 10, 0.1), 2, "", kNone,
        Decade),
    Two(ID(kDees0_Attack), ID(kDees1_Attack), "Dees0 Attack", "Dees1 Attack", Dbl(1, 100, 0.1), 2, "ms",
        kNone, Decade),
    Two(ID(kDees0_Release), ID(kDees1_Release), "Dees0 Release", "Dees1 Release", Dbl(1, 5000, 0.1), 50, "ms",
        kNone, Decade),
    Two(ID(kDees0_MaxGr), ID(kDees1_MaxGr), "Dees0 Range", "Dees1 Range", Dbl(-24, 0, 0.1), -6, "db", kNone,
        Lin),
    Two(ID(kDees0_Output), ID(kDees1_Output), "Dees0 Output", "Dees1 Output", Dbl(-12, 12, 0.1), 0, "db",
        kNone, Lin),
    Two(ID(kDees0_Listen), ID(kDees1_Listen), "Dees0 Listen Mode", "Dees1 Listen Mode", Enum(3), 0, "",
        kDeesListen, Lin),

    // Limiters.
    Two(ID(kLimit0_offon), ID(kLimit1_offon), "Limit0 Off/On", "Limit1 Off/On", Enum(2), 0, "", kSwitch, Lin),
    Two(ID(kLimit0_ProcMode), ID(kLimit1_ProcMode), "Limit0 Stereo Placement", "Limit1 Stereo Placement",
        Enum(5), 0, "", kPlacement, Lin),
    Two(ID(kLimit0_Solo), ID(kLimit1_Solo), "Limit0 Solo Off/On", "Limit1 Solo Off/On", Enum(2), 0, "",
        kSwitch, Lin),
    One(ID(kLimit0_ModLink), "Limit0 Limit1 link", Enum(2), 0, "", kSwitch, Lin, kPreset),
    Two(ID(kLimit0_Gain), ID(kLimit1_Gain), "Limit0 Gain", "Limit1 Gain", Dbl(0, 48, 0.1), 0, "dB", kNone,
        Lin),
    Two(ID(kLimit0_Release), ID(kLimit1_Release), "Limit0 Release", "Limit1 Release", Dbl(0.1, 5000, 0.1), 50,
        "ms", kNone, Decade),
    Two(ID(kLimit0_Autorelease), ID(kLimit1_Autorelease), "Limit0 Auto release", "Limit1 Auto release",
        Enum(2), 1, "", kSwitch, Lin),
    Two(ID(kLimit0_Ceiling), ID(kLimit1_Ceiling), "Limit0 Ceiling", "Limit1 Ceiling", Dbl(-60, 0, 0.1), -0.1,
        "dBFS", kNone, Lin),

    // Saturation, analog noise, theme and component tolerances.
    One(ID(kSat_offon), "Saturation Off/On", Enum(2), 0, "", kSwitch, Lin, kPreset),
    One(ID(kSat_ProcMode), "Saturation Stereo Placement", Enum(5), 0, "", kPlacement, Lin, kPreset),
    One(ID(kSat_Solo), "Saturation Solo Off/On", Enum(2), 0, "", kSwitch, Lin, kPreset),
    One(ID(kSat_mode), "Saturation Mode", Enum(4), 0, "", kSatMode, Lin, kPreset),
    One(ID(kSat_stages), "Saturation Stages", Int(1, 5), 1, "", kNone, Lin, kPreset),
    One(ID(kSat_driveeven), "Saturation Even Harmonics", Dbl(0, 100, 1), 0, "%", kNone, Lin, kPreset),
    One(ID(kSat_driveodd), "Saturation Odd Harmonics", Dbl(0, 100, 1), 0, "%", kNone, Lin, kPreset),
    One(ID(kSat_fluctuation), "Saturation Fluctuation", Dbl(0, 100, 1), 0, "%", kNone, Lin, kPreset),
    One(ID(kAnalog_offon), "Analog Off/On", Enum(2), 0, "", kSwitch, Lin, kPreset),
    One(ID(kTheme), "Theme", Enum(4), 0, "", kThemeNames, Lin, kNotPreset),
    One(ID(kEQ_Tolerances), "EQ Component Tolerances Off/On", Enum(2), 0, "", kSwitch, Lin, kPreset),
};

#undef ID

// Fader travel in 366 steps: the 0 dB point sits at 243 so that the upper 12 dB get a third of it.
constexpr ValPair kVolumeFaderPoints[] = {{-144.0, 0.0},
                                          {-24.0, 60.0 / 366.0},
                                          {-12.0, 121.0 / 366.0},
                                          {-6.0, 182.0 / 366.0},
                                          {0.0, 243.0 / 366.0},
                                          {6.0, 304.5 / 366.0},
                                          {12.0, 1.0}};

// Needle position of a level relative to the meter's reference, as printed on the VU scale.
constexpr ValPair kMeterNeedlePoints[] = {{-100.0, 0.0}, {-20.0, 0.08}, {-10.0, 0.18}, {-7.0, 0.295},
                                          {-6.0, 0.36},  {-5.0, 0.43},  {-4.0, 0.5},   {-3.0, 0.565},
                                          {-2.0, 0.625}, {-1.0, 0.68},  {0.0, 0.745},  {1.0, 0.8},
                                          {2.0, 0.855},  {3.0, 0.91},   {4.0, 1.0}};

// Row and instance of every index, built once from the rows.
struct IndexMap {
    // Empty entries to begin with, so an index that no row claims gives the same result from Find
    // as one out of range.
    std::array<ParameterTable::Entry, kNumParams> entries{};
    // Turns the rows, which are grouped by setting, into a table addressed by parameter index. It
    // relies on every index in a row lying between 0 and kNumParams - 1, since the array access
    // below is not range-checked.
    IndexMap()
    {
        for (const Row& row : kRows) {
            // Stopping at the row's count keeps the -1 in the second slot of a single row from
            // being used as an array position.
            for (int i = 0; i < row.count; ++i) {
                // The instance number is kept beside the row because the row alone does not tell
                // which half was asked for. kFilter0HF_freq and kFilter1HF_freq give the same row
                // with 0 and 1. The pointer stays valid because kRows lives as long as the
                // program.
                entries[row.index[i]] = {&row, i};
            }
        }
    }
};

} // namespace

// A paired setting appears here once, so a caller that wants every parameter has to go through the
// instances of each row up to its count. The span refers to the static table and needs no copy.
std::span<const ParameterTable::Row> ParameterTable::Rows()
{
    return kRows;
}

// Looks a parameter up without searching the rows. The entry returned carries the row and the
// instance, which together select the right name, kind and default.
ParameterTable::Entry ParameterTable::Find(int index)
{
    // Built on the first call and kept from then on. C++ guarantees that the initialisation of a
    // local static runs once, even if several threads arrive together.
    static const IndexMap map;
    // Negative values are caught too, so the -1 that marks a missing second instance gives an
    // empty entry instead of reading before the array.
    if (index < 0 || index >= kNumParams) {
        return {};
    }
    return map.entries[index];
}

// Sets up one engine parameter from a row in three steps: kind and range, then texts, then shape.
// The instance must be below the row's count, because a single row has a null name in its second
// slot. The default comes from the caller and is not read from the row, so passing the row's own
// default is up to the caller.
void ParameterTable::Define(IParam& param, const Row& row, int instance, double defaultValue)
{
    const char* name = row.name[instance];
    // Chosen by instance, because the two halves of a row can differ: the second equaliser's HF
    // and LF type switches take the integer branch while the first's take the enumeration branch.
    switch (row.kind[instance]) {
    case Kind::Enum:
        // Enumerations are handed over as a count, so the stored maximum is raised by one: a
        // placement row holds 4 and passes 5. The row's minimum is not passed on, which fits
        // because Enum always sets it to 0.
        param.DefineEnum(name, int(defaultValue), int(row.max) + 1, row.unit);
        break;
    case Kind::Int:
        // Here both limits go over as they are, without the added 1. The saturation stages row
        // passes 1 and 5.
        param.DefineInt(name, int(defaultValue), int(row.min), int(row.max), row.unit);
        break;
    case Kind::Double:
        // The range and step go in as doubles, so fractional limits and defaults such as -0.1 are
        // not cut to whole numbers as in the other two branches.
        param.DefineDouble(name, defaultValue, row.min, row.max, row.step, row.unit, 1.0);
        break;
    }
    // Texts are added in list order and not sorted by value, which is how the order chosen in
    // kRoutingModule and kModuleDisplay reaches the parameter. Both instances of a pair receive
    // the same list.
    for (const Text& text : row.texts) {
        param.AddDisplayText(text.value, text.text);
    }
    // The shape comes last because it builds on the range set above. It changes how values spread
    // over the control's travel, so it has to match the row's limits.
    switch (row.shape) {
    case Shape::Linear:
        break;
    case Shape::Decade:
        // Suits settings that span several powers of ten: 20 to 20000 Hz covers three decades. A
        // logarithmic scale has no place for zero, which is why the gate hold, defined from 0,
        // ends up starting at its step of 0.1 ms.
        param.SetDecadeShape();
        break;
    case Shape::VolumeFader:
        // Begins the custom shape before any point is added to it.
        param.StartCustomShape();
        // The points run from -144 at 0.0 to 12 at 1.0, the same limits as the four volume rows.
        // If the range in those rows changes, the end points have to change too, or the fader's
        // ends and the parameter's limits no longer agree.
        for (const ValPair& point : kVolumeFaderPoints) {
            param.AddShapePoint(point.value, point.normalized);
        }
        break;
    }
}

// Gives out the very points that Define loads into the volume parameters, so a scale or control
// drawn from them agrees with the fader's travel.
std::span<const ValPair> ParameterTable::VolumeFaderPoints()
{
    return kVolumeFaderPoints;
}

// The levels are relative to the meter's reference, so the caller subtracts that first. With the
// VU reference at its default of -18 dBFS, a level of -15 dBFS is 3 dB above it and puts the
// needle at 0.91 of its travel; a level equal to the reference gives 0.745.
std::span<const ValPair> ParameterTable::MeterNeedlePoints()
{
    return kMeterNeedlePoints;
}

// Loads the needle points into a shape owned by the caller, for a meter that maps levels through
// an ICustomShape instead of reading the points itself.
void ParameterTable::FillMeterNeedleShape(ICustomShape& shape)
{
    // Cleared first so that filling the same shape again does not add a second set of the 15
    // points to the first.
    shape.Clear();
    for (const ValPair& point : kMeterNeedlePoints) {
        // This form of AddShapePoint is called on the class and given the shape, so no parameter
        // object is needed, unlike the volume points in Define, which go into the parameter
        // itself.
        IParam::AddShapePoint(shape, point.value, point.normalized);
    }
}
