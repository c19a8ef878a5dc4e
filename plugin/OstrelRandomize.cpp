// The "Randomize Parameter" command: small random moves of the continuous settings of every
// switched-on module and equaliser band, each module or band set up again once afterwards.
#include <algorithm>
#include <iterator>
#include <vector>

#include "core/IParam.h"
#include "engine/EqualiserFilters.h"
#include "model/ModuleId.h"
#include "plugin/Ostrel.h"

namespace {

using Nudge = ParameterTable::Nudge;
using Part = ParameterTable::Part;
using Rule = ParameterTable::Rule;

// An equaliser's filters first, then its bands in the order the set-up designs them.
constexpr Part kEqDrawOrder[] = {Part::HighPass, Part::LowPass, Part::HF, Part::LF,
                                 Part::HMF,      Part::MF,      Part::LMF};
constexpr bool BandsInSetupOrder()
{
    for (int b = 0; b < EqualiserFilters::kNumBands; ++b) {
        if (int(kEqDrawOrder[2 + b]) != EqualiserFilters::kSetupOrder[b]) {
            return false;
        }
    }
    return true;
}
static_assert(BandsInSetupOrder());

// What one draw round covers: a module, or an equaliser's filter or band, with the switches that must be
// on and the parameters it moves in the order they are drawn.
struct DrawUnit {
    int module;
    Part part;
    int onParam;
    int eqOnParam;
    std::vector<int> params;
};

std::vector<DrawUnit> BuildDrawUnits()
{
    std::vector<int> modules;
    for (const ParameterTable::Row& row : ParameterTable::Rows()) {
        if (row.nudge != Nudge::None &&
            std::find(modules.begin(), modules.end(), row.module) == modules.end()) {
            modules.push_back(row.module);
        }
    }
    std::vector<DrawUnit> units;
    for (const int module : modules) {
        const bool eq = module == kModEQ1 || module == kModEQ2;
        const std::vector<Part> parts =
            eq ? std::vector<Part>(std::begin(kEqDrawOrder), std::end(kEqDrawOrder))
               : std::vector<Part>{Part::None};
        for (const Part part : parts) {
            DrawUnit unit{module, part, ParameterTable::ParamOf(module, Rule::ModuleOn), -1, {}};
            if (eq) {
                unit.eqOnParam = unit.onParam;
                unit.onParam = ParameterTable::ParamOf(module, Rule::EqPartOn, part);
            }
            for (const ParameterTable::Row& row : ParameterTable::Rows()) {
                if (row.module == module && row.part == part && row.nudge != Nudge::None) {
                    unit.params.push_back(row.index);
                }
            }
            units.push_back(std::move(unit));
        }
    }
    return units;
}

} // namespace

void Ostrel::RandomizeParameter()
{
    static const std::vector<DrawUnit> units = BuildDrawUnits();
    for (const DrawUnit& unit : units) {
        // Only what is heard moves: a switched-off module or band draws nothing.
        if (ParamMirror(unit.onParam).Get() == 0.0 ||
            (unit.eqOnParam >= 0 && ParamMirror(unit.eqOnParam).Get() == 0.0)) {
            continue;
        }
        for (const int index : unit.params) {
            const IParam* param = GetParam(index);
            const bool decades = ParameterTable::Find(index)->nudge == Nudge::Decades;
            WriteThrough(index,
                         StripEngine::RandomNudge(param->Value(), param->Min(), param->Max(), decades));
        }
        if (unit.part != Part::None) {
            SetupEQPart(InstanceOf(ModuleId(unit.module)), unit.part, -1);
        } else {
            SetupModuleSettings(unit.module);
        }
    }
}
