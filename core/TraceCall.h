// Trace sink that framework methods report to with their own name; nothing is logged.
#pragma once

void TraceCall(const char* function, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
