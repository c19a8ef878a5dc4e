// Preset slot naming and the typed values handed to the preset builders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/IPresetSlot.h"
#include "core/PresetParamValue.h"

// Checks a fresh slot, the cut of long names and how a value is read per parameter kind. Each test
// builds its own objects, so no state or order links them.
TEST(IPresetSlot, NewSlotIsEmptyAndNumbered)
{
    IPresetSlot slot(2);
    EXPECT_STREQ(slot.mName, "empty 2");
    EXPECT_FALSE(slot.mInitialized);
    EXPECT_FALSE(slot.mAppendedAtRunTime);
    EXPECT_EQ(slot.mChunk.Size(), 0);
}

TEST(IPresetSlot, NamesAreCutTo255Characters)
{
    IPresetSlot slot(0);
    const std::string longName(300, 'x');
    slot.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(slot.mName), 255u);
    // The source lies inside the slot's own name buffer: from offset 250 of 255 characters five
    // are left, so the copy has to cope with overlapping memory.
    slot.SetName(slot.mName + 250);
    EXPECT_STREQ(slot.mName, "xxxxx");
    slot.SetName(nullptr);
    EXPECT_STREQ(slot.mName, "");
}

TEST(PresetParamValue, SteppedKindsReadWholeNumbers)
{
    const PresetParamValue given(3, 2.7), integer(3, 2), flag(3, true);
    EXPECT_TRUE(integer.mIsInteger);
    EXPECT_TRUE(flag.mIsInteger);
    EXPECT_EQ(flag.mValue, 1.0);
    for (int kind : {1, 2, 3})
        EXPECT_EQ(given.ValueForKind(kind), 2.0);
    EXPECT_EQ(given.ValueForKind(4), 2.7);
    EXPECT_EQ(given.ValueForKind(0), 2.7);
    // Kind 2 cuts toward zero: -2.7 gives -2.0, where rounding down would give -3.0.
    EXPECT_EQ(PresetParamValue(1, -2.7).ValueForKind(2), -2.0);
}
