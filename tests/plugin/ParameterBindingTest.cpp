// Every parameter set through the parameter path reaches the engine copy of its own name and no other: a
// row of the parameter table bound to the wrong copy fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/IParam.h"
#include "engine/EqualiserFilters.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

namespace {

// A parameter and its engine copy, named here independently of the table.
struct Binding {
    // The parameter index passed to GetParam and SetParameterFromGUI. It differs from the row's
    // position in kBindings, and no two rows may share it: setting one of them would move the copy
    // of the other as well, which the test reports.
    int index;
    // Fetches the current copy from the given plug-in on each call and caches nothing. It is a
    // plain function pointer, so a row can only use a lambda without captures; bools, integers and
    // floating-point fields all come back as double, which lets one loop compare them.
    double (*read)(const Ostrel&);
};

// A parameter whose copy is a field of the strip's settings (S), of the module records (M) or of the
// copies only the plug-in reads (P).
#define COPY(index, copy)                                                                                    \
    Binding                                                                                                  \
    {                                                                                                        \
        index, [](const Ostrel& p) { return double(copy); }                                                  \
    }
// The field text is pasted behind the accessor, inside a lambda whose argument is called p, so the
// accessor has to be written in terms of p. S(kInVolL, inVolumeL) reads
// OstrelProbe::Engine(p).GetSettings().inVolumeL.
#define S(index, field) COPY(index, OstrelProbe::Engine(p).GetSettings().field)
// The field may be a whole path with array subscripts, since it is pasted as text: M(kComp0_thres,
// comp[0].settings.thres) reads GetModules().comp[0].settings.thres. The digit in the parameter
// name and the subscript have to agree, and a row that mixes them up fails the test.
#define M(index, field) COPY(index, OstrelProbe::Engine(p).GetModules().field)
// Reads from the plug-in's own settings and does not go through Engine(p), so a copy that moves
// from the plug-in to the engine needs its row changed from P to S or M.
#define P(index, field) COPY(index, OstrelProbe::PlugSettings(p).field)

// Every parameter but "OS Off/2x/4x", whose engine state is the oversampling factor it selects.
const Binding kBindings[] = {
    {kGUI_scale, [](const Ostrel& p) { return double(OstrelProbe::GuiScaleIndex(p)); }},
    S(kBypass_offon, bypass),
    S(kParloud_mode, loudnessMatchMode),
    P(kTooltips_offon, tooltips),
    S(kPhase0_offon, phase0Invert),
    S(kPhase1_offon, phase1Invert),
    S(kInVolL, inVolumeL),
    S(kInVolR, inVolumeR),
    P(kInVol_Link, inVolumeLink),
    S(kOutVolL, outVolumeL),
    S(kOutVolR, outVolumeR),
    P(kOutVol_Link, outVolumeLink),
    P(kInOutVol_Link, inOutVolumeLink),
    S(kClip_offon, clipOn),
    S(kClip_ceiling, clipCeiling),
    S(kMeter_DisplayMode, meterDisplayMode),
    S(kMeter_mode, meterMode),
    S(kMeter_VURef, meterVURef),
    S(kMeter_EBUSLRef, meterEBUSLRef),
    S(kMeter_EBUMLRef, meterEBUMLRef),
    S(kMeter_RMSRef, meterRMSRef),
    S(kMeter_PeakRef, meterPeakRef),
    S(kMonitor_mode0, monitorMode0),
    S(kMonitor_mode1, monitorMode1),
    P(kRoutingPos0, routingSlots[0]),
    P(kRoutingPos1, routingSlots[1]),
    P(kRoutingPos2, routingSlots[2]),
    P(kRoutingPos3, routingSlots[3]),
    P(kRoutingPos4, routingSlots[4]),
    P(kRoutingPos5, routingSlots[5]),
    P(kRoutingPos6, routingSlots[6]),
    P(kRoutingPos7, routingSlots[7]),
    P(kRoutingPos8, routingSlots[8]),
    P(kRoutingPos9, routingSlots[9]),
    P(kRoutingPos10, routingSlots[10]),
    P(kRoutingPos11, routingSlots[11]),
    P(kRoutingPos12, routingSlots[12]),
    P(kEQ_DisplayMode, eqDisplayMode),
    P(kModule_DisplayMode, moduleDisplayMode),
    M(kAllEQ0_offon, eq[0].strip.offon),
    M(kFilter0_ProcMode, eq[0].strip.ProcMode),
    M(kFilter0_Solo, eq[0].strip.Solo),
    M(kFilter0HP_offon, eq[0].settings.HPoffon),
    M(kFilter0HP_freq, eq[0].settings.HPfreq),
    M(kFilter0HP_slope, eq[0].settings.HPslope),
    M(kFilter0LP_offon, eq[0].settings.LPoffon),
    M(kFilter0LP_freq, eq[0].settings.LPfreq),
    M(kFilter0LP_slope, eq[0].settings.LPslope),
    M(kFilter0HF_offon, eq[0].settings.bands[EqualiserFilters::kHF].offon),
    M(kFilter0HF_type, eq[0].settings.bands[EqualiserFilters::kHF].type),
    M(kFilter0HF_freq, eq[0].settings.bands[EqualiserFilters::kHF].freq),
    M(kFilter0HF_gain, eq[0].settings.bands[EqualiserFilters::kHF].gain),
    M(kFilter0HF_q, eq[0].settings.bands[EqualiserFilters::kHF].q),
    M(kFilter0HF_solo, eq[0].settings.bands[EqualiserFilters::kHF].solo),
    M(kFilter0HMF_offon, eq[0].settings.bands[EqualiserFilters::kHMF].offon),
    M(kFilter0HMF_freq, eq[0].settings.bands[EqualiserFilters::kHMF].freq),
    M(kFilter0HMF_gain, eq[0].settings.bands[EqualiserFilters::kHMF].gain),
    M(kFilter0HMF_q, eq[0].settings.bands[EqualiserFilters::kHMF].q),
    M(kFilter0HMF_solo, eq[0].settings.bands[EqualiserFilters::kHMF].solo),
    M(kFilter0MF_offon, eq[0].settings.bands[EqualiserFilters::kMF].offon),
    M(kFilter0MF_freq, eq[0].settings.bands[EqualiserFilters::kMF].freq),
    M(kFilter0MF_gain, eq[0].settings.bands[EqualiserFilters::kMF].gain),
    M(kFilter0MF_q, eq[0].settings.bands[EqualiserFilters::kMF].q),
    M(kFilter0MF_solo, eq[0].settings.bands[EqualiserFilters::kMF].solo),
    M(kFilter0LMF_offon, eq[0].settings.bands[EqualiserFilters::kLMF].offon),
    M(kFilter0LMF_freq, eq[0].settings.bands[EqualiserFilters::kLMF].freq),
    M(kFilter0LMF_gain, eq[0].settings.bands[EqualiserFilters::kLMF].gain),
    M(kFilter0LMF_q, eq[0].settings.bands[EqualiserFilters::kLMF].q),
    M(kFilter0LMF_solo, eq[0].settings.bands[EqualiserFilters::kLMF].solo),
    M(kFilter0LF_offon, eq[0].settings.bands[EqualiserFilters::kLF].offon),
    M(kFilter0LF_type, eq[0].settings.bands[EqualiserFilters::kLF].type),
    M(kFilter0LF_freq, eq[0].settings.bands[EqualiserFilters::kLF].freq),
    M(kFilter0LF_gain, eq[0].settings.bands[EqualiserFilters::kLF].gain),
    M(kFilter0LF_q, eq[0].settings.bands[EqualiserFilters::kLF].q),
    M(kFilter0LF_solo, eq[0].settings.bands[EqualiserFilters::kLF].solo),
    M(kAllEQ1_offon, eq[1].strip.offon),
    M(kFilter1_ProcMode, eq[1].strip.ProcMode),
    M(kFilter1_Solo, eq[1].strip.Solo),
    M(kFilter1HP_offon, eq[1].settings.HPoffon),
    M(kFilter1HP_freq, eq[1].settings.HPfreq),
    M(kFilter1HP_slope, eq[1].settings.HPslope),
    M(kFilter1LP_offon, eq[1].settings.LPoffon),
    M(kFilter1LP_freq, eq[1].settings.LPfreq),
    M(kFilter1LP_slope, eq[1].settings.LPslope),
    M(kFilter1HF_offon, eq[1].settings.bands[EqualiserFilters::kHF].offon),
    M(kFilter1HF_type, eq[1].settings.bands[EqualiserFilters::kHF].type),
    M(kFilter1HF_freq, eq[1].settings.bands[EqualiserFilters::kHF].freq),
    M(kFilter1HF_gain, eq[1].settings.bands[EqualiserFilters::kHF].gain),
    M(kFilter1HF_q, eq[1].settings.bands[EqualiserFilters::kHF].q),
    M(kFilter1HF_solo, eq[1].settings.bands[EqualiserFilters::kHF].solo),
    M(kFilter1HMF_offon, eq[1].settings.bands[EqualiserFilters::kHMF].offon),
    M(kFilter1HMF_freq, eq[1].settings.bands[EqualiserFilters::kHMF].freq),
    M(kFilter1HMF_gain, eq[1].settings.bands[EqualiserFilters::kHMF].gain),
    M(kFilter1HMF_q, eq[1].settings.bands[EqualiserFilters::kHMF].q),
    M(kFilter1HMF_solo, eq[1].settings.bands[EqualiserFilters::kHMF].solo),
    M(kFilter1MF_offon, eq[1].settings.bands[EqualiserFilters::kMF].offon),
    M(kFilter1MF_freq, eq[1].settings.bands[EqualiserFilters::kMF].freq),
    M(kFilter1MF_gain, eq[1].settings.bands[EqualiserFilters::kMF].gain),
    M(kFilter1MF_q, eq[1].settings.bands[EqualiserFilters::kMF].q),
    M(kFilter1MF_solo, eq[1].settings.bands[EqualiserFilters::kMF].solo),
    M(kFilter1LMF_offon, eq[1].settings.bands[EqualiserFilters::kLMF].offon),
    M(kFilter1LMF_freq, eq[1].settings.bands[EqualiserFilters::kLMF].freq),
    M(kFilter1LMF_gain, eq[1].settings.bands[EqualiserFilters::kLMF].gain),
    M(kFilter1LMF_q, eq[1].settings.bands[EqualiserFilters::kLMF].q),
    M(kFilter1LMF_solo, eq[1].settings.bands[EqualiserFilters::kLMF].solo),
    M(kFilter1LF_offon, eq[1].settings.bands[EqualiserFilters::kLF].offon),
    M(kFilter1LF_type, eq[1].settings.bands[EqualiserFilters::kLF].type),
    M(kFilter1LF_freq, eq[1].settings.bands[EqualiserFilters::kLF].freq),
    M(kFilter1LF_gain, eq[1].settings.bands[EqualiserFilters::kLF].gain),
    M(kFilter1LF_q, eq[1].settings.bands[EqualiserFilters::kLF].q),
    M(kFilter1LF_solo, eq[1].settings.bands[EqualiserFilters::kLF].solo),
    M(kComp0_offon, comp[0].strip.offon),
    M(kComp0_ProcMode, comp[0].strip.ProcMode),
    M(kComp0_Solo, comp[0].strip.Solo),
    M(kComp0_ModLink, comp[0].strip.ModLink),
    M(kComp0_SCMode, comp[0].strip.SCMode),
    M(kComp0_SCMonitor, comp[0].strip.SCMonitor),
    M(kComp0_SCLCoffon, comp[0].strip.SCLCoffon),
    M(kComp0_SCLCSlope, comp[0].strip.SCLCSlope),
    M(kComp0_SCLCf, comp[0].strip.SCLCf),
    M(kComp0_SCHCoffon, comp[0].strip.SCHCoffon),
    M(kComp0_SCHCSlope, comp[0].strip.SCHCSlope),
    M(kComp0_SCHCf, comp[0].strip.SCHCf),
    M(kComp0_SCLCHCLink, comp[0].strip.SCLCHCLink),
    M(kComp0_type, comp[0].settings.type),
    M(kComp0_thres, comp[0].settings.thres),
    M(kComp0_attack, comp[0].settings.attack),
    M(kComp0_release, comp[0].settings.release),
    M(kComp0_ratio, comp[0].settings.ratio),
    M(kComp0_autorelease, comp[0].settings.autorelease),
    M(kComp0_makeupgain, comp[0].settings.makeupgain),
    M(kComp0_mix, comp[0].settings.mix),
    M(kComp1_offon, comp[1].strip.offon),
    M(kComp1_ProcMode, comp[1].strip.ProcMode),
    M(kComp1_Solo, comp[1].strip.Solo),
    M(kComp1_SCMode, comp[1].strip.SCMode),
    M(kComp1_SCMonitor, comp[1].strip.SCMonitor),
    M(kComp1_SCLCoffon, comp[1].strip.SCLCoffon),
    M(kComp1_SCLCSlope, comp[1].strip.SCLCSlope),
    M(kComp1_SCLCf, comp[1].strip.SCLCf),
    M(kComp1_SCHCoffon, comp[1].strip.SCHCoffon),
    M(kComp1_SCHCSlope, comp[1].strip.SCHCSlope),
    M(kComp1_SCHCf, comp[1].strip.SCHCf),
    M(kComp1_SCLCHCLink, comp[1].strip.SCLCHCLink),
    M(kComp1_type, comp[1].settings.type),
    M(kComp1_thres, comp[1].settings.thres),
    M(kComp1_attack, comp[1].settings.attack),
    M(kComp1_release, comp[1].settings.release),
    M(kComp1_ratio, comp[1].settings.ratio),
    M(kComp1_autorelease, comp[1].settings.autorelease),
    M(kComp1_makeupgain, comp[1].settings.makeupgain),
    M(kComp1_mix, comp[1].settings.mix),
    M(kGate0_offon, gate[0].strip.offon),
    M(kGate0_ProcMode, gate[0].strip.ProcMode),
    M(kGate0_Solo, gate[0].strip.Solo),
    M(kGate0_ModLink, gate[0].strip.ModLink),
    M(kGate0_SCMode, gate[0].strip.SCMode),
    M(kGate0_SCMonitor, gate[0].strip.SCMonitor),
    M(kGate0_SCLCoffon, gate[0].strip.SCLCoffon),
    M(kGate0_SCLCSlope, gate[0].strip.SCLCSlope),
    M(kGate0_SCLCf, gate[0].strip.SCLCf),
    M(kGate0_SCHCoffon, gate[0].strip.SCHCoffon),
    M(kGate0_SCHCSlope, gate[0].strip.SCHCSlope),
    M(kGate0_SCHCf, gate[0].strip.SCHCf),
    M(kGate0_SCLCHCLink, gate[0].strip.SCLCHCLink),
    M(kGate0_thres, gate[0].settings.thres),
    M(kGate0_attack, gate[0].settings.attack),
    M(kGate0_hold, gate[0].settings.hold),
    M(kGate0_release, gate[0].settings.release),
    M(kGate0_rangemode, gate[0].settings.rangemode),
    M(kGate0_range, gate[0].settings.range),
    M(kGate1_offon, gate[1].strip.offon),
    M(kGate1_ProcMode, gate[1].strip.ProcMode),
    M(kGate1_Solo, gate[1].strip.Solo),
    M(kGate1_SCMode, gate[1].strip.SCMode),
    M(kGate1_SCMonitor, gate[1].strip.SCMonitor),
    M(kGate1_SCLCoffon, gate[1].strip.SCLCoffon),
    M(kGate1_SCLCSlope, gate[1].strip.SCLCSlope),
    M(kGate1_SCLCf, gate[1].strip.SCLCf),
    M(kGate1_SCHCoffon, gate[1].strip.SCHCoffon),
    M(kGate1_SCHCSlope, gate[1].strip.SCHCSlope),
    M(kGate1_SCHCf, gate[1].strip.SCHCf),
    M(kGate1_SCLCHCLink, gate[1].strip.SCLCHCLink),
    M(kGate1_thres, gate[1].settings.thres),
    M(kGate1_attack, gate[1].settings.attack),
    M(kGate1_hold, gate[1].settings.hold),
    M(kGate1_release, gate[1].settings.release),
    M(kGate1_rangemode, gate[1].settings.rangemode),
    M(kGate1_range, gate[1].settings.range),
    M(kDees0_offon, dees[0].strip.offon),
    M(kDees0_ProcMode, dees[0].strip.ProcMode),
    M(kDees0_Solo, dees[0].strip.Solo),
    M(kDees0_ModLink, dees[0].strip.ModLink),
    M(kDees0_SCMode, dees[0].strip.SCMode),
    M(kDees0_SCMonitor, dees[0].strip.SCMonitor),
    M(kDees0_SCLCoffon, dees[0].strip.SCLCoffon),
    M(kDees0_SCLCSlope, dees[0].strip.SCLCSlope),
    M(kDees0_SCLCf, dees[0].strip.SCLCf),
    M(kDees0_SCHCoffon, dees[0].strip.SCHCoffon),
    M(kDees0_SCHCSlope, dees[0].strip.SCHCSlope),
    M(kDees0_SCHCf, dees[0].strip.SCHCf),
    M(kDees0_SCLCHCLink, dees[0].strip.SCLCHCLink),
    M(kDees0_Type, dees[0].settings.Type),
    M(kDees0_Wideband, dees[0].settings.Wideband),
    M(kDees0_Freq, dees[0].settings.Freq),
    M(kDees0_Q, dees[0].settings.Q),
    M(kDees0_Gain, dees[0].settings.Gain),
    M(kDees0_Threshold, dees[0].settings.Threshold),
    M(kDees0_Ratio, dees[0].settings.Ratio),
    M(kDees0_Attack, dees[0].settings.Attack),
    M(kDees0_Release, dees[0].settings.Release),
    M(kDees0_MaxGr, dees[0].settings.MaxGr),
    M(kDees0_Output, dees[0].settings.Output),
    M(kDees0_Listen, dees[0].settings.Listen),
    M(kDees1_offon, dees[1].strip.offon),
    M(kDees1_ProcMode, dees[1].strip.ProcMode),
    M(kDees1_Solo, dees[1].strip.Solo),
    M(kDees1_SCMode, dees[1].strip.SCMode),
    M(kDees1_SCMonitor, dees[1].strip.SCMonitor),
    M(kDees1_SCLCoffon, dees[1].strip.SCLCoffon),
    M(kDees1_SCLCSlope, dees[1].strip.SCLCSlope),
    M(kDees1_SCLCf, dees[1].strip.SCLCf),
    M(kDees1_SCHCoffon, dees[1].strip.SCHCoffon),
    M(kDees1_SCHCSlope, dees[1].strip.SCHCSlope),
    M(kDees1_SCHCf, dees[1].strip.SCHCf),
    M(kDees1_SCLCHCLink, dees[1].strip.SCLCHCLink),
    M(kDees1_Type, dees[1].settings.Type),
    M(kDees1_Wideband, dees[1].settings.Wideband),
    M(kDees1_Freq, dees[1].settings.Freq),
    M(kDees1_Q, dees[1].settings.Q),
    M(kDees1_Gain, dees[1].settings.Gain),
    M(kDees1_Threshold, dees[1].settings.Threshold),
    M(kDees1_Ratio, dees[1].settings.Ratio),
    M(kDees1_Attack, dees[1].settings.Attack),
    M(kDees1_Release, dees[1].settings.Release),
    M(kDees1_MaxGr, dees[1].settings.MaxGr),
    M(kDees1_Output, dees[1].settings.Output),
    M(kDees1_Listen, dees[1].settings.Listen),
    M(kLimit0_offon, limit[0].strip.offon),
    M(kLimit0_ProcMode, limit[0].strip.ProcMode),
    M(kLimit0_Solo, limit[0].strip.Solo),
    M(kLimit0_ModLink, limit[0].strip.ModLink),
    M(kLimit0_Gain, limit[0].settings.Gain),
    M(kLimit0_Release, limit[0].settings.Release),
    M(kLimit0_Autorelease, limit[0].settings.Autorelease),
    M(kLimit0_Ceiling, limit[0].settings.Ceiling),
    M(kLimit1_offon, limit[1].strip.offon),
    M(kLimit1_ProcMode, limit[1].strip.ProcMode),
    M(kLimit1_Solo, limit[1].strip.Solo),
    M(kLimit1_Gain, limit[1].settings.Gain),
    M(kLimit1_Release, limit[1].settings.Release),
    M(kLimit1_Autorelease, limit[1].settings.Autorelease),
    M(kLimit1_Ceiling, limit[1].settings.Ceiling),
    M(kSat_offon, sat.strip.offon),
    M(kSat_ProcMode, sat.strip.ProcMode),
    M(kSat_Solo, sat.strip.Solo),
    M(kSat_mode, sat.settings.mode),
    M(kSat_stages, sat.settings.stages),
    M(kSat_driveeven, sat.settings.driveeven),
    M(kSat_driveodd, sat.settings.driveodd),
    M(kSat_fluctuation, sat.settings.fluctuation),
    M(kAnalog_offon, noise.strip.offon),
    P(kTheme, theme),
    S(kEQ_Tolerances, eqTolerances),
};

#undef S
#undef M
#undef P
#undef COPY

// Takes a snapshot of the copies in row order: element k belongs to kBindings[k], not to parameter
// number k. The two numberings differ because the oversampling mode has no row. Two snapshots can
// therefore be compared element by element, and a difference at k names the parameter
// kBindings[k].index.
std::vector<double> ReadAll(const Ostrel& plug)
{
    std::vector<double> copies;
    for (const Binding& b : kBindings) {
        copies.push_back(b.read(plug));
    }
    return copies;
}

// A value other than current: the next step of a stepped parameter, and for a continuous one a point of
// its travel that no other parameter gets.
double TargetOf(const IParam& p, int index, double current)
{
    // Every type other than double is treated as stepped, with whole steps of 1 from Min() to
    // Max(). A type with finer steps would need a branch of its own here.
    if (p.Type() != IParam::kTypeDouble) {
        // Both ends are values, hence the added 1: a range of 0 to 2 has three values, and a
        // switch from 0 to 1 has two.
        const double count = p.Max() - p.Min() + 1.0;
        // Counts from the minimum, goes one step up and wraps past the maximum. In a range of 1 to
        // 3, a current value of 2 gives 1 + fmod(2, 3) = 3, and 3 gives 1 + fmod(3, 3) = 1. The
        // current value must lie within the range, and the range needs at least two values, or the
        // result would equal the current one.
        return p.Min() + std::fmod(current - p.Min() + 1.0, count);
    }
    // Spreads the parameters evenly between 0.05 and 0.95, away from both ends of the travel where
    // a clamp could hide a wrong value. With 300 parameters, index 0 would sit at 0.0515 and index
    // 299 at 0.9485, with neighbours 0.003 apart. Distinct points matter for parameters of equal
    // range: if two band gains were given the same value, a write of the second into the copy of
    // the first would change nothing there and go unnoticed.
    const double position = 0.05 + 0.9 * (index + 0.5) / double(kNumParams);
    // Converts the point through the parameter's own mapping, so the target follows its range and
    // curve, and position is a share of the control's travel and not of the plain range.
    const double target = p.ToPlain(position);
    // If the copy already holds the target, the mirrored point is used, for example 0.3 in place
    // of 0.7, because the test needs the copy to change.
    return target != current ? target : p.ToPlain(1.0 - position);
}

} // namespace

