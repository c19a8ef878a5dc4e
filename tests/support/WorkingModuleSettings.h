// Settings under which each kind of module works audibly on the strip test signal, with times short
// enough that two histories of the signal meet again within a few of its periods. The rows name the
// first instance's parameters; TwinParam finds the second instance's.
#pragma once

#include <span>
#include <string>

#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

struct ParamSetting {
    int index;
    double value;
};

namespace working {

// Side-chain cuts on, wide enough to leave each module's detection its work.
inline constexpr ParamSetting kGate[] = {
    {kGate0_thres, -20}, {kGate0_attack, 0.1},  {kGate0_hold, 1},
    {kGate0_release, 5}, {kGate0_range, -40},   {kGate0_SCLCoffon, 1},
    {kGate0_SCLCf, 100}, {kGate0_SCHCoffon, 1}, {kGate0_SCHCf, 15000},
};
inline constexpr ParamSetting kEqualiser[] = {
    {kFilter0HP_offon, 1},  {kFilter0LP_offon, 1},  {kFilter0HF_offon, 1}, {kFilter0HF_gain, 6},
    {kFilter0HMF_offon, 1}, {kFilter0HMF_gain, -6}, {kFilter0MF_offon, 1}, {kFilter0MF_gain, 6},
    {kFilter0LMF_offon, 1}, {kFilter0LMF_gain, -6}, {kFilter0LF_offon, 1}, {kFilter0LF_gain, 6},
};
inline constexpr ParamSetting kDeEsser[] = {
    {kDees0_Threshold, -40}, {kDees0_Ratio, 4},     {kDees0_Freq, 7000},   {kDees0_Attack, 1},
    {kDees0_Release, 5},     {kDees0_MaxGr, -12},   {kDees0_SCLCoffon, 1}, {kDees0_SCLCf, 100},
    {kDees0_SCHCoffon, 1},   {kDees0_SCHCf, 15000},
};
inline constexpr ParamSetting kCompressor[] = {
    {kComp0_thres, -30},   {kComp0_ratio, 4},   {kComp0_attack, 1},    {kComp0_release, 0.01},
    {kComp0_SCLCoffon, 1}, {kComp0_SCLCf, 100}, {kComp0_SCHCoffon, 1}, {kComp0_SCHCf, 15000},
};
inline constexpr ParamSetting kSaturation[] = {
    {kSat_mode, 1},
    {kSat_stages, 2},
    {kSat_driveeven, 40},
    {kSat_driveodd, 40},
};
inline constexpr ParamSetting kLimiter[] = {
    {kLimit0_Gain, 12},
    {kLimit0_Release, 5},
    {kLimit0_Autorelease, 0},
    {kLimit0_Ceiling, -1},
};

} // namespace working

// By ModuleId, each module's on/off switch, named here rather than found by its rule; -1 for the input
// meter, which has none.
inline constexpr int kOnSwitches[kNumModuleIds] = {
    -1,           kGate0_offon, kGate1_offon, kAnalog_offon, kAllEQ0_offon, kAllEQ1_offon, kDees0_offon,
    kDees1_offon, kComp0_offon, kComp1_offon, kSat_offon,    kLimit0_offon, kLimit1_offon,
};

// The working settings of a module's kind (ModuleId), its on/off switch not among them; none for the
// input meter and the noise, which have nothing to set.
inline std::span<const ParamSetting> WorkingSettings(int module)
{
    switch (FirstOfPair(ModuleId(module))) {
    case kModGate1:
        return working::kGate;
    case kModEQ1:
        return working::kEqualiser;
    case kModDeesser1:
        return working::kDeEsser;
    case kModComp1:
        return working::kCompressor;
    case kModSat:
        return working::kSaturation;
    case kModLimit1:
        return working::kLimiter;
    default:
        return {};
    }
}

// The parameter of instance (0 or 1) of a pair that does for it what the first instance's parameter
// index does for the first: the one whose identifier names the second instance where index's names the
// first ("kComp0_thres", "kComp1_thres"). index itself for instance 0.
inline int TwinParam(int index, int instance)
{
    const ParameterTable::Row* row = ParameterTable::Find(index);
    if (row == nullptr || instance == 0) {
        return index;
    }
    std::string twin = row->id;
    const size_t digit = twin.find('0');
    if (digit == std::string::npos) {
        return index;
    }
    twin[digit] = '1';
    for (const ParameterTable::Row& r : ParameterTable::Rows()) {
        if (twin == r.id) {
            return r.index;
        }
    }
    return index;
}
