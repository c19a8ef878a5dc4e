// The trace sink is deliberately silent: tracing costs a call and nothing else.
#include "core/TraceCall.h"

void TraceCall(const char*, int, const char*, ...) {}
