/* The bundle's exported entry points; a host finds them by name (dlsym) after loading the bundle. */
#pragma once

#include <stdint.h>

#include "platform/bundle/HostProtocol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates and initialises the plug-in group: 0, -7003 when no group is made, the library's code of a
   library failure, -7401 for any other failure. Loading twice keeps the first group. */
int32_t NewMachOPlugIn(void);
/* Deletes the processes still alive and the group; 0. */
int32_t CloseMachOPlugIn(void);
/* The bundle folder as text (empty when the code does not run from a bundle); valid until unload. */
const char* CProcessGroupGetBundleRef(void);
/* Makes the bundle's resource file current and answers the one current before. */
int32_t CProcessGroupUseResourceFile(void);
void CProcessGroupRestoreResourceFile(int32_t previous);
/* Commands and values for DSP cards, which this library does not drive: each answers -7401 and
   leaves its record alone. */
int32_t CDSPDoHostCommand(void* record);
int32_t CDSPGetLoLong(void* record);
int32_t CDSPSendLoLong(void* record);
/* Every host call after loading; see HostProtocol.h. Failures are negative statuses: -7402 for a null
   record, one without its size or one too short for the call, an unknown selector, process or
   index. */
int32_t Dispatcher(int32_t selector, void* record);
/* Protocol version and the dispatcher, for hosts that look for data rather than functions. A host
   reads the version before it calls anything in the bundle and refuses one it does not speak. */
extern const OstrelRoutineDescriptor _PI_GetRoutineDescriptor;

#ifdef __cplusplus
}
#endif
