// Where each parameter's engine copy lives, and the linked pairs built on those copies.
#include <iterator>

#include "plugin/Ostrel.h"
#include "plugin/ParamIndex.h"

namespace {

// A setting inside a record type S, int or double.
template <class S> struct Field {
    constexpr Field() = default;
    constexpr Field(int S::*field) : i(field) {}
    constexpr Field(double S::*field) : d(field) {}
    int S::*i = nullptr;
    double S::*d = nullptr;
};

template <class S> Ostrel::Mirror At(S& record, const Field<S>& field)
{
    Ostrel::Mirror mirror;
    if (field.i != nullptr) {
        mirror.i = &(record.*field.i);
    } else if (field.d != nullptr) {
        mirror.d = &(record.*field.d);
    }
    return mirror;
}

// The field of a block of consecutive parameters starting at first, when index lies in it.
template <class S, size_t N>
bool InBlock(int index, int first, const Field<S> (&fields)[N], S& record, Ostrel::Mirror& out)
{
    if (index < first || index >= first + int(N)) {
        return false;
    }
    out = At(record, fields[index - first]);
    return true;
}

using O = Ostrel;
using SM = StripModule;
using Eq = Ostrel::EqualiserSettings;
using Band = Ostrel::EqBandSettings;

// On/off, stereo placement and solo: the first three parameters of every module.
constexpr Field<SM> kSwitchFields[] = {&SM::offon, &SM::ProcMode, &SM::Solo};
// The nine side-chain settings, in parameter order.
constexpr Field<SM> kSideChainFields[] = {&SM::SCMode,    &SM::SCMonitor, &SM::SCLCoffon,
                                          &SM::SCLCSlope, &SM::SCLCf,     &SM::SCHCoffon,
                                          &SM::SCHCSlope, &SM::SCHCf,     &SM::SCLCHCLink};
constexpr Field<Eq> kSlopeFilterFields[] = {&Eq::HPoffon, &Eq::HPfreq, &Eq::HPslope,
                                            &Eq::LPoffon, &Eq::LPfreq, &Eq::LPslope};
constexpr Field<Band> kTypedBandFields[] = {&Band::offon, &Band::type, &Band::freq,
                                            &Band::gain,  &Band::q,    &Band::solo};
constexpr Field<Band> kBellBandFields[] = {&Band::offon, &Band::freq, &Band::gain, &Band::q, &Band::solo};
constexpr Field<O::CompressorSettings> kCompFields[] = {
    &O::CompressorSettings::type,       &O::CompressorSettings::thres, &O::CompressorSettings::attack,
    &O::CompressorSettings::release,    &O::CompressorSettings::ratio, &O::CompressorSettings::autorelease,
    &O::CompressorSettings::makeupgain, &O::CompressorSettings::mix};
constexpr Field<O::GateSettings> kGateFields[] = {&O::GateSettings::thres,     &O::GateSettings::attack,
                                                  &O::GateSettings::hold,      &O::GateSettings::release,
                                                  &O::GateSettings::rangemode, &O::GateSettings::range};
constexpr Field<O::DeEsserSettings> kDeesFields[] = {
    &O::DeEsserSettings::Type,  &O::DeEsserSettings::Wideband, &O::DeEsserSettings::Freq,
    &O::DeEsserSettings::Q,     &O::DeEsserSettings::Gain,     &O::DeEsserSettings::Threshold,
    &O::DeEsserSettings::Ratio, &O::DeEsserSettings::Attack,   &O::DeEsserSettings::Release,
    &O::DeEsserSettings::MaxGr, &O::DeEsserSettings::Output,   &O::DeEsserSettings::Listen};
constexpr Field<O::LimiterSettings> kLimitFields[] = {&O::LimiterSettings::Gain, &O::LimiterSettings::Release,
                                                      &O::LimiterSettings::Autorelease,
                                                      &O::LimiterSettings::Ceiling};
constexpr Field<O::SaturationSettings> kSatFields[] = {
    &O::SaturationSettings::mode, &O::SaturationSettings::stages, &O::SaturationSettings::driveeven,
    &O::SaturationSettings::driveodd, &O::SaturationSettings::fluctuation};

// First parameter of each band of an equaliser, relative to the equaliser's first parameter.
constexpr int kBandOffsets[Ostrel::kNumEqBands] = {
    kFilter0HF_offon - kAllEQ0_offon, kFilter0HMF_offon - kAllEQ0_offon, kFilter0MF_offon - kAllEQ0_offon,
    kFilter0LMF_offon - kAllEQ0_offon, kFilter0LF_offon - kAllEQ0_offon};

// The linked pairs of each module pair, in the order the change handler walks them.
struct LinkRow {
    int a;
    int b;
};
constexpr LinkRow kCompLinkRows[Ostrel::kNumCompLinks] = {{kComp0_SCMode, kComp1_SCMode},
                                                          {kComp0_SCLCoffon, kComp1_SCLCoffon},
                                                          {kComp0_SCLCSlope, kComp1_SCLCSlope},
                                                          {kComp0_SCLCf, kComp1_SCLCf},
                                                          {kComp0_SCHCoffon, kComp1_SCHCoffon},
                                                          {kComp0_SCHCSlope, kComp1_SCHCSlope},
                                                          {kComp0_SCHCf, kComp1_SCHCf},
                                                          {kComp0_SCLCHCLink, kComp1_SCLCHCLink},
                                                          {kComp0_thres, kComp1_thres},
                                                          {kComp0_attack, kComp1_attack},
                                                          {kComp0_release, kComp1_release},
                                                          {kComp0_ratio, kComp1_ratio},
                                                          {kComp0_makeupgain, kComp1_makeupgain},
                                                          {kComp0_mix, kComp1_mix},
                                                          {kComp0_type, kComp1_type},
                                                          {kComp0_autorelease, kComp1_autorelease}};
constexpr LinkRow kGateLinkRows[Ostrel::kNumGateLinks] = {
    {kGate0_SCMode, kGate1_SCMode},       {kGate0_SCLCoffon, kGate1_SCLCoffon},
    {kGate0_SCLCSlope, kGate1_SCLCSlope}, {kGate0_SCLCf, kGate1_SCLCf},
    {kGate0_SCHCoffon, kGate1_SCHCoffon}, {kGate0_SCHCSlope, kGate1_SCHCSlope},
    {kGate0_SCHCf, kGate1_SCHCf},         {kGate0_SCLCHCLink, kGate1_SCLCHCLink},
    {kGate0_thres, kGate1_thres},         {kGate0_attack, kGate1_attack},
    {kGate0_hold, kGate1_hold},           {kGate0_release, kGate1_release},
    {kGate0_range, kGate1_range},         {kGate0_rangemode, kGate1_rangemode}};
constexpr LinkRow kDeesLinkRows[Ostrel::kNumDeesLinks] = {
    {kDees0_SCMode, kDees1_SCMode},       {kDees0_SCLCoffon, kDees1_SCLCoffon},
    {kDees0_SCLCSlope, kDees1_SCLCSlope}, {kDees0_SCLCf, kDees1_SCLCf},
    {kDees0_SCHCoffon, kDees1_SCHCoffon}, {kDees0_SCHCSlope, kDees1_SCHCSlope},
    {kDees0_SCHCf, kDees1_SCHCf},         {kDees0_SCLCHCLink, kDees1_SCLCHCLink},
    {kDees0_Freq, kDees1_Freq},           {kDees0_Q, kDees1_Q},
    {kDees0_Gain, kDees1_Gain},           {kDees0_Threshold, kDees1_Threshold},
    {kDees0_Ratio, kDees1_Ratio},         {kDees0_Attack, kDees1_Attack},
    {kDees0_Release, kDees1_Release},     {kDees0_MaxGr, kDees1_MaxGr},
    {kDees0_Output, kDees1_Output},       {kDees0_Type, kDees1_Type},
    {kDees0_Wideband, kDees1_Wideband},   {kDees0_Listen, kDees1_Listen}};
constexpr LinkRow kLimitLinkRows[Ostrel::kNumLimitLinks] = {{kLimit0_Gain, kLimit1_Gain},
                                                            {kLimit0_Release, kLimit1_Release},
                                                            {kLimit0_Ceiling, kLimit1_Ceiling},
                                                            {kLimit0_Autorelease, kLimit1_Autorelease}};

} // namespace

