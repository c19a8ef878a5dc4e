/* What the host library tells the host of one process: a plain C record the host fills in. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every member may be null. */
typedef struct OstrelHostCallbacks {
    void* context;
    void (*controlTouched)(void* context, int32_t index, int32_t touched);
    void (*controlValueSent)(void* context, int32_t index, int32_t value);
    void (*message)(void* context, const void* bytes, int32_t length);
} OstrelHostCallbacks;

#ifdef __cplusplus
}
#endif
