// One case per parameter row answering its copy column, for a switch over the parameter index. The
// includer defines the column's forms, S(field), M(field), P(field), ScaleIndex() and NoCopy(), each as the
// copy it binds or none; they are undefined here after use. Hence no include guard.
#define ROW(index, name, range, def, unit, texts, shape, preset, module, part, rule, nudge, link, copy)      \
    case index:                                                                                              \
        return copy;
#include "model/ParameterRows.h"
#undef ROW
#undef NoCopy
#undef ScaleIndex
#undef P
#undef M
#undef S