// Sets one parameter after another and compares a full snapshot before and after each step, so a
// wrong binding shows from both sides. If the copies of kInVolL and kInVolR were swapped, setting
// kInVolL would leave its own row unchanged and report the row of kInVolR as moved.
TEST(ParameterBinding, EveryParameterReachesItsOwnEngineCopyAndNoOther)
{
    const auto plug = std::make_unique<Ostrel>();
    // One row for each parameter except kOS_mode, which the next test covers. A new parameter
    // without a row fails here. The count alone would accept a duplicate that hides a missing row,
    // but the loop below does not: a repeated row moves together with its twin.
    ASSERT_EQ(std::size(kBindings), size_t(kNumParams - 1));
    // The baseline is whatever the copies hold after construction. No default values are assumed,
    // so a changed default does not break the test.
    std::vector<double> copies = ReadAll(*plug);
    for (size_t k = 0; k < std::size(kBindings); ++k) {
        const Binding& b = kBindings[k];
        // A reference to the live parameter, not a snapshot, so p.Value() below gives the value
        // after the set.
        const IParam& p = *plug->GetParam(b.index);
        // Adds the name of the parameter being set to every failure in this pass; the first two
        // expectations carry no name of their own.
        SCOPED_TRACE(p.ParamName());
        // The target is stepped from the engine copy and not from the parameter's value, because
        // the copy is what has to change. SetParameterFromGUI takes the normalized form, so the
        // plain target is converted first.
        plug->SetParameterFromGUI(b.index, p.ToNormalized(TargetOf(p, b.index, copies[k])));
        // Read directly after the call, with no audio processed in between: the copies have to be
        // up to date when SetParameterFromGUI returns. An update deferred to the next audio block
        // would fail here.
        const std::vector<double> now = ReadAll(*plug);
        // Needed beside the next check: if the call had no effect at all, the copy and the
        // parameter could still agree on the old value, and equality alone would pass.
        EXPECT_NE(now[k], copies[k]);
        // Compared with the parameter and not with the target, because the trip through the
        // normalized form may round the value. The comparison is exact, so a copy that is scaled,
        // or kept with too few digits for the value, fails.
        EXPECT_EQ(now[k], p.Value());
        for (size_t j = 0; j < now.size(); ++j) {
            if (j != k) {
                // Also exact, since a copy that nobody writes keeps its value. The trace names the
                // parameter that was set and this message the one whose copy moved, so a failure
                // shows both ends of a crossed binding.
                EXPECT_EQ(now[j], copies[j])
                    << "moved too: " << plug->GetParam(kBindings[j].index)->ParamName();
            }
        }
        // Parameters are not put back, so the baseline has to move on with them. Without this
        // line, the pass for the second row would report the first as moved, although its copy
        // changed one pass earlier.
        copies = now;
    }
}

// Covers the parameter left out of kBindings. Its engine state is a factor and not the parameter's
// value, so the check for equality with p.Value() cannot apply: mode 2 gives factor 4.
TEST(ParameterBinding, OversamplingModeSelectsTheFactor)
{
    // A plug-in of its own, so the values that the other test leaves behind play no part here.
    const auto plug = std::make_unique<Ostrel>();
    const IParam& mode = *plug->GetParam(kOS_mode);
    // Each pair is a plain mode value and the factor expected for it, which is 2 to the power of
    // the mode: 2 gives 4, 1 gives 2 and 0 gives 1. Going downwards makes factor 1 the result of a
    // change from 2, so it cannot pass merely as the state the engine started in.
    for (const auto& [value, factor] : {std::pair{2, 4}, std::pair{1, 2}, std::pair{0, 1}}) {
        plug->SetParameterFromGUI(kOS_mode, mode.ToNormalized(value));
        // Asks the engine itself straight after the set, so the new factor has to be in place when
        // the call returns, without waiting for audio to run.
        EXPECT_EQ(OstrelProbe::Engine(*plug).OversamplingFactor(), factor);
    }
}
