// Factory presets of the plug-in object: the slots it makes, their documents and their recall.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/IParam.h"
#include "core/IPresetSlot.h"
#include "model/ParamIndex.h"
#include "plugin/FactoryPresetTable.h"
#include "plugin/Ostrel.h"

namespace {

// Values stay as text, so the tests compare the exact digits written and not a parsed number.
struct SlotDocument {
    std::string presetName;
    // "val" attribute of every Param element, by its "name".
    std::map<std::string, std::string> values;
};

// Walks an element, its following siblings and, by recursion, their children, so the nesting depth
// of Param does not matter. A null element ends the walk. If a name occurs twice the later value
// replaces the earlier one.
void Collect(const TiXmlElement* element, SlotDocument& out)
{
    for (; element != nullptr; element = element->NextSiblingElement()) {
        const std::string tag = element->ValueStr();
        // Attribute() returns null when the attribute is absent, and a std::string must not be
        // assigned from null.
        if (tag == "Preset" && element->Attribute("name") != nullptr) {
            out.presetName = element->Attribute("name");
        }
        if (tag == "Param" && element->Attribute("name") != nullptr && element->Attribute("val") != nullptr) {
            out.values[element->Attribute("name")] = element->Attribute("val");
        }
        Collect(element->FirstChildElement(), out);
    }
}

// Reads the slot's record with the XML library itself: a 32-bit length, then the document.
SlotDocument ReadSlot(const IPresetSlot& slot)
{
    SlotDocument doc;
    int32_t length = 0;
    // The length must fit behind its own four bytes. On failure the test is marked failed but goes
    // on with an empty document, so a later at() on its values throws.
    if (!slot.mChunk.ReadInt32(0, &length) || length + 4 > slot.mChunk.Size()) {
        ADD_FAILURE() << "no record in slot " << slot.mName;
        return doc;
    }
    // Copies exactly the stated number of bytes after the length, which also gives Parse the
    // terminating zero it needs.
    const std::string xml(reinterpret_cast<const char*>(slot.mChunk.GetBytes()) + 4, size_t(length));
    TiXmlDocument parsed;
    parsed.Parse(xml.c_str());
    EXPECT_FALSE(parsed.Error()) << parsed.ErrorDesc();
    // A document without a root passes null here, which Collect accepts.
    Collect(parsed.RootElement(), doc);
    return doc;
}

struct OstrelPresetsFixture : ::testing::Test {
    std::unique_ptr<Ostrel> plug = std::make_unique<Ostrel>();
};

} // namespace

TEST_F(OstrelPresetsFixture, TheWorkingSlotAndSeventeenFactoryPresets)
{
    // One working slot plus 17 factory presets. The check is fatal because the slots are read by
    // number below.
    ASSERT_EQ(plug->NPresets(), 18);
    EXPECT_EQ(plug->FactoryPresetCount(), 17);
    EXPECT_STREQ(plug->GetPresetSlot(0)->mName, "Init");
    EXPECT_STREQ(plug->DefaultPreset()->mName, "Factory Default");
    for (int slot = 0; slot < plug->NPresets(); ++slot) {
        const IPresetSlot& preset = *plug->GetPresetSlot(slot);
        EXPECT_TRUE(preset.mInitialized) << slot;
        // Only slot 0 must be unmarked; slots 1 to 17 count as appended.
        EXPECT_EQ(preset.mAppendedAtRunTime, slot > 0) << slot;
        // The name is stored twice, in the slot and in its document, and both must match the
        // table.
        if (slot > 0) {
            EXPECT_STREQ(preset.mName, FactoryPresetTable::Names()[slot - 1]);
            EXPECT_EQ(ReadSlot(preset).presetName, FactoryPresetTable::Names()[slot - 1]);
        }
        // The map holds each name once, so reaching kNumParams also proves that no two parameters
        // share a name.
        EXPECT_EQ(ReadSlot(preset).values.size(), size_t(kNumParams)) << slot;
    }
}

