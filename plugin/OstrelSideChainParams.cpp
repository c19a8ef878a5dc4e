// The handler's rules for the side-chain settings of the six dynamics modules: capture, the LC/HC
// ratio, filter redesign, monitor exclusivity and the linked partner's follow.
#include <cmath>

#include "model/ModuleId.h"
#include "plugin/Ostrel.h"

namespace {

constexpr double kFrequencyMoved = 0.1;

} // namespace

int Ostrel::ParamWritingTo(const double* copy)
{
    for (int index = 0; index < kNumParams; ++index) {
        if (mMirrors[index].d == copy) {
            return index;
        }
    }
    return -1;
}

void Ostrel::SideChainParamChanged(const Row& row, const Gesture& g)
{
    const int index = row.index;
    const ModuleId module = ModuleId(row.module);
    StripModule& x = mEngine.GetModules().Strip(module);
    const double lc0 = x.SCLCf;
    const double hc0 = x.SCHCf;
    LinkedParamPair* link = LinkOf(index);
    const bool captured = link != nullptr && link->CaptureValue(index);
    const bool monitorChanged =
        row.rule == ParameterTable::Rule::SideChainMonitor && ParamMirror(index).Store(PlainValue(index));
    if (!captured && !monitorChanged) {
        return;
    }
    if (g.mouseDown && x.SCLCHCLink != 0 && lc0 > 0.0 && hc0 > 0.0) {
        // The band between the cuts keeps its width in octaves; the high cut is looked at first.
        const double ratio = std::log10(hc0) - std::log10(lc0);
        if (std::fabs(x.SCHCf - hc0) > kFrequencyMoved) {
            x.SCLCf = std::pow(10.0, std::log10(x.SCHCf) - ratio);
            WriteParamThrough(ParamWritingTo(&x.SCLCf), x.SCLCf);
        } else if (std::fabs(x.SCLCf - lc0) > kFrequencyMoved) {
            x.SCHCf = std::pow(10.0, std::log10(x.SCLCf) + ratio);
            WriteParamThrough(ParamWritingTo(&x.SCHCf), x.SCHCf);
        }
    }
    mEngine.SetupSideChainFilters(module);
    if (!g.mouseDown) {
        return;
    }
    const int monitor = x.SCMonitor;
    for (const Row& other : ParameterTable::Rows()) {
        if (other.rule == ParameterTable::Rule::SideChainMonitor) {
            WriteThrough(other.index, 0);
        }
    }
    WriteThrough(ParameterTable::ParamOf(module, ParameterTable::Rule::SideChainMonitor), monitor);

    if (mEngine.GetModules().Strip(FirstOfPair(module)).ModLink != 0 && link != nullptr) {
        link->Follow(index);
        mEngine.SetupSideChainFilters(PartnerOf(module));
    }
}
