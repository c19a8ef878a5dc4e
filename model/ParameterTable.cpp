// The parameter rows as a table of data, the definitions they make, and the lookups the plug-in asks of them.
#include "model/ParameterTable.h"

#include <array>
#include <iterator>

#include "core/ICustomShape.h"
#include "core/IParam.h"
#include "model/ModuleId.h"
#include "model/ParamIndex.h"

namespace {

using Kind = ParameterTable::Kind;
using Nudge = ParameterTable::Nudge;
using Part = ParameterTable::Part;
using Row = ParameterTable::Row;
using Rule = ParameterTable::Rule;
using Shape = ParameterTable::Shape;
using Text = ParameterTable::Text;
using Texts = std::span<const Text>;

// Lists shared by many rows.
constexpr Text kSwitch[] = {{0, "off"}, {1, "on"}};
// Here and in the lists below, the number is the parameter's value and the text what is displayed
// for it; Define passes both to AddDisplayText in list order.
constexpr Text kPlacement[] = {{0, "Stereo"}, {1, "Left"}, {2, "Right"}, {3, "Mid"}, {4, "Side"}};
// The value is a position in the list, not a multiple of 6 dB: 3 is 24dB, but 4 is 36dB and 5 is
// 48dB.
constexpr Text kSlope[] = {{0, "6dB"}, {1, "12dB"}, {2, "18dB"}, {3, "24dB"}, {4, "36dB"}, {5, "48dB"}};
constexpr Text kSideChainSource[] = {{0, "internal"}, {1, "external"}};
// Deliberately not in value order: hosts and menus have always offered them in this order.
constexpr Text kRoutingModule[] = {{kModInputMeter, "Input Meter"},
                                   {kModEQ1, "EQ1"},
                                   {kModEQ2, "EQ2"},
                                   {kModComp1, "Comp1"},
                                   {kModComp2, "Comp2"},
                                   {kModGate1, "Gate1"},
                                   {kModGate2, "Gate2"},
                                   {kModDeesser1, "Deesser1"},
                                   {kModDeesser2, "Deesser2"},
                                   {kModLimit1, "Limit1"},
                                   {kModLimit2, "Limit2"},
                                   {kModSat, "Sat"},
                                   {kModNoise, "Noise"}};
// The values are the ones kModulePanels pairs with kModule_DisplayMode (Sat is 6 in both), so the
// entries can change places but not numbers.
constexpr Text kModuleDisplay[] = {{4, "Comp1"},  {5, "Comp2"},    {0, "Gate1"},
                                   {1, "Gate2"},  {2, "Deesser1"}, {3, "Deesser2"},
                                   {7, "Limit1"}, {8, "Limit2"},   {6, "Sat"}};

// Lists of one row each.
constexpr Text kOversampling[] = {{0, "off"}, {1, "2x"}, {2, "4x"}};
// Each step adds 25% to a base of 50%, so value 2 is 100%.
constexpr Text kGuiScale[] = {{0, "50%"},  {1, "75%"},  {2, "100%"}, {3, "125%"},
                              {4, "150%"}, {5, "175%"}, {6, "200%"}};
constexpr Text kParloud[] = {{0, "Parloud Lite off"}, {1, "Parloud Lite fast"}, {2, "Parloud Lite slow"}};
constexpr Text kMeterDisplay[] = {{0, "In"}, {1, "Gr"}, {2, "Out"}};
constexpr Text kMeterMode[] = {{0, "PEAK"}, {1, "RMS"}, {2, "EBU ML"}, {3, "EBU SL"}, {4, "VU"}};
constexpr Text kMonitorMode1[] = {{0, "Normal"}, {1, "In place"}};
constexpr Text kEqDisplay[] = {{0, "EQ1"}, {1, "EQ2"}};
constexpr Text kHighBandType[] = {{0, "high shelf"}, {1, "bell"}};
constexpr Text kLowBandType[] = {{0, "low shelf"}, {1, "bell"}};
constexpr Text kCompType[] = {{0, "VCA"}, {1, "FET"}, {2, "OPTO"}};
// Only the two ends have a text; the values between them get none from this list.
constexpr Text kCompMix[] = {{0, "Dry"}, {100, "Wet"}};
constexpr Text kGateMode[] = {{0, "gate"}, {1, "expander"}};
constexpr Text kGateRange[] = {{-72, "off"}};
constexpr Text kDeesType[] = {{0, "Low Shelf"}, {1, "Bell"}, {2, "High Shelf"}};
constexpr Text kDeesListen[] = {{0, "Off"}, {1, "Delta"}, {2, "Band"}};
constexpr Text kSatMode[] = {{0, "clean"}, {1, "warm"}, {2, "crisp"}, {3, "classic"}};
constexpr Text kThemeNames[] = {{0, "Default"}, {1, "Amber"}, {2, "Black"}, {3, "Red"}};

// The names the rows use for their columns.
constexpr Shape Lin = Shape::Linear;
constexpr Shape Decade = Shape::Decade;
constexpr Shape Fader = Shape::VolumeFader;
constexpr bool Preset = true;
constexpr bool NotPreset = false;
constexpr int Strip = ParameterTable::kWholeStrip;
// Plain int, as the module column of MakeRow is, so that kWholeStrip (-1) fits in the same column.
constexpr int Gate1 = kModGate1, Gate2 = kModGate2, Noise = kModNoise, EQ1 = kModEQ1, EQ2 = kModEQ2;
constexpr int Deesser1 = kModDeesser1, Deesser2 = kModDeesser2, Comp1 = kModComp1, Comp2 = kModComp2;
constexpr int Sat = kModSat, Limit1 = kModLimit1, Limit2 = kModLimit2;
constexpr Part HP = Part::HighPass, LP = Part::LowPass, HF = Part::HF, HMF = Part::HMF, MF = Part::MF;
constexpr Part LMF = Part::LMF, LF = Part::LF;
constexpr Nudge NudgeLin = Nudge::Linear;
constexpr Nudge NudgeLog = Nudge::Decades;
using enum ParameterTable::Rule;

// An empty cell: no display texts, no part, no nudge, no link.
struct EmptyCell {
    // The type of the MakeRow parameter picks the conversion, which lets the single word None
    // stand in columns of four different types.
    constexpr operator Texts() const { return {}; }
    constexpr operator Part() const { return Part::None; }
    constexpr operator Nudge() const { return Nudge::None; }
    // -1 is the "no link" value of Row::link. It also equals kWholeStrip, so the same word in the
    // module column would mean the whole strip.
    constexpr operator int() const { return -1; }
};
constexpr EmptyCell None;

struct Range {
    Kind kind;
    double min;
    double max;
    double step;
};
// Takes the number of choices, not the highest value: Enum(5) runs from 0 to 4, and Define adds
// the one back.
constexpr Range Enum(int count)
{
    return {Kind::Enum, 0.0, count - 1.0, 1.0};
}
constexpr Range Int(int min, int max)
{
    return {Kind::Int, double(min), double(max), 1.0};
}
constexpr Range Dbl(double min, double max, double step)
{
    return {Kind::Double, min, max, step};
}

// Fills Row by position, so the list has to follow the order of Row's members. Minimum, maximum,
// step and default are four doubles in a row, and two of them swapped would still compile.
constexpr Row MakeRow(int index, const char* id, const char* name, Range r, double def, const char* unit,
                      Texts texts, Shape shape, bool preset, int module, Part part, Rule rule, Nudge nudge,
                      int link)
{
    return {index, id,    name,   r.kind, r.min, r.max, r.step, def, unit,
            texts, shape, preset, module, part,  rule,  nudge,  link};
}

// Each row is used twice over: index gives the number, #index the same identifier as text for
// Row::id. The copy column is dropped here; ParameterCopyCases.h is what reads it.
constexpr Row kRows[] = {
#define ROW(index, name, range, def, unit, texts, shape, preset, module, part, rule, nudge, link, copy)      \
    MakeRow(index, #index, name, range, def, unit, texts, shape, preset, module, part, rule, nudge, link),
#include "model/ParameterRows.h"
#undef ROW
};

// Find uses a parameter index directly as a position in kRows, which holds only if row i carries
// index i and there are exactly kNumParams rows. The assertion below turns a breach of either into
// a build error.
constexpr bool RowsInIndexOrder()
{
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        if (kRows[i].index != i) {
            return false;
        }
    }
    return int(std::size(kRows)) == kNumParams;
}
static_assert(RowsInIndexOrder());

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

// The first parameter of every (module, rule, part), built once from the rows.
struct FirstParams {
    // One more than the modules, because kWholeStrip is -1 and takes the first place: 13 + 1 = 14.
    static constexpr int kModules = kNumModuleIds + 1;
    // Part runs from None (-1) to LowPass (6), which makes 8 places.
    static constexpr int kParts = int(Part::LowPass) + 2;
    std::array<int, kModules * ParameterTable::kNumRules * kParts> first;
    // Flattens the three keys into one position, with module and part shifted up by one so that
    // their -1 lands on 0. For EQ1 (4), EqSolo (18) and LF (4) it is ((4 + 1) * 24 + 18) * 8 + 4 +
    // 1 = 1109. The highest, Limit2 with Saturation and LowPass, is 2687, the last of the 14 * 24
    // * 8 = 2688 entries.
    static int Slot(int module, Rule rule, Part part)
    {
        return ((module + 1) * ParameterTable::kNumRules + int(rule)) * kParts + int(part) + 1;
    }
    FirstParams()
    {
        // Combinations that no row uses keep this -1, which ParamOf hands on as "none".
        first.fill(-1);
        // Walks from the last row to the first, so where several rows share a combination the
        // lowest index is written last and stays.
        for (auto row = std::rbegin(kRows); row != std::rend(kRows); ++row) {
            first[Slot(row->module, row->rule, row->part)] = row->index;
        }
    }
};

} // namespace