TEST_F(OstrelPresetsFixture, DocumentsHoldThePresetValuesAndTheCurrentValuesElsewhere)
{
    struct Case {
        int slot;
        const char* param;
        const char* val;
    };
    // The expected texts have six decimals, so -15.1 appears as "-15.100000".
    const Case cases[] = {
        {1, "Comp0 Threshold", "-15.100000"},
        {1, "Filter0 HF F", "5572.600000"},
        {1, "Filter0 HF G", "16.600000"},
        {1, "Gate0 Off/On", "0.000000"},
        {1, "Comp0 MakeUpGain", "4.000000"},
        {1, "Comp0 Release", "0.230000"},
        {1, "Filter0 LF F", "50.500000"},
        {17, "OS Off/2x/4x", "1.000000"},
        {17, "Filter0 HF F", "5000.000000"},
        {17, "Filter0 HF G", "6.300000"},
        {17, "Filter0 HF Type", "0.000000"},
        {17, "Comp0 Threshold", "-9.000000"},
        {17, "Comp0 Off/On", "0.000000"},
        {17, "Gate0 Threshold", "-60.000000"},
        // Parameters the presets do not name carry the values of the moment of creation.
        {1, "Comp0 Type", "0.000000"},
        {1, "Dees1 Frequency", "10000.000000"},
        {17, "Saturation Off/On", "0.000000"},
        {17, "GUI Scale", "2.000000"},
    };
    for (const Case& c : cases) {
        const SlotDocument doc = ReadSlot(*plug->GetPresetSlot(c.slot));
        // at() throws for a name that is absent, where operator[] would quietly add an empty
        // entry.
        EXPECT_EQ(doc.values.at(c.param), c.val) << c.slot << " " << c.param;
    }
    // Every named value reaches the document unchanged, in both the first and the last preset.
    for (int slot : {1, 17}) {
        const SlotDocument doc = ReadSlot(*plug->GetPresetSlot(slot));
        for (const FactoryPresetTable::Row& row : FactoryPresetTable::Rows()) {
            char expected[64];
            // Formats the table value the same way as the documents, so texts are compared. Slot
            // numbers start at 1 and columns at 0: slot 17 reads values[16].
            std::snprintf(expected, sizeof expected, "%f", row.values[slot - 1]);
            EXPECT_EQ(doc.values.at(plug->GetParam(row.index)->ParamName()), expected)
                << slot << " " << row.index;
        }
    }
}

TEST_F(OstrelPresetsFixture, RecallAppliesPresetParametersOnly)
{
    // These four are moved away from their starting values first, so that the recall shows which
    // ones it overwrites and which it leaves.
    plug->GetParam(kBypass_offon)->SetValue(1.0);
    plug->GetParam(kPhase0_offon)->SetValue(1.0);
    plug->GetParam(kComp1_type)->SetValue(2.0);
    plug->GetParam(kSat_offon)->SetValue(1.0);

    ASSERT_TRUE(plug->RecallPreset(17, true));

    // "Analog fresh up" names the global settings 0, 2 and 5, but they are not preset parameters.
    EXPECT_EQ(plug->GetParam(kOS_mode)->Value(), 0.0);
    EXPECT_EQ(plug->GetParam(kBypass_offon)->Value(), 1.0);
    EXPECT_EQ(plug->GetParam(kPhase0_offon)->Value(), 1.0);
    EXPECT_EQ(plug->GetParam(kFilter0HF_freq)->Value(), 5000.0);
    // The document's "6.300000" reads back as the same double as the literal 6.3, so exact
    // comparison works.
    EXPECT_EQ(plug->GetParam(kFilter0HF_gain)->Value(), 6.3);
    // Unnamed preset parameters go back to the values captured at creation.
    EXPECT_EQ(plug->GetParam(kComp1_type)->Value(), 0.0);
    EXPECT_EQ(plug->GetParam(kSat_offon)->Value(), 0.0);

    // A second recall on top of the first must replace its values: the high filter goes from 5000
    // to 5572.6 and its gain from 6.3 to 16.6.
    ASSERT_TRUE(plug->RecallPreset(1, true));
    EXPECT_EQ(plug->GetParam(kComp0_thres)->Value(), -15.1);
    EXPECT_EQ(plug->GetParam(kFilter0HF_freq)->Value(), 5572.6);
    EXPECT_EQ(plug->GetParam(kFilter0HF_gain)->Value(), 16.6);
    EXPECT_EQ(plug->GetParam(kGate0_offon)->Value(), 0.0);
}

TEST_F(OstrelPresetsFixture, FactoryDefaultHoldsEveryDefaultOutsideTheList)
{
    // A slot of the test's own, outside the plug-in's list.
    IPresetSlot slot;
    // Puts three parameters at their minimum first. Factory presets take current values for what
    // they do not name; this preset must hold the defaults instead, such as 10000 for the Dees1
    // frequency.
    for (int index : {kComp0_thres, kGUI_scale, kDees1_Freq}) {
        plug->GetParam(index)->SetValue(plug->GetParam(index)->Min());
    }
    plug->FillFactoryDefaultPreset(&slot);
    EXPECT_STREQ(slot.mName, "Factory Default");
    const SlotDocument doc = ReadSlot(slot);
    EXPECT_EQ(doc.values.at("Comp0 Threshold"), "0.000000");
    EXPECT_EQ(doc.values.at("GUI Scale"), "2.000000");
    EXPECT_EQ(doc.values.at("Dees1 Frequency"), "10000.000000");
    // Filling a slot must not append it, so the count is still 18.
    EXPECT_EQ(plug->NPresets(), 18);
}
