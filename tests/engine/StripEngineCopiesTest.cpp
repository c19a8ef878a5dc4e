// The strip engine's own binding of its parameter copies: which parameters it holds, where, of what kind,
// and their defaults loaded from the parameter rows.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "engine/StripEngine.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

namespace {

// The parameters whose copies only the plug-in reads, and the oversampling mode, which has none.
bool OnlyThePlugInHolds(int index)
{
    // The range check relies on the thirteen routing positions having consecutive indices from
    // kRoutingPos0 to kRoutingPos12.
    return index == kOS_mode || index == kGUI_scale || index == kTooltips_offon || index == kInVol_Link ||
           index == kOutVol_Link || index == kInOutVol_Link ||
           (index >= kRoutingPos0 && index <= kRoutingPos12) || index == kEQ_DisplayMode ||
           index == kModule_DisplayMode || index == kTheme;
}

// Integer and double copies come back as one pointer type, so the test can keep both in a single
// set of addresses.
const void* AddressOf(const EngineCopy& copy)
{
    return copy.i != nullptr ? static_cast<const void*>(copy.i) : copy.d;
}

} // namespace

TEST(StripEngineCopies, EveryParameterTheEngineReadsHasItsOwnCopyInsideTheEngine)
{
    auto engine = std::make_unique<StripEngine>();
    const auto* first = reinterpret_cast<const char*>(engine.get());
    // One past the engine's last byte, so a copy kept in separate heap storage fails the range
    // check below.
    const auto* last = first + sizeof(StripEngine);
    std::set<const void*> seen;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        const EngineCopy copy = engine->CopyOf(row.index);
        if (OnlyThePlugInHolds(row.index)) {
            EXPECT_FALSE(copy) << row.name;
            continue;
        }
        ASSERT_TRUE(copy) << row.name;
        // Every kind other than Double must be bound through the integer pointer.
        EXPECT_EQ(copy.i != nullptr, row.kind != ParameterTable::Kind::Double) << row.name;
        const auto* address = static_cast<const char*>(AddressOf(copy));
        EXPECT_TRUE(address >= first && address < last) << row.name;
        // insert reports false for an address already in the set, which means two parameters would
        // overwrite each other's value.
        EXPECT_TRUE(seen.insert(address).second) << row.name << " shares its copy";
    }
    // The nearest indices outside the valid range, 0 to kNumParams - 1, must give an empty copy.
    EXPECT_FALSE(engine->CopyOf(-1));
    EXPECT_FALSE(engine->CopyOf(kNumParams));
}

TEST(StripEngineCopies, LoadCopyDefaultsBringsEveryCopyBackToItsParametersDefault)
{
    auto engine = std::make_unique<StripEngine>();
    for (int index = 0; index < kNumParams; ++index) {
        // This also runs for parameters without a copy, so Store must accept an empty one. A copy
        // that LoadCopyDefaults skips still holds -7 and fails below unless that is its default.
        engine->CopyOf(index).Store(-7.0);
    }
    engine->LoadCopyDefaults();
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        if (const EngineCopy copy = engine->CopyOf(row.index)) {
            EXPECT_EQ(copy.Get(), row.defaultValue) << row.name;
        }
    }
}
