// Where each parameter's engine copy lives, and the linked pairs built on those copies.
#include <iterator>
#include <span>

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

// Binds the consecutive parameters from first on, in order, to the fields of record.
template <class S> void Bind(Ostrel::Mirror* rows, int first, S& record, std::span<const Field<S>> fields)
{
    for (const Field<S>& field : fields) {
        rows[first++] = At(record, field);
    }
}

using O = Ostrel;
using SM = StripModule;
using ST = Ostrel::Settings;
using Eq = Ostrel::EqualiserSettings;
using Band = Ostrel::EqBandSettings;

// On/off, stereo placement and solo: the first parameters of every module; the first module of a
// dynamics pair adds the pair's link.
constexpr Field<SM> kSwitchFields[] = {&SM::offon, &SM::ProcMode, &SM::Solo};
constexpr Field<SM> kLinkedSwitchFields[] = {&SM::offon, &SM::ProcMode, &SM::Solo, &SM::ModLink};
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

// Each band of the first equaliser: its first parameter and whether a shelf/bell type is among them.
struct BandBlock {
    int first;
    bool typed;
};
constexpr BandBlock kBandBlocks[Ostrel::kNumEqBands] = {{kFilter0HF_offon, true},
                                                        {kFilter0HMF_offon, false},
                                                        {kFilter0MF_offon, false},
                                                        {kFilter0LMF_offon, false},
                                                        {kFilter0LF_offon, true}};
constexpr int kEqDistance = kAllEQ1_offon - kAllEQ0_offon;

// Every field list covers its block of parameters exactly: the distance to the next block.
template <class S, size_t N> constexpr bool Covers(const Field<S> (&)[N], int first, int next)
{
    return int(N) == next - first;
}
constexpr bool BandsCovered()
{
    for (int b = 0; b < Ostrel::kNumEqBands; ++b) {
        const int next = b + 1 < Ostrel::kNumEqBands ? kBandBlocks[b + 1].first : kAllEQ1_offon;
        const size_t fields = kBandBlocks[b].typed ? std::size(kTypedBandFields) : std::size(kBellBandFields);
        if (int(fields) != next - kBandBlocks[b].first) {
            return false;
        }
    }
    return true;
}
// The global settings from "Bypass" to "Monitor Mode 1", in parameter order.
constexpr Field<ST> kGlobalFields[] = {
    &ST::bypass,        &ST::loudnessMatchMode, &ST::tooltips,      &ST::phase0Invert,  &ST::phase1Invert,
    &ST::inVolumeL,     &ST::inVolumeR,         &ST::inVolumeLink,  &ST::outVolumeL,    &ST::outVolumeR,
    &ST::outVolumeLink, &ST::inOutVolumeLink,   &ST::clipOn,        &ST::clipCeiling,   &ST::meterDisplayMode,
    &ST::meterMode,     &ST::meterVURef,        &ST::meterEBUSLRef, &ST::meterEBUMLRef, &ST::meterRMSRef,
    &ST::meterPeakRef,  &ST::monitorMode0,      &ST::monitorMode1};
static_assert(Covers(kGlobalFields, kBypass_offon, kRoutingPos0));
static_assert(Covers(kSwitchFields, kAllEQ0_offon, kFilter0HP_offon) &&
              Covers(kSwitchFields, kAllEQ1_offon, kFilter1HP_offon));
static_assert(Covers(kSlopeFilterFields, kFilter0HP_offon, kFilter0HF_offon) &&
              Covers(kSlopeFilterFields, kFilter1HP_offon, kFilter1HF_offon));
static_assert(BandsCovered() && kFilter1HF_offon - kFilter0HF_offon == kEqDistance);

// The blocks of one dynamics module: its switches, its side chain (none for a limiter) and its settings.
struct DynamicsBlocks {
    int on;
    int sideChain;
    int settings;
};
constexpr int kNoSideChain = -1;
// The switches of module n of a pair; the first carries the pair's link.
constexpr std::span<const Field<SM>> PairSwitchFields(int n)
{
    return n == 0 ? std::span<const Field<SM>>(kLinkedSwitchFields)
                  : std::span<const Field<SM>>(kSwitchFields);
}
constexpr DynamicsBlocks kCompBlocks[2] = {{kComp0_offon, kComp0_SCMode, kComp0_type},
                                           {kComp1_offon, kComp1_SCMode, kComp1_type}};
constexpr DynamicsBlocks kGateBlocks[2] = {{kGate0_offon, kGate0_SCMode, kGate0_thres},
                                           {kGate1_offon, kGate1_SCMode, kGate1_thres}};
constexpr DynamicsBlocks kDeesBlocks[2] = {{kDees0_offon, kDees0_SCMode, kDees0_Type},
                                           {kDees1_offon, kDees1_SCMode, kDees1_Type}};
