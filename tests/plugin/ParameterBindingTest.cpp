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
    int index;
    double (*read)(const Ostrel&);
};

#define AT(index, field)                                                                                     \
    Binding                                                                                                  \
    {                                                                                                        \
        index, [](const Ostrel& p) { return double(OstrelProbe::Settings(p).field); }                        \
    }

// Every parameter but "OS Off/2x/4x", whose engine state is the oversampling factor it selects.
const Binding kBindings[] = {
    {kGUI_scale, [](const Ostrel& p) { return double(OstrelProbe::GuiScaleIndex(p)); }},
    AT(kBypass_offon, bypass),
    AT(kParloud_mode, loudnessMatchMode),
    AT(kTooltips_offon, tooltips),
    AT(kPhase0_offon, phase0Invert),
    AT(kPhase1_offon, phase1Invert),
    AT(kInVolL, inVolumeL),
    AT(kInVolR, inVolumeR),
    AT(kInVol_Link, inVolumeLink),
    AT(kOutVolL, outVolumeL),
    AT(kOutVolR, outVolumeR),
    AT(kOutVol_Link, outVolumeLink),
    AT(kInOutVol_Link, inOutVolumeLink),
    AT(kClip_offon, clipOn),
    AT(kClip_ceiling, clipCeiling),
    AT(kMeter_DisplayMode, meterDisplayMode),
    AT(kMeter_mode, meterMode),
    AT(kMeter_VURef, meterVURef),
    AT(kMeter_EBUSLRef, meterEBUSLRef),
    AT(kMeter_EBUMLRef, meterEBUMLRef),
    AT(kMeter_RMSRef, meterRMSRef),
    AT(kMeter_PeakRef, meterPeakRef),
    AT(kMonitor_mode0, monitorMode0),
    AT(kMonitor_mode1, monitorMode1),
    AT(kRoutingPos0, routingSlots[0]),
    AT(kRoutingPos1, routingSlots[1]),
    AT(kRoutingPos2, routingSlots[2]),
    AT(kRoutingPos3, routingSlots[3]),
    AT(kRoutingPos4, routingSlots[4]),
    AT(kRoutingPos5, routingSlots[5]),
    AT(kRoutingPos6, routingSlots[6]),
    AT(kRoutingPos7, routingSlots[7]),
    AT(kRoutingPos8, routingSlots[8]),
    AT(kRoutingPos9, routingSlots[9]),
    AT(kRoutingPos10, routingSlots[10]),
    AT(kRoutingPos11, routingSlots[11]),
    AT(kRoutingPos12, routingSlots[12]),
    AT(kEQ_DisplayMode, eqDisplayMode),
    AT(kModule_DisplayMode, moduleDisplayMode),
    AT(kAllEQ0_offon, modules[Ostrel::kStripEQ1].offon),
    AT(kFilter0_ProcMode, modules[Ostrel::kStripEQ1].ProcMode),
    AT(kFilter0_Solo, modules[Ostrel::kStripEQ1].Solo),
    AT(kFilter0HP_offon, eq[0].HPoffon),
    AT(kFilter0HP_freq, eq[0].HPfreq),
    AT(kFilter0HP_slope, eq[0].HPslope),
    AT(kFilter0LP_offon, eq[0].LPoffon),
    AT(kFilter0LP_freq, eq[0].LPfreq),
    AT(kFilter0LP_slope, eq[0].LPslope),
    AT(kFilter0HF_offon, eq[0].bands[EqualiserFilters::kHF].offon),
    AT(kFilter0HF_type, eq[0].bands[EqualiserFilters::kHF].type),
    AT(kFilter0HF_freq, eq[0].bands[EqualiserFilters::kHF].freq),
    AT(kFilter0HF_gain, eq[0].bands[EqualiserFilters::kHF].gain),
    AT(kFilter0HF_q, eq[0].bands[EqualiserFilters::kHF].q),
    AT(kFilter0HF_solo, eq[0].bands[EqualiserFilters::kHF].solo),
    AT(kFilter0HMF_offon, eq[0].bands[EqualiserFilters::kHMF].offon),
    AT(kFilter0HMF_freq, eq[0].bands[EqualiserFilters::kHMF].freq),
    AT(kFilter0HMF_gain, eq[0].bands[EqualiserFilters::kHMF].gain),
    AT(kFilter0HMF_q, eq[0].bands[EqualiserFilters::kHMF].q),
    AT(kFilter0HMF_solo, eq[0].bands[EqualiserFilters::kHMF].solo),
    AT(kFilter0MF_offon, eq[0].bands[EqualiserFilters::kMF].offon),
    AT(kFilter0MF_freq, eq[0].bands[EqualiserFilters::kMF].freq),
    AT(kFilter0MF_gain, eq[0].bands[EqualiserFilters::kMF].gain),
    AT(kFilter0MF_q, eq[0].bands[EqualiserFilters::kMF].q),
    AT(kFilter0MF_solo, eq[0].bands[EqualiserFilters::kMF].solo),
    AT(kFilter0LMF_offon, eq[0].bands[EqualiserFilters::kLMF].offon),
    AT(kFilter0LMF_freq, eq[0].bands[EqualiserFilters::kLMF].freq),
    AT(kFilter0LMF_gain, eq[0].bands[EqualiserFilters::kLMF].gain),
    AT(kFilter0LMF_q, eq[0].bands[EqualiserFilters::kLMF].q),
    AT(kFilter0LMF_solo, eq[0].bands[EqualiserFilters::kLMF].solo),
    AT(kFilter0LF_offon, eq[0].bands[EqualiserFilters::kLF].offon),
    AT(kFilter0LF_type, eq[0].bands[EqualiserFilters::kLF].type),
    AT(kFilter0LF_freq, eq[0].bands[EqualiserFilters::kLF].freq),
    AT(kFilter0LF_gain, eq[0].bands[EqualiserFilters::kLF].gain),
    AT(kFilter0LF_q, eq[0].bands[EqualiserFilters::kLF].q),
    AT(kFilter0LF_solo, eq[0].bands[EqualiserFilters::kLF].solo),
    AT(kAllEQ1_offon, modules[Ostrel::kStripEQ2].offon),
    AT(kFilter1_ProcMode, modules[Ostrel::kStripEQ2].ProcMode),
    AT(kFilter1_Solo, modules[Ostrel::kStripEQ2].Solo),
    AT(kFilter1HP_offon, eq[1].HPoffon),
    AT(kFilter1HP_freq, eq[1].HPfreq),
    AT(kFilter1HP_slope, eq[1].HPslope),
    AT(kFilter1LP_offon, eq[1].LPoffon),
    AT(kFilter1LP_freq, eq[1].LPfreq),
    AT(kFilter1LP_slope, eq[1].LPslope),
    AT(kFilter1HF_offon, eq[1].bands[EqualiserFilters::kHF].offon),
    AT(kFilter1HF_type, eq[1].bands[EqualiserFilters::kHF].type),
    AT(kFilter1HF_freq, eq[1].bands[EqualiserFilters::kHF].freq),
    AT(kFilter1HF_gain, eq[1].bands[EqualiserFilters::kHF].gain),
    AT(kFilter1HF_q, eq[1].bands[EqualiserFilters::kHF].q),
    AT(kFilter1HF_solo, eq[1].bands[EqualiserFilters::kHF].solo),
    AT(kFilter1HMF_offon, eq[1].bands[EqualiserFilters::kHMF].offon),
    AT(kFilter1HMF_freq, eq[1].bands[EqualiserFilters::kHMF].freq),
    AT(kFilter1HMF_gain, eq[1].bands[EqualiserFilters::kHMF].gain),
    AT(kFilter1HMF_q, eq[1].bands[EqualiserFilters::kHMF].q),
    AT(kFilter1HMF_solo, eq[1].bands[EqualiserFilters::kHMF].solo),
    AT(kFilter1MF_offon, eq[1].bands[EqualiserFilters::kMF].offon),
    AT(kFilter1MF_freq, eq[1].bands[EqualiserFilters::kMF].freq),
    AT(kFilter1MF_gain, eq[1].bands[EqualiserFilters::kMF].gain),
    AT(kFilter1MF_q, eq[1].bands[EqualiserFilters::kMF].q),
    AT(kFilter1MF_solo, eq[1].bands[EqualiserFilters::kMF].solo),
    AT(kFilter1LMF_offon, eq[1].bands[EqualiserFilters::kLMF].offon),
    AT(kFilter1LMF_freq, eq[1].bands[EqualiserFilters::kLMF].freq),
    AT(kFilter1LMF_gain, eq[1].bands[EqualiserFilters::kLMF].gain),
    AT(kFilter1LMF_q, eq[1].bands[EqualiserFilters::kLMF].q),
    AT(kFilter1LMF_solo, eq[1].bands[EqualiserFilters::kLMF].solo),
    AT(kFilter1LF_offon, eq[1].bands[EqualiserFilters::kLF].offon),
    AT(kFilter1LF_type, eq[1].bands[EqualiserFilters::kLF].type),
    AT(kFilter1LF_freq, eq[1].bands[EqualiserFilters::kLF].freq),
    AT(kFilter1LF_gain, eq[1].bands[EqualiserFilters::kLF].gain),
    AT(kFilter1LF_q, eq[1].bands[EqualiserFilters::kLF].q),
    AT(kFilter1LF_solo, eq[1].bands[EqualiserFilters::kLF].solo),
    AT(kComp0_offon, modules[Ostrel::kStripComp1].offon),
    AT(kComp0_ProcMode, modules[Ostrel::kStripComp1].ProcMode),
    AT(kComp0_Solo, modules[Ostrel::kStripComp1].Solo),
    AT(kComp0_ModLink, modules[Ostrel::kStripComp1].ModLink),
    AT(kComp0_SCMode, modules[Ostrel::kStripComp1].SCMode),
    AT(kComp0_SCMonitor, modules[Ostrel::kStripComp1].SCMonitor),
    AT(kComp0_SCLCoffon, modules[Ostrel::kStripComp1].SCLCoffon),
    AT(kComp0_SCLCSlope, modules[Ostrel::kStripComp1].SCLCSlope),
    AT(kComp0_SCLCf, modules[Ostrel::kStripComp1].SCLCf),
    AT(kComp0_SCHCoffon, modules[Ostrel::kStripComp1].SCHCoffon),
    AT(kComp0_SCHCSlope, modules[Ostrel::kStripComp1].SCHCSlope),
    AT(kComp0_SCHCf, modules[Ostrel::kStripComp1].SCHCf),
    AT(kComp0_SCLCHCLink, modules[Ostrel::kStripComp1].SCLCHCLink),
    AT(kComp0_type, comp[0].type),
    AT(kComp0_thres, comp[0].thres),
    AT(kComp0_attack, comp[0].attack),
    AT(kComp0_release, comp[0].release),
    AT(kComp0_ratio, comp[0].ratio),
    AT(kComp0_autorelease, comp[0].autorelease),
    AT(kComp0_makeupgain, comp[0].makeupgain),
    AT(kComp0_mix, comp[0].mix),
    AT(kComp1_offon, modules[Ostrel::kStripComp2].offon),
    AT(kComp1_ProcMode, modules[Ostrel::kStripComp2].ProcMode),
    AT(kComp1_Solo, modules[Ostrel::kStripComp2].Solo),
    AT(kComp1_SCMode, modules[Ostrel::kStripComp2].SCMode),
    AT(kComp1_SCMonitor, modules[Ostrel::kStripComp2].SCMonitor),
    AT(kComp1_SCLCoffon, modules[Ostrel::kStripComp2].SCLCoffon),
    AT(kComp1_SCLCSlope, modules[Ostrel::kStripComp2].SCLCSlope),
    AT(kComp1_SCLCf, modules[Ostrel::kStripComp2].SCLCf),
    AT(kComp1_SCHCoffon, modules[Ostrel::kStripComp2].SCHCoffon),
    AT(kComp1_SCHCSlope, modules[Ostrel::kStripComp2].SCHCSlope),
    AT(kComp1_SCHCf, modules[Ostrel::kStripComp2].SCHCf),
    AT(kComp1_SCLCHCLink, modules[Ostrel::kStripComp2].SCLCHCLink),
    AT(kComp1_type, comp[1].type),
    AT(kComp1_thres, comp[1].thres),
    AT(kComp1_attack, comp[1].attack),
    AT(kComp1_release, comp[1].release),
    AT(kComp1_ratio, comp[1].ratio),
    AT(kComp1_autorelease, comp[1].autorelease),
    AT(kComp1_makeupgain, comp[1].makeupgain),
    AT(kComp1_mix, comp[1].mix),
    AT(kGate0_offon, modules[Ostrel::kStripGate1].offon),
    AT(kGate0_ProcMode, modules[Ostrel::kStripGate1].ProcMode),
    AT(kGate0_Solo, modules[Ostrel::kStripGate1].Solo),
    AT(kGate0_ModLink, modules[Ostrel::kStripGate1].ModLink),
    AT(kGate0_SCMode, modules[Ostrel::kStripGate1].SCMode),
    AT(kGate0_SCMonitor, modules[Ostrel::kStripGate1].SCMonitor),
    AT(kGate0_SCLCoffon, modules[Ostrel::kStripGate1].SCLCoffon),
    AT(kGate0_SCLCSlope, modules[Ostrel::kStripGate1].SCLCSlope),
    AT(kGate0_SCLCf, modules[Ostrel::kStripGate1].SCLCf),
    AT(kGate0_SCHCoffon, modules[Ostrel::kStripGate1].SCHCoffon),
    AT(kGate0_SCHCSlope, modules[Ostrel::kStripGate1].SCHCSlope),
    AT(kGate0_SCHCf, modules[Ostrel::kStripGate1].SCHCf),
    AT(kGate0_SCLCHCLink, modules[Ostrel::kStripGate1].SCLCHCLink),
    AT(kGate0_thres, gate[0].thres),
    AT(kGate0_attack, gate[0].attack),
    AT(kGate0_hold, gate[0].hold),
    AT(kGate0_release, gate[0].release),
    AT(kGate0_rangemode, gate[0].rangemode),
    AT(kGate0_range, gate[0].range),
    AT(kGate1_offon, modules[Ostrel::kStripGate2].offon),
    AT(kGate1_ProcMode, modules[Ostrel::kStripGate2].ProcMode),
    AT(kGate1_Solo, modules[Ostrel::kStripGate2].Solo),
    AT(kGate1_SCMode, modules[Ostrel::kStripGate2].SCMode),
    AT(kGate1_SCMonitor, modules[Ostrel::kStripGate2].SCMonitor),
    AT(kGate1_SCLCoffon, modules[Ostrel::kStripGate2].SCLCoffon),
    AT(kGate1_SCLCSlope, modules[Ostrel::kStripGate2].SCLCSlope),
    AT(kGate1_SCLCf, modules[Ostrel::kStripGate2].SCLCf),
    AT(kGate1_SCHCoffon, modules[Ostrel::kStripGate2].SCHCoffon),
    AT(kGate1_SCHCSlope, modules[Ostrel::kStripGate2].SCHCSlope),
    AT(kGate1_SCHCf, modules[Ostrel::kStripGate2].SCHCf),
    AT(kGate1_SCLCHCLink, modules[Ostrel::kStripGate2].SCLCHCLink),
    AT(kGate1_thres, gate[1].thres),
    AT(kGate1_attack, gate[1].attack),
    AT(kGate1_hold, gate[1].hold),
    AT(kGate1_release, gate[1].release),
    AT(kGate1_rangemode, gate[1].rangemode),
    AT(kGate1_range, gate[1].range),
    AT(kDees0_offon, modules[Ostrel::kStripDeesser1].offon),
    AT(kDees0_ProcMode, modules[Ostrel::kStripDeesser1].ProcMode),
    AT(kDees0_Solo, modules[Ostrel::kStripDeesser1].Solo),
    AT(kDees0_ModLink, modules[Ostrel::kStripDeesser1].ModLink),
    AT(kDees0_SCMode, modules[Ostrel::kStripDeesser1].SCMode),
    AT(kDees0_SCMonitor, modules[Ostrel::kStripDeesser1].SCMonitor),
    AT(kDees0_SCLCoffon, modules[Ostrel::kStripDeesser1].SCLCoffon),
    AT(kDees0_SCLCSlope, modules[Ostrel::kStripDeesser1].SCLCSlope),
    AT(kDees0_SCLCf, modules[Ostrel::kStripDeesser1].SCLCf),
    AT(kDees0_SCHCoffon, modules[Ostrel::kStripDeesser1].SCHCoffon),
    AT(kDees0_SCHCSlope, modules[Ostrel::kStripDeesser1].SCHCSlope),
    AT(kDees0_SCHCf, modules[Ostrel::kStripDeesser1].SCHCf),
    AT(kDees0_SCLCHCLink, modules[Ostrel::kStripDeesser1].SCLCHCLink),
    AT(kDees0_Type, dees[0].Type),
    AT(kDees0_Wideband, dees[0].Wideband),
    AT(kDees0_Freq, dees[0].Freq),
    AT(kDees0_Q, dees[0].Q),
    AT(kDees0_Gain, dees[0].Gain),
    AT(kDees0_Threshold, dees[0].Threshold),
    AT(kDees0_Ratio, dees[0].Ratio),
    AT(kDees0_Attack, dees[0].Attack),
    AT(kDees0_Release, dees[0].Release),
    AT(kDees0_MaxGr, dees[0].MaxGr),
    AT(kDees0_Output, dees[0].Output),
    AT(kDees0_Listen, dees[0].Listen),
    AT(kDees1_offon, modules[Ostrel::kStripDeesser2].offon),
    AT(kDees1_ProcMode, modules[Ostrel::kStripDeesser2].ProcMode),
    AT(kDees1_Solo, modules[Ostrel::kStripDeesser2].Solo),
    AT(kDees1_SCMode, modules[Ostrel::kStripDeesser2].SCMode),
    AT(kDees1_SCMonitor, modules[Ostrel::kStripDeesser2].SCMonitor),
    AT(kDees1_SCLCoffon, modules[Ostrel::kStripDeesser2].SCLCoffon),
    AT(kDees1_SCLCSlope, modules[Ostrel::kStripDeesser2].SCLCSlope),
    AT(kDees1_SCLCf, modules[Ostrel::kStripDeesser2].SCLCf),
    AT(kDees1_SCHCoffon, modules[Ostrel::kStripDeesser2].SCHCoffon),
    AT(kDees1_SCHCSlope, modules[Ostrel::kStripDeesser2].SCHCSlope),
    AT(kDees1_SCHCf, modules[Ostrel::kStripDeesser2].SCHCf),
    AT(kDees1_SCLCHCLink, modules[Ostrel::kStripDeesser2].SCLCHCLink),
    AT(kDees1_Type, dees[1].Type),
    AT(kDees1_Wideband, dees[1].Wideband),
    AT(kDees1_Freq, dees[1].Freq),
    AT(kDees1_Q, dees[1].Q),
    AT(kDees1_Gain, dees[1].Gain),
    AT(kDees1_Threshold, dees[1].Threshold),
    AT(kDees1_Ratio, dees[1].Ratio),
    AT(kDees1_Attack, dees[1].Attack),
    AT(kDees1_Release, dees[1].Release),
    AT(kDees1_MaxGr, dees[1].MaxGr),
    AT(kDees1_Output, dees[1].Output),
    AT(kDees1_Listen, dees[1].Listen),
    AT(kLimit0_offon, modules[Ostrel::kStripLimit1].offon),
    AT(kLimit0_ProcMode, modules[Ostrel::kStripLimit1].ProcMode),
    AT(kLimit0_Solo, modules[Ostrel::kStripLimit1].Solo),
    AT(kLimit0_ModLink, modules[Ostrel::kStripLimit1].ModLink),
    AT(kLimit0_Gain, limit[0].Gain),
    AT(kLimit0_Release, limit[0].Release),
    AT(kLimit0_Autorelease, limit[0].Autorelease),
    AT(kLimit0_Ceiling, limit[0].Ceiling),
    AT(kLimit1_offon, modules[Ostrel::kStripLimit2].offon),
    AT(kLimit1_ProcMode, modules[Ostrel::kStripLimit2].ProcMode),
    AT(kLimit1_Solo, modules[Ostrel::kStripLimit2].Solo),
    AT(kLimit1_Gain, limit[1].Gain),
    AT(kLimit1_Release, limit[1].Release),
    AT(kLimit1_Autorelease, limit[1].Autorelease),
    AT(kLimit1_Ceiling, limit[1].Ceiling),
    AT(kSat_offon, modules[Ostrel::kStripSat].offon),
    AT(kSat_ProcMode, modules[Ostrel::kStripSat].ProcMode),
    AT(kSat_Solo, modules[Ostrel::kStripSat].Solo),
    AT(kSat_mode, sat.mode),
    AT(kSat_stages, sat.stages),
    AT(kSat_driveeven, sat.driveeven),
    AT(kSat_driveodd, sat.driveodd),
    AT(kSat_fluctuation, sat.fluctuation),
    AT(kAnalog_offon, modules[Ostrel::kStripNoise].offon),
    AT(kTheme, theme),
    AT(kEQ_Tolerances, eqTolerances),
};

