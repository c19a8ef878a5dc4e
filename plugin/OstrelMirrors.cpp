// Where each parameter's engine copy lives, read from the parameter rows, and the linked pairs built on
// those copies.
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

// The copy column of a parameter whose engine state is derived, not copied (the oversampling factor).
struct NoCopy {};

// What the rows' copy column names: the strip's settings (s), the module records (m), the copies only the
// plug-in reads (p), the GUI scale index, or none.
struct CopyRoots {
    Ostrel::Settings& s;
    ModuleRecords& m;
    Ostrel::PlugSettings& p;
    int& scaleIndex;
    NoCopy none;
};

Ostrel::Mirror MirrorOf(int& copy)
{
    return {&copy, nullptr};
}
Ostrel::Mirror MirrorOf(double& copy)
{
    return {nullptr, &copy};
}
Ostrel::Mirror MirrorOf(NoCopy&)
{
    return {};
}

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

Ostrel::Mirror Ostrel::ParamMirror(int index)
{
    return index >= 0 && index < kNumParams ? mMirrors[index] : Mirror{};
}

void Ostrel::BindEngineCopies()
{
    CopyRoots r{mSettings, mModules, mPlugSettings, mGUIScaleIndex, {}};
    // The bands as the copy column names them.
    constexpr int HF = EqualiserFilters::kHF, HMF = EqualiserFilters::kHMF, MF = EqualiserFilters::kMF;
    constexpr int LMF = EqualiserFilters::kLMF, LF = EqualiserFilters::kLF;
#define ROW(index, name, range, def, unit, texts, shape, preset, module, part, rule, nudge, link, copy)      \
    mMirrors[index] = MirrorOf(r.copy);
#include "model/ParameterRows.h"
#undef ROW
}

void Ostrel::SetUpLinkedPairs()
{
    int count = 0;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        if (row.link < 0) {
            continue;
        }
        const Mirror a = ParamMirror(row.index);
        const Mirror b = ParamMirror(row.link);
        // Switches and enumerations are copied; continuous settings follow by difference.
        if (a.i != nullptr) {
            mLinks[count++].SetUp(this, true, row.index, a.i, row.link, b.i);
        } else {
            mLinks[count++].SetUp(this, false, row.index, a.d, row.link, b.d);
        }
    }
}
