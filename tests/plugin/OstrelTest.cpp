// The plug-in object's parameters as constructed: engine copies, preset flags, linked pairs, needle.
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/IParam.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

namespace {

// Each test gets a plug-in that has only been constructed, with no host, editor or audio block
// involved, so the values read are those the constructor left behind.
struct OstrelFixture : ::testing::Test {
    std::unique_ptr<Ostrel> plug = std::make_unique<Ostrel>();
};

} // namespace

TEST_F(OstrelFixture, EveryParameterButTheOversamplingModeHasItsOwnEngineCopyAtItsDefault)
{
    // Addresses of the copies met so far. Two parameters bound to the same engine field would each
    // pass the default check whenever their defaults agree; only a repeated address gives them
    // away.
    std::set<const void*> seen;
    for (int index = 0; index < kNumParams; ++index) {
        const IParam& param = *plug->GetParam(index);
        const EngineCopy mirror = plug->ParamMirror(index);
        if (index == kOS_mode) {
            EXPECT_FALSE(mirror);
            continue;
        }
        // Stops the test here, because the checks below read through the copy's pointers and an
        // empty copy has none to read.
        ASSERT_TRUE(mirror) << param.ParamName();
        // Switches, enumerations and integers are ints; continuous parameters doubles.
        EXPECT_EQ(mirror.i != nullptr, param.Type() != IParam::kTypeDouble) << param.ParamName();
        EXPECT_EQ(mirror.Get(), param.Default()) << param.ParamName();
        EXPECT_EQ(param.Value(), param.Default()) << param.ParamName();
        // The cast gives both branches of the conditional a common type, since int* and double* do
        // not convert to each other.
        const void* address = mirror.i != nullptr ? static_cast<const void*>(mirror.i) : mirror.d;
        EXPECT_TRUE(seen.insert(address).second) << param.ParamName();
    }
    // One below the first index and one past the last must both answer an empty copy rather than
    // reach outside the table.
    EXPECT_FALSE(plug->ParamMirror(-1));
    EXPECT_FALSE(plug->ParamMirror(kNumParams));
}

TEST_F(OstrelFixture, EngineCopiesSitInTheirModuleRecords)
{
    EXPECT_EQ(plug->ParamMirror(kAllEQ0_offon).i,
              &OstrelProbe::Engine(*plug).GetModules().Strip(kModEQ1).offon);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().Strip(kModEQ1).offon, 1);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().Strip(kModEQ2).offon, 0);
    // Parameter names count instances from 0 and module ids from 1, so kComp1 belongs to
    // kModComp2.
    EXPECT_EQ(plug->ParamMirror(kComp1_SCHCf).d,
              &OstrelProbe::Engine(*plug).GetModules().Strip(kModComp2).SCHCf);
    EXPECT_EQ(plug->ParamMirror(kDees0_SCLCHCLink).i,
              &OstrelProbe::Engine(*plug).GetModules().Strip(kModDeesser1).SCLCHCLink);
    EXPECT_EQ(plug->ParamMirror(kGate0_ModLink).i,
              &OstrelProbe::Engine(*plug).GetModules().Strip(kModGate1).ModLink);
    EXPECT_EQ(plug->ParamMirror(kAnalog_offon).i,
              &OstrelProbe::Engine(*plug).GetModules().Strip(kModNoise).offon);
    EXPECT_EQ(plug->ParamMirror(kSat_Solo).i, &OstrelProbe::Engine(*plug).GetModules().Strip(kModSat).Solo);
    // Bands are stored by position: index 4 is LF here and index 1 is HMF below. Reordering them
    // would bind these parameters to another band's settings.
    EXPECT_EQ(plug->ParamMirror(kFilter1LF_type).i,
              &OstrelProbe::Engine(*plug).GetModules().eq[1].settings.bands[4].type);
    EXPECT_EQ(plug->ParamMirror(kFilter0HMF_q).d,
              &OstrelProbe::Engine(*plug).GetModules().eq[0].settings.bands[1].q);
    EXPECT_EQ(plug->ParamMirror(kLimit1_Ceiling).d,
              &OstrelProbe::Engine(*plug).GetModules().limit[1].settings.Ceiling);
    // The two de-essers start at different frequencies, so swapped instances would show up here.
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().dees[0].settings.Freq, 8000.0);
    EXPECT_EQ(OstrelProbe::Engine(*plug).GetModules().dees[1].settings.Freq, 10000.0);
    // The routing starts as the identity, and the stored slots and the engine's own order have to
    // agree on it.
    for (int slot = 0; slot < Ostrel::kNumRoutingSlots; ++slot) {
        EXPECT_EQ(OstrelProbe::PlugSettings(*plug).routingSlots[slot], slot);
        EXPECT_EQ(OstrelProbe::Engine(*plug).ModuleAt(slot), slot);
    }
}