#undef AT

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
    if (p.Type() != IParam::kTypeDouble) {
        const double count = p.Max() - p.Min() + 1.0;
        return p.Min() + std::fmod(current - p.Min() + 1.0, count);
    }
    const double position = 0.05 + 0.9 * (index + 0.5) / double(kNumParams);
    const double target = p.ToPlain(position);
    return target != current ? target : p.ToPlain(1.0 - position);
}

} // namespace

TEST(ParameterBinding, EveryParameterReachesItsOwnEngineCopyAndNoOther)
{
    const auto plug = std::make_unique<Ostrel>();
    ASSERT_EQ(std::size(kBindings), size_t(kNumParams - 1));
    std::vector<double> copies = ReadAll(*plug);
    for (size_t k = 0; k < std::size(kBindings); ++k) {
        const Binding& b = kBindings[k];
        const IParam& p = *plug->GetParam(b.index);
        SCOPED_TRACE(p.ParamName());
        plug->SetParameterFromGUI(b.index, p.ToNormalized(TargetOf(p, b.index, copies[k])));
        const std::vector<double> now = ReadAll(*plug);
        EXPECT_NE(now[k], copies[k]);
        EXPECT_EQ(now[k], p.Value());
        for (size_t j = 0; j < now.size(); ++j) {
            if (j != k) {
                EXPECT_EQ(now[j], copies[j])
                    << "moved too: " << plug->GetParam(kBindings[j].index)->ParamName();
            }
        }
        copies = now;
    }
}

TEST(ParameterBinding, OversamplingModeSelectsTheFactor)
{
    const auto plug = std::make_unique<Ostrel>();
    const IParam& mode = *plug->GetParam(kOS_mode);
    for (const auto& [value, factor] : {std::pair{2, 4}, std::pair{1, 2}, std::pair{0, 1}}) {
        plug->SetParameterFromGUI(kOS_mode, mode.ToNormalized(value));
        EXPECT_EQ(OstrelProbe::Oversampling(*plug).factor, factor);
    }
}
