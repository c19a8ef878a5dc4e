// The handler's rules for the equalisers' filters and bands: set-ups, switching on by use, band solos.
#include "model/ModuleId.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

namespace {

using Part = ParameterTable::Part;
using Rule = ParameterTable::Rule;

static_assert(int(Part::HF) == EqualiserFilters::kHF && int(Part::HMF) == EqualiserFilters::kHMF &&
              int(Part::MF) == EqualiserFilters::kMF && int(Part::LMF) == EqualiserFilters::kLMF &&
              int(Part::LF) == EqualiserFilters::kLF &&
              ParameterTable::kNumBands == EqualiserFilters::kNumBands);

} // namespace

void Ostrel::SetupEQPart(int eq, Part part, int changedIndex)
{
    if (part == Part::HighPass) {
        SetupEQHighPass(eq);
    } else if (part == Part::LowPass) {
        SetupEQLowPass(eq);
    } else {
        SetupEQBand(eq, int(part), changedIndex);
    }
}

void Ostrel::EqSetupChanged(const Row& row, const Gesture& g)
{
    // A preset or a linked control can move several of a band's settings before the handler runs
    // for one of them; the band is designed once from all of them.
    if (!CaptureRows(row.module, row.part, Rule::EqSetup)) {
        return;
    }
    SetupEQPart(InstanceOf(ModuleId(row.module)), row.part, row.index);
    if (g.mouseDown) {
        SwitchEqOnByUse(row.module, row.part);
    }
    RefreshRoutingIndicators();
}

void Ostrel::SwitchEqOnByUse(int module, Part part)
{
    for (const int on : {ParameterTable::ParamOf(module, Rule::ModuleOn),
                         ParameterTable::ParamOf(module, Rule::EqPartOn, part)}) {
        if (*ParamMirror(on).i == 0) {
            WriteThrough(on, 1);
        }
    }
}

void Ostrel::EqBandSoloChanged(const Row& row, const Gesture& g)
{
    const int index = row.index;
    if (!ParamMirror(index).Store(PlainValue(index))) {
        return;
    }
    if (g.mouseDown) {
        if (!g.shift) {
            for (const Row& other : ParameterTable::Rows()) {
                if (other.module == row.module && other.rule == Rule::EqSolo && other.index != index) {
                    WriteThrough(other.index, 0);
                }
            }
        }
        SwitchEqOnByUse(row.module, row.part);
    }
    RefreshRoutingIndicators();
}