TEST_F(OstrelFixture, PresetParametersAreThoseWithAnIdentifier)
{
    int marked = 0;
    for (int index = 0; index < kNumParams; ++index) {
        // The first part of this rule rests on the order of the parameter enumeration: whatever is
        // placed at or before kMonitor_mode1 counts as global, while the three others are named
        // singly.
        const bool global = index <= kMonitor_mode1 || index == kEQ_DisplayMode ||
                            index == kModule_DisplayMode || index == kTheme;
        EXPECT_EQ(plug->GetParam(index)->IsPresetParam(), !global) << index;
        marked += plug->GetParam(index)->IsPresetParam();
    }
    // A fixed total, so adding or removing a preset parameter means changing this number too.
    EXPECT_EQ(marked, 237);
    EXPECT_TRUE(plug->GetParam(kComp1_type)->IsPresetParam());
}

TEST_F(OstrelFixture, FiftyFourLinkedPairsTieTheEngineCopiesOfBothInstances)
{
    std::set<int> linked;
    int copies = 0;
    for (const LinkedParamPair& link : OstrelProbe::Links(*plug)) {
        ASSERT_NE(link.mPlug, nullptr);
        // Integer pairs carry the value across as it is, and double pairs do not. With 54 pairs
        // and 25 copying, 29 are double.
        EXPECT_EQ(link.mCopyValue, !link.mIsDouble);
        copies += link.mCopyValue;
        const EngineCopy a = plug->ParamMirror(link.mParamA);
        const EngineCopy b = plug->ParamMirror(link.mParamB);
        if (link.mIsDouble) {
            // The link has to hold the very addresses of the engine copies, so pointers are
            // compared here; the remembered previous value below is compared by value.
            EXPECT_EQ(link.mDoubleA, a.d);
            EXPECT_EQ(link.mDoubleB, b.d);
            EXPECT_EQ(link.mPrevDoubleB, *b.d);
        } else {
            EXPECT_EQ(link.mIntA, a.i);
            EXPECT_EQ(link.mIntB, b.i);
            EXPECT_EQ(link.mPrevIntA, *a.i);
        }
        // Both sides are the same setting of the two instances.
        std::string second = ParameterTable::Find(link.mParamA)->id;
        // Replaces the first '0' of the identifier, taken to be the instance digit, with '1'.
        // Every first-side identifier must therefore contain a '0', and none may have an earlier
        // one that means something else.
        second[second.find('0')] = '1';
        EXPECT_EQ(second, ParameterTable::Find(link.mParamB)->id);
        // Only first sides are collected, so a setting linked twice fails here and the set's size
        // equals the number of pairs.
        EXPECT_TRUE(linked.insert(link.mParamA).second);
    }
    EXPECT_EQ(linked.size(), 54u);
    // Compressors 8, gates 7, de-essers 9, limiters 1.
    EXPECT_EQ(copies, 25);
    // Never linked: module switches, side-chain monitors and the link switches themselves.
    for (int index : {kComp0_offon, kComp0_ProcMode, kComp0_Solo, kComp0_SCMonitor, kComp0_ModLink,
                      kGate0_SCMonitor, kDees0_Solo, kLimit0_ProcMode}) {
        // Looking up first-instance indices is enough, as the set holds no second sides.
        EXPECT_EQ(linked.count(index), 0u) << index;
    }
}

TEST_F(OstrelFixture, MeterNeedleShapeHoldsItsFifteenPoints)
{
    EXPECT_EQ(OstrelProbe::MeterNeedleShape(*plug).Count(), 15);
    // The tolerance leaves room for rounding only, so a shifted point that affects this reading
    // fails the test.
    EXPECT_NEAR(OstrelProbe::MeterNeedleShape(*plug).ToNormalized(-8.5), 0.2375, 1e-12);
}