std::span<const ParameterTable::Row> ParameterTable::Rows()
{
    return kRows;
}

// A link of -1 can be passed straight in and gives null.
const ParameterTable::Row* ParameterTable::Find(int index)
{
    return index >= 0 && index < kNumParams ? &kRows[index] : nullptr;
}

int ParameterTable::ParamOf(int module, Rule rule, Part part)
{
    // Built on the first call and kept; the language has other threads wait while that first call
    // fills it.
    static const FirstParams params;
    // Keeps Slot within the array for a module number that is out of range. Rule and part are not
    // checked, so they must be real enumerators.
    if (module < kWholeStrip || module >= kNumModuleIds) {
        return -1;
    }
    return params.first[FirstParams::Slot(module, rule, part)];
}

// The default used is the argument; row.defaultValue is not read here. For Enum and Int rows it is
// cut to a whole number, so 2.9 would become 2.
void ParameterTable::Define(IParam& param, const Row& row, double defaultValue)
{
    switch (row.kind) {
    case Kind::Enum:
        // DefineEnum is given a count, hence the one added to the highest value: a row made by
        // Enum(5) has max 4 and passes 5.
        param.DefineEnum(row.name, int(defaultValue), int(row.max) + 1, row.unit);
        break;
    case Kind::Int:
        param.DefineInt(row.name, int(defaultValue), int(row.min), int(row.max), row.unit);
        break;
    case Kind::Double:
        param.DefineDouble(row.name, defaultValue, row.min, row.max, row.step, row.unit, 1.0);
        break;
    }
    for (const Text& text : row.texts) {
        param.AddDisplayText(text.value, text.text);
    }
    switch (row.shape) {
    // Nothing to add: the parameter keeps the shape it has from the Define call above.
    case Shape::Linear:
        break;
    case Shape::Decade:
        param.SetDecadeShape();
        break;
    case Shape::VolumeFader:
        // The seven points go in by rising value, from -144 at 0 to 12 at 1. They are absolute
        // values and are not scaled to row.min and row.max.
        param.StartCustomShape();
        for (const ValPair& point : kVolumeFaderPoints) {
            param.AddShapePoint(point.value, point.normalized);
        }
        break;
    }
}

std::span<const ValPair> ParameterTable::VolumeFaderPoints()
{
    return kVolumeFaderPoints;
}

std::span<const ValPair> ParameterTable::MeterNeedlePoints()
{
    return kMeterNeedlePoints;
}

void ParameterTable::FillMeterNeedleShape(ICustomShape& shape)
{
    // Without this, filling a shape a second time would add the 15 points to those already there.
    shape.Clear();
    for (const ValPair& point : kMeterNeedlePoints) {
        IParam::AddShapePoint(shape, point.value, point.normalized);
    }
}
