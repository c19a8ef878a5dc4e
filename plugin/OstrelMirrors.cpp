// Where each parameter's engine copy lives (the engine's own binding, then the plug-in's copies from the
// parameter rows), and the linked pairs built on those copies.
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

// The rows that link a setting of a pair's first instance to the second's.
constexpr int CountLinks()
{
    constexpr int None = -1;
    return 0
#define ROW(index, name, range, def, unit, texts, shape, preset, module, part, rule, nudge, link, copy)      \
    +(link != None)
#include "model/ParameterRows.h"
#undef ROW
        ;
}
static_assert(CountLinks() == Ostrel::kNumLinks);

} // namespace

EngineCopy Ostrel::ParamMirror(int index)
{
    return index >= 0 && index < kNumParams ? mMirrors[index] : EngineCopy{};
}

EngineCopy Ostrel::PlugInCopyOf(int index)
{
    switch (index) {
#define S(field) EngineCopy()
#define M(field) EngineCopy()
#define P(field) EngineCopy::Of(mPlugSettings.field)
#define ScaleIndex() EngineCopy::Of(mGUIScaleIndex)
#define NoCopy() EngineCopy()
#include "model/ParameterCopyCases.h"
    default:
        return {};
    }
}

void Ostrel::BindEngineCopies()
{
    for (int index = 0; index < kNumParams; ++index) {
        const EngineCopy engineCopy = mEngine.CopyOf(index);
        mMirrors[index] = engineCopy ? engineCopy : PlugInCopyOf(index);
    }
}

void Ostrel::SetUpLinkedPairs()
{
    int count = 0;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        if (row.link < 0) {
            continue;
        }
        const EngineCopy a = ParamMirror(row.index);
        const EngineCopy b = ParamMirror(row.link);
        // Switches and enumerations are copied; continuous settings follow by difference.
        if (a.i != nullptr) {
            mLinks[count++].SetUp(this, true, row.index, a.i, row.link, b.i);
        } else {
            mLinks[count++].SetUp(this, false, row.index, a.d, row.link, b.d);
        }
    }
}
