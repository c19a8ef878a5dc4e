// The handler's rules for the side-chain settings of the six dynamics modules: capture, the LC/HC
// ratio, filter redesign, monitor exclusivity and the linked partner's follow.
#include <cmath>

#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// The six modules with a side chain, in the order their monitors are cleared: first side-chain
// parameter, record, pair kind (compressor 0, gate 1, de-esser 2) and instance.
struct SideChainRow {
    int first;
    int strip;
    int kind;
    int n;
};
constexpr SideChainRow kSideChains[] = {
    {kComp0_SCMode, Ostrel::kStripComp1, 0, 0},    {kComp1_SCMode, Ostrel::kStripComp2, 0, 1},
    {kGate0_SCMode, Ostrel::kStripGate1, 1, 0},    {kGate1_SCMode, Ostrel::kStripGate2, 1, 1},
    {kDees0_SCMode, Ostrel::kStripDeesser1, 2, 0}, {kDees1_SCMode, Ostrel::kStripDeesser2, 2, 1},
};
constexpr int kSideChainCount = 9;
constexpr int kMonitorOffset = 1;
constexpr double kFrequencyMoved = 0.1;

} // namespace

bool Ostrel::SideChainParamChanged(int index, const Gesture& g)
{
    const SideChainRow* row = nullptr;
    for (const SideChainRow& r : kSideChains) {
        if (index >= r.first && index < r.first + kSideChainCount) {
            row = &r;
        }
    }
    if (row == nullptr) {
        return false;
    }
    StripModule& x = mSettings.modules[row->strip];
    const double lc0 = x.SCLCf;
    const double hc0 = x.SCHCf;
    LinkedParamPair* link = PairOf(row->kind, index);
    const bool captured = link != nullptr && link->CaptureValue(index);
    const bool monitorChanged =
        index == row->first + kMonitorOffset && ParamMirror(index).Store(PlainValue(index));
    if (!captured && !monitorChanged) {
        return true;
    }
    if (g.mouseDown && x.SCLCHCLink != 0 && lc0 > 0.0 && hc0 > 0.0) {
        // The band between the cuts keeps its width in octaves; the high cut is looked at first.
        const double ratio = std::log10(hc0) - std::log10(lc0);
        if (std::fabs(x.SCHCf - hc0) > kFrequencyMoved) {
            x.SCLCf = std::pow(10.0, std::log10(x.SCHCf) - ratio);
            WriteParamThrough(row->first + (kComp0_SCLCf - kComp0_SCMode), x.SCLCf);
        } else if (std::fabs(x.SCLCf - lc0) > kFrequencyMoved) {
            x.SCHCf = std::pow(10.0, std::log10(x.SCLCf) + ratio);
            WriteParamThrough(row->first + (kComp0_SCHCf - kComp0_SCMode), x.SCHCf);
        }
    }
    SetupSideChainFilters(row->strip);
    if (!g.mouseDown) {
        return true;
    }
    const int monitor = x.SCMonitor;
    for (const SideChainRow& r : kSideChains) {
        WriteThrough(r.first + kMonitorOffset, 0);
    }
    WriteThrough(row->first + kMonitorOffset, monitor);

    const int pairStrip = kSideChains[row - kSideChains + (row->n == 0 ? 1 : -1)].strip;
    const int firstOfPair = row->n == 0 ? row->strip : pairStrip;
    if (mSettings.modules[firstOfPair].ModLink != 0 && link != nullptr) {
        link->Follow(index);
        SetupSideChainFilters(pairStrip);
    }
    return true;
}