constexpr DynamicsBlocks kLimitBlocks[2] = {{kLimit0_offon, kNoSideChain, kLimit0_Gain},
                                            {kLimit1_offon, kNoSideChain, kLimit1_Gain}};

// Both modules of a pair: switches, side chain and settings each cover their block; the second
// module's settings end where the next block starts.
constexpr bool PairCovered(const DynamicsBlocks (&blocks)[2], size_t settingsFields, int next)
{
    for (int n = 0; n < 2; ++n) {
        const DynamicsBlocks& b = blocks[n];
        const size_t switches = PairSwitchFields(n).size();
        const int afterSwitches = b.sideChain != kNoSideChain ? b.sideChain : b.settings;
        const int end = n == 0 ? blocks[1].on : next;
        if (int(switches) != afterSwitches - b.on || int(settingsFields) != end - b.settings ||
            (b.sideChain != kNoSideChain && int(std::size(kSideChainFields)) != b.settings - b.sideChain)) {
            return false;
        }
    }
    return true;
}
static_assert(PairCovered(kCompBlocks, std::size(kCompFields), kGate0_offon));
static_assert(PairCovered(kGateBlocks, std::size(kGateFields), kDees0_offon));
static_assert(PairCovered(kDeesBlocks, std::size(kDeesFields), kLimit0_offon));
static_assert(PairCovered(kLimitBlocks, std::size(kLimitFields), kSat_offon));
static_assert(Covers(kSwitchFields, kSat_offon, kSat_mode) && Covers(kSatFields, kSat_mode, kAnalog_offon));

// One module pair: the blocks of both, bound to their module records and settings.
template <class S, size_t N>
void BindPair(Ostrel::Mirror* rows, const DynamicsBlocks (&blocks)[2], StripModule* modules, S* settings,
              const Field<S> (&fields)[N])
{
    for (int n = 0; n < 2; ++n) {
        Bind(rows, blocks[n].on, modules[n], PairSwitchFields(n));
        if (blocks[n].sideChain != kNoSideChain) {
            Bind<SM>(rows, blocks[n].sideChain, modules[n], kSideChainFields);
        }
        Bind<S>(rows, blocks[n].settings, settings[n], fields);
    }
}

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
    return index >= 0 && index < kNumParams ? mMirrors[index] : Mirror{};
}

void Ostrel::BindEngineCopies()
{
    Mirror* rows = mMirrors;
    // The oversampling factor is derived from "OS Off/2x/4x", not a copy of it: its row stays empty.
    rows[kGUI_scale].i = &mGUIScaleIndex;
    Bind<ST>(rows, kBypass_offon, mSettings, kGlobalFields);
    for (int slot = 0; slot < kNumRoutingSlots; ++slot) {
        rows[kRoutingPos0 + slot].i = &mSettings.routingSlots[slot];
    }
    static_assert(kRoutingPos0 + kNumRoutingSlots == kEQ_DisplayMode);
    rows[kEQ_DisplayMode].i = &mSettings.eqDisplayMode;
    rows[kModule_DisplayMode].i = &mSettings.moduleDisplayMode;

    for (int e = 0; e < 2; ++e) {
        const int offset = e * kEqDistance;
        Bind<SM>(rows, kAllEQ0_offon + offset, mSettings.modules[kStripEQ1 + e], kSwitchFields);
        Bind<Eq>(rows, kFilter0HP_offon + offset, mSettings.eq[e], kSlopeFilterFields);
        for (int b = 0; b < kNumEqBands; ++b) {
            Bind<Band>(rows, kBandBlocks[b].first + offset, mSettings.eq[e].bands[b],
                       kBandBlocks[b].typed ? std::span<const Field<Band>>(kTypedBandFields)
                                            : std::span<const Field<Band>>(kBellBandFields));
        }
    }
    BindPair(rows, kCompBlocks, &mSettings.modules[kStripComp1], mSettings.comp, kCompFields);
    BindPair(rows, kGateBlocks, &mSettings.modules[kStripGate1], mSettings.gate, kGateFields);
    BindPair(rows, kDeesBlocks, &mSettings.modules[kStripDeesser1], mSettings.dees, kDeesFields);
    BindPair(rows, kLimitBlocks, &mSettings.modules[kStripLimit1], mSettings.limit, kLimitFields);
    Bind<SM>(rows, kSat_offon, mSettings.modules[kStripSat], kSwitchFields);
    Bind<O::SaturationSettings>(rows, kSat_mode, mSettings.sat, kSatFields);
    rows[kAnalog_offon].i = &mSettings.modules[kStripNoise].offon;
    rows[kTheme].i = &mSettings.theme;
    rows[kEQ_Tolerances].i = &mSettings.eqTolerances;
    static_assert(kAnalog_offon + 3 == kNumParams);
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
