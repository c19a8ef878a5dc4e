// Index of every parameter, in the order of the parameter rows: the host, the engine, the editor and the
// presets address them by it.
#pragma once

enum ParamIndex : int {
#define ROW(index, ...) index,
#include "model/ParameterRows.h"
#undef ROW
    kNumParams
};

// Hosts and stored state rely on these indices: a row added or moved in the table must not shift them.
static_assert(kMonitor_mode1 == 24 && kRoutingPos0 == 25 && kRoutingPos12 == 37 && kEQ_DisplayMode == 38);
static_assert(kAllEQ0_offon == 40 && kFilter0LF_solo == 75 && kAllEQ1_offon == 76 && kFilter1LF_solo == 111);
static_assert(kComp0_offon == 112 && kComp0_mix == 132 && kComp1_offon == 133 && kComp1_mix == 152);
static_assert(kGate0_offon == 153 && kGate0_range == 171 && kGate1_offon == 172 && kGate1_range == 189);
static_assert(kDees0_offon == 190 && kDees0_Listen == 214 && kDees1_offon == 215 && kDees1_Listen == 238);
static_assert(kLimit0_offon == 239 && kLimit0_Ceiling == 246 && kLimit1_offon == 247 &&
              kLimit1_Ceiling == 253);
static_assert(kSat_offon == 254 && kEQ_Tolerances == 264 && kNumParams == 265);
