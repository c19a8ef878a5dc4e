// The handler's rules for the settings of the dynamics pairs and the saturation: capture, set-up,
// switching on by use and the linked partner's follow.
#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// One module pair: the settings of each instance (first and last index), their on/off parameters and
// records, the pair-link parameter.
struct DynamicsPair {
    int first[2];
    int last[2];
    int onParam[2];
    int strip[2];
    int linkParam;
};
enum PairKind { kPairComp, kPairGate, kPairDees, kPairLimit, kNumPairKinds };
constexpr DynamicsPair kPairs[kNumPairKinds] = {
    {{kComp0_type, kComp1_type},
     {kComp0_mix, kComp1_mix},
     {kComp0_offon, kComp1_offon},
     {Ostrel::kStripComp1, Ostrel::kStripComp2},
     kComp0_ModLink},
    {{kGate0_thres, kGate1_thres},
     {kGate0_range, kGate1_range},
     {kGate0_offon, kGate1_offon},
     {Ostrel::kStripGate1, Ostrel::kStripGate2},
     kGate0_ModLink},
    {{kDees0_Type, kDees1_Type},
     {kDees0_Listen, kDees1_Listen},
     {kDees0_offon, kDees1_offon},
     {Ostrel::kStripDeesser1, Ostrel::kStripDeesser2},
     kDees0_ModLink},
    {{kLimit0_Gain, kLimit1_Gain},
     {kLimit0_Ceiling, kLimit1_Ceiling},
     {kLimit0_offon, kLimit1_offon},
     {Ostrel::kStripLimit1, Ostrel::kStripLimit2},
     kLimit0_ModLink},
};

} // namespace

void Ostrel::SetupPairModule(int kind, int n)
{
    switch (kind) {
    case kPairComp:
        SetupCompressor(n);
        break;
    case kPairGate:
        SetupGate(n);
        break;
    case kPairDees:
        SetupDeEsser(n);
        break;
    default:
        SetupLimiter(n);
        break;
    }
}

LinkedParamPair* Ostrel::PairOf(int kind, int index)
{
    LinkedParamPair* const links[kNumPairKinds] = {mCompLinks, mGateLinks, mDeesLinks, mLimitLinks};
    const int counts[kNumPairKinds] = {kNumCompLinks, kNumGateLinks, kNumDeesLinks, kNumLimitLinks};
    for (int k = 0; k < counts[kind]; ++k) {
        if (links[kind][k].IsSide(index)) {
            return &links[kind][k];
        }
    }
    return nullptr;
}

bool Ostrel::DynamicsParamChanged(int index, const Gesture& g)
{
    // A de-esser's ratio across 1 swaps its panel's overlay and bar (a linked partner's ratio follows).
    const bool ratio = index == kDees0_Ratio || index == kDees1_Ratio;
    const auto expanding = [this](int n) { return DeesserShowsExpansion(n); };
    const bool expandingBefore[2] = {ratio && expanding(0), ratio && expanding(1)};
    for (int kind = 0; kind < kNumPairKinds; ++kind) {
        const DynamicsPair& pair = kPairs[kind];
        if (index == pair.linkParam) {
            mSettings.modules[pair.strip[0]].ModLink = int(PlainValue(index));
            UpdateControlVisibility();
            return true;
        }
        for (int n = 0; n < 2; ++n) {
            if (index < pair.first[n] || index > pair.last[n]) {
                continue;
            }
            LinkedParamPair* link = PairOf(kind, index);
            // The pair keeps the engine copy and the value its partner follows from.
            if (link == nullptr || !link->CaptureValue(index)) {
                return true;
            }
            SetupPairModule(kind, n);
            // Used with the mouse, the module switches on and a linked partner follows.
            const auto followGesture = [&] {
                SwitchOnByUse(pair.strip[n], pair.onParam[n]);
                if (mSettings.modules[pair.strip[0]].ModLink == 0) {
                    return;
                }
                if (!link->Follow(index)) {
                    // The changed side went back to its previous value; its DSP must too.
                    SetupPairModule(kind, n);
                    return;
                }
                SetupPairModule(kind, 1 - n);
                SwitchOnByUse(pair.strip[1 - n], pair.onParam[1 - n]);
            };
            if (g.mouseDown) {
                followGesture();
            }
            if (ratio && (expanding(0) != expandingBefore[0] || expanding(1) != expandingBefore[1])) {
                UpdateControlVisibility();
            } else {
                RefreshRoutingIndicators();
            }
            return true;
        }
    }
    return false;
}

void Ostrel::SwitchOnByUse(int strip, int onParam)
{
    if (mSettings.modules[strip].offon == 0) {
        WriteThrough(onParam, 1);
    }
}

bool Ostrel::SaturationParamChanged(int index, const Gesture& g)
{
    if (index < kSat_mode || index > kSat_fluctuation) {
        return false;
    }
    const bool changed = index == kSat_mode ? ParamMirror(index).Store(PlainValue(index))
                                            : CaptureEngineCopies(kSat_mode, kSat_fluctuation);
    if (!changed) {
        return true;
    }
    SetupSaturationSettings();
    if (g.mouseDown) {
        SwitchOnByUse(kStripSat, kSat_offon);
    }
    // The mode also decides which of the panel's controls are active.
    if (index == kSat_mode) {
        UpdateControlVisibility();
    } else {
        RefreshRoutingIndicators();
    }
    return true;
}
