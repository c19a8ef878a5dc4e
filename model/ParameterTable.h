// Every parameter as data, one row each from the parameter rows: names, kind, range, default, unit, texts
// and shape, and what the plug-in does with it: its module, its rule in the change handler, how randomizing
// moves it and the partner it is linked to.
#pragma once

#include <span>

#include "core/ValPair.h"

class IParam;
class ICustomShape;

class ParameterTable {
public:
    enum class Kind : unsigned char { Enum, Int, Double };
    enum class Shape : unsigned char { Linear, Decade, VolumeFader };
    // The equaliser filter or band a parameter sets up (the bands in the order of their parameters);
    // None for the equaliser's own switches and every other module's parameters.
    enum class Part : signed char { None = -1, HF, HMF, MF, LMF, LF, HighPass, LowPass };
    static constexpr int kNumBands = 5;
    // What the parameter-change handler does with a change of the parameter.
    enum class Rule : unsigned char {
        Store,            // the engine copy takes the value, nothing else
        Oversampling,     // a new factor re-initialises the DSP
        GuiScale,         // the editor rescales at its next tick
        Visibility,       // stored, then the display rules run
        Display,          // stored; the display rules run when it changed
        Loudness,         // the loudness matcher is set up again
        Tooltips,         // the GUI object shows or hides tooltips
        Phase,            // a phase switch, linked to the other one by the input link
        Volume,           // an input or output volume with its links
        ClipCeiling,      // the clippers' curve; a gesture switches the clipper on
        MeterMode,        // the level meters' ballistics
        Tolerances,       // both equalisers designed again
        Routing,          // a routing position
        ModuleOn,         // a module's on/off switch
        ModuleSolo,       // a module's solo
        Placement,        // a module's stereo placement
        EqPartOn,         // an equaliser filter's or band's on/off switch
        EqSetup,          // a setting that designs an equaliser filter or band
        EqSolo,           // an equaliser band's solo
        SideChain,        // a dynamics module's side-chain filter setting
        SideChainMonitor, // a dynamics module's side-chain monitor
        PairLink,         // the link switch of a module pair
        PairSetting,      // a compressor, gate, de-esser or limiter setting
        Saturation,       // a saturation setting
    };
    static constexpr int kNumRules = int(Rule::Saturation) + 1;
    // How "Randomize Parameter" moves a value: not at all, on a linear scale, or in decades.
    enum class Nudge : unsigned char { None, Linear, Decades };
    // The module column of a parameter of the whole strip.
    static constexpr int kWholeStrip = -1;

    struct Text {
        int value;
        const char* text;
    };

    struct Row {
        int index;
        const char* id;
        const char* name;
        Kind kind;
        double min;
        double max;
        double step;
        double defaultValue;
        const char* unit;
        std::span<const Text> texts;
        Shape shape;
        bool preset;
        int module; // ModuleId, or kWholeStrip
        Part part;
        Rule rule;
        Nudge nudge;
        // The second instance's parameter this first-instance setting is linked to; -1 for none.
        int link;
    };

    // Every row, in index order.
    static std::span<const Row> Rows();
    // The row of a parameter index; null outside 0..kNumParams - 1.
    static const Row* Find(int index);
    // The first parameter of the module (kWholeStrip included) with the rule and part; -1 for none.
    static int ParamOf(int module, Rule rule, Part part = Part::None);

    // Defines one parameter from its row: the Define operation, the display texts in row order, then
    // the shape. The default comes from the caller, which reads it from the parameter's engine copy.
    static void Define(IParam& param, const Row& row, double defaultValue);

    static std::span<const ValPair> VolumeFaderPoints();
    static std::span<const ValPair> MeterNeedlePoints();
    // Replaces the shape's points by the meter needle's.
    static void FillMeterNeedleShape(ICustomShape& shape);
};