Ostrel::Mirror Ostrel::ParamMirror(int index)
{
    Mirror m;
    static constexpr Field<Ostrel> kGlobalFields[] = {
        {}, // the oversampling factor is derived from "OS Off/2x/4x", not a copy of it
        &Ostrel::mGUIScaleIndex,
        &Ostrel::mBypass,
        &Ostrel::mLoudnessMatchMode,
        &Ostrel::mTooltips,
        &Ostrel::mPhase0Invert,
        &Ostrel::mPhase1Invert,
        &Ostrel::mInVolumeL,
        &Ostrel::mInVolumeR,
        &Ostrel::mInVolumeLink,
        &Ostrel::mOutVolumeL,
        &Ostrel::mOutVolumeR,
        &Ostrel::mOutVolumeLink,
        &Ostrel::mInOutVolumeLink,
        &Ostrel::mClipOn,
        &Ostrel::mClipCeiling,
        &Ostrel::mMeterDisplayMode,
        &Ostrel::mMeterMode,
        &Ostrel::mMeterVURef,
        &Ostrel::mMeterEBUSLRef,
        &Ostrel::mMeterEBUMLRef,
        &Ostrel::mMeterRMSRef,
        &Ostrel::mMeterPeakRef,
        &Ostrel::mMonitorMode0,
        &Ostrel::mMonitorMode1};
    static_assert(std::size(kGlobalFields) == kMonitor_mode1 + 1);

    if (InBlock(index, kOS_mode, kGlobalFields, *this, m)) {
        return m;
    }
    if (index >= kRoutingPos0 && index <= kRoutingPos12) {
        m.i = &RoutingSlots[index - kRoutingPos0];
        return m;
    }
    switch (index) {
    case kEQ_DisplayMode:
        return At(*this, Field<Ostrel>(&Ostrel::mEQDisplayMode));
    case kModule_DisplayMode:
        return At(*this, Field<Ostrel>(&Ostrel::mModuleDisplayMode));
    case kComp0_ModLink:
        return At(mModules[kStripComp1], Field<SM>(&SM::ModLink));
    case kGate0_ModLink:
        return At(mModules[kStripGate1], Field<SM>(&SM::ModLink));
    case kDees0_ModLink:
        return At(mModules[kStripDeesser1], Field<SM>(&SM::ModLink));
    case kLimit0_ModLink:
        return At(mModules[kStripLimit1], Field<SM>(&SM::ModLink));
    case kAnalog_offon:
        return At(mModules[kStripNoise], Field<SM>(&SM::offon));
    case kTheme:
        return At(*this, Field<Ostrel>(&Ostrel::mTheme));
    case kEQ_Tolerances:
        return At(*this, Field<Ostrel>(&Ostrel::mEQTolerances));
    default:
        break;
    }

    const int eqFirst[2] = {kAllEQ0_offon, kAllEQ1_offon};
    for (int e = 0; e < 2; ++e) {
        const int first = eqFirst[e];
        if (InBlock(index, first, kSwitchFields, mModules[kStripEQ1 + e], m) ||
            InBlock(index, first + (kFilter0HP_offon - kAllEQ0_offon), kSlopeFilterFields, mEq[e], m) ||
            InBlock(index, first + kBandOffsets[0], kTypedBandFields, mEq[e].bands[0], m) ||
            InBlock(index, first + kBandOffsets[1], kBellBandFields, mEq[e].bands[1], m) ||
            InBlock(index, first + kBandOffsets[2], kBellBandFields, mEq[e].bands[2], m) ||
            InBlock(index, first + kBandOffsets[3], kBellBandFields, mEq[e].bands[3], m) ||
            InBlock(index, first + kBandOffsets[4], kTypedBandFields, mEq[e].bands[4], m)) {
            return m;
        }
    }

    // Per instance: the first parameter of the switches, of the side chain and of the settings.
    const int compOn[2] = {kComp0_offon, kComp1_offon}, compSC[2] = {kComp0_SCMode, kComp1_SCMode},
              compSet[2] = {kComp0_type, kComp1_type};
    const int gateOn[2] = {kGate0_offon, kGate1_offon}, gateSC[2] = {kGate0_SCMode, kGate1_SCMode},
              gateSet[2] = {kGate0_thres, kGate1_thres};
    const int deesOn[2] = {kDees0_offon, kDees1_offon}, deesSC[2] = {kDees0_SCMode, kDees1_SCMode},
              deesSet[2] = {kDees0_Type, kDees1_Type};
    const int limitOn[2] = {kLimit0_offon, kLimit1_offon}, limitSet[2] = {kLimit0_Gain, kLimit1_Gain};
    for (int n = 0; n < 2; ++n) {
        StripModule& comp = mModules[kStripComp1 + n];
        StripModule& gate = mModules[kStripGate1 + n];
        StripModule& dees = mModules[kStripDeesser1 + n];
        if (InBlock(index, compOn[n], kSwitchFields, comp, m) ||
            InBlock(index, compSC[n], kSideChainFields, comp, m) ||
            InBlock(index, compSet[n], kCompFields, mComp[n], m) ||
            InBlock(index, gateOn[n], kSwitchFields, gate, m) ||
            InBlock(index, gateSC[n], kSideChainFields, gate, m) ||
            InBlock(index, gateSet[n], kGateFields, mGate[n], m) ||
            InBlock(index, deesOn[n], kSwitchFields, dees, m) ||
            InBlock(index, deesSC[n], kSideChainFields, dees, m) ||
            InBlock(index, deesSet[n], kDeesFields, mDees[n], m) ||
            InBlock(index, limitOn[n], kSwitchFields, mModules[kStripLimit1 + n], m) ||
            InBlock(index, limitSet[n], kLimitFields, mLimit[n], m)) {
            return m;
        }
    }
    if (InBlock(index, kSat_offon, kSwitchFields, mModules[kStripSat], m)) {
        return m;
    }
    InBlock(index, kSat_mode, kSatFields, mSat, m);
    return m;
}

void Ostrel::SetUpLinkedPairs()
{
    auto setUp = [this](LinkedParamPair* links, const LinkRow* rows, int count) {
        for (int k = 0; k < count; ++k) {
            const Mirror a = ParamMirror(rows[k].a);
            const Mirror b = ParamMirror(rows[k].b);
            // Switches and enumerations are copied; continuous settings follow by difference.
            if (a.i != nullptr) {
                links[k].SetUp(this, true, rows[k].a, a.i, rows[k].b, b.i);
            } else {
                links[k].SetUp(this, false, rows[k].a, a.d, rows[k].b, b.d);
            }
        }
    };
    setUp(mCompLinks, kCompLinkRows, kNumCompLinks);
    setUp(mGateLinks, kGateLinkRows, kNumGateLinks);
    setUp(mDeesLinks, kDeesLinkRows, kNumDeesLinks);
    setUp(mLimitLinks, kLimitLinkRows, kNumLimitLinks);
}
