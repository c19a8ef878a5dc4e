// The plug-in group: its fixed description and the effect types made from channel strings.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/rtas/PluginGroup.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "tests/host/rtas/TestStripPlugin.h"

// The host's instances in this test program are test plug-ins.
PluginRTAS* CreatePluginInstance()
{
    return new TestStripPlugin;
}

namespace {
// Registers nothing of its own, so a test sees just the types that come from its channel string.
class TypesOnlyGroup : public PluginGroup {
public:
    void RegisterEffectTypes() override {}
};

// A type's code and its two stems, where -1 means no stem.
struct ExpectedType {
    const char* code;
    int inputStem;
    int outputStem;
};
} // namespace

TEST(PluginGroup, DescribesMakerProductAndCategory)
{
    std::unique_ptr<CEffectGroup> group(CreatePlugInGroup());
    group->InitPlugInGroup();
    EXPECT_EQ(group->MakerName(), "Velmorande");
    EXPECT_EQ(FourCCText(group->MakerCode()), "VMRD");
    EXPECT_EQ(group->ProductName(), "Ostrel");
    EXPECT_EQ(group->ProductVersion(), 1);
    EXPECT_EQ(group->Features(), std::vector<int>{14});

    // The same two types that "2-1 3-2" gives in the next test.
    const ExpectedType expected[] = {{"EFN1", 0, 0}, {"EFN2", 1, 1}};
    // An assertion, not an expectation: a wrong count must stop the test before the loop indexes
    // by it.
    ASSERT_EQ(group->EffectTypeCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const CEffectTypeRTAS* type = group->EffectType(k);
        EXPECT_EQ(FourCCText(type->TypeCode()), expected[k].code);
        EXPECT_EQ(FourCCText(type->PluginCode()), "VMQ7");
        EXPECT_EQ(type->CategoryCode(), 1);
        EXPECT_EQ(type->Name(), "Ostrel");
        EXPECT_EQ(type->Attribute(), 6);
        EXPECT_EQ(type->InputStem(), expected[k].inputStem);
        EXPECT_EQ(type->OutputStem(), expected[k].outputStem);
        EXPECT_EQ(type->StemFlags(), 0);
        EXPECT_EQ(type->Features(), (std::vector<int>{8, 48, 55, 5}));
        // Compares the function's address without calling it; the last test runs it.
        EXPECT_EQ(type->GetCreator(), &CreateProcessInstance);
    }
}

// Each entry reads inputs-outputs, and one input is taken off when there is more than one. So
// "3-2" has two inputs left, stem 1, and two outputs, also stem 1. In "9-9" eight inputs remain
// and give stem 12, while the nine outputs give none. A skipped entry uses up no code: "3-3" after
// "5 x-1" is still EFN1.
TEST(PluginGroup, EffectTypesFromChannelStrings)
{
    const struct {
        const char* channels;
        std::vector<ExpectedType> types;
    } cases[] = {
        {"2-1 3-2", {{"EFN1", 0, 0}, {"EFN2", 1, 1}}},
        {"1-1", {{"EFN1", 0, 0}}},                         // one input stays one
        {"0-2", {{"EFN1", -1, 1}}},                        // no inputs: no stem
        {"5 x-1 3-3", {{"EFN1", 1, 2}}},                   // single number and letter skipped
        {"9-9", {{"EFN1", 12, -1}}},                       // nine channels or more: no stem
        {"1-1 2-2 3-3", {{"EFN1", 0, 0}, {"EFN2", 0, 1}}}, // no code beyond the list
        {"", {}},
    };
    for (const auto& c : cases) {
        // A fresh group for each string, so the codes start again at EFN1.
        TypesOnlyGroup group;
        group.RegisterEffectTypesFor(c.channels, 1);
        ASSERT_EQ(group.EffectTypeCount(), int(c.types.size())) << c.channels;
        for (int k = 0; k < group.EffectTypeCount(); ++k) {
            EXPECT_EQ(FourCCText(group.EffectType(k)->TypeCode()), c.types[k].code) << c.channels;
            EXPECT_EQ(group.EffectType(k)->InputStem(), c.types[k].inputStem) << c.channels;
            EXPECT_EQ(group.EffectType(k)->OutputStem(), c.types[k].outputStem) << c.channels;
        }
    }
}

TEST(PluginGroup, CategoryCodesByName)
{
    // Case matters: "EQ" gives 1, but "eq" gives 8192, as "Mastering" does.
    const std::pair<const char*, int> table[] = {
        {"None", 0},         {"EQ", 1},    {"Dynamics", 2},    {"NoiseReduction", 128},
        {"SoundField", 512}, {"eq", 8192}, {"Mastering", 8192}};
    for (auto [name, code] : table) {
        EXPECT_EQ(PluginGroup::CategoryCode(name), code) << name;
    }
}

TEST(PluginGroup, CreatorMakesAProcessOwningAnAttachedPlugIn)
{
    // Counted relative to the plug-ins already living, so leftovers from other tests do not
    // matter.
    const int before = TestStripPlugin::sLiving;
    std::unique_ptr<CEffectProcess> made(CreateProcessInstance());
    auto* process = dynamic_cast<PluginProcessRTAS*>(made.get());
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(FourCCText(process->PlugInId()), "VMQ7");
    // The cast picks the process's ProcessInterface base, the pointer type the plug-in holds.
    EXPECT_EQ(process->GetPlugIn()->HostProcess(), static_cast<ProcessInterface*>(process));
    EXPECT_EQ(TestStripPlugin::sLiving, before + 1);
    // Deletes through the CEffectProcess base; the count falls back only if the process deletes
    // its plug-in too. The process pointer dangles from here on.
    made.reset();
    EXPECT_EQ(TestStripPlugin::sLiving, before);
}
