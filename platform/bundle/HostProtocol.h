/* The calls a host makes through the bundle's Dispatcher entry point: plain C records, one per selector. */
#pragma once

#include <stdint.h>

#include "platform/rtas/HostCallbacks.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A host refuses a bundle whose _PI_GetRoutineDescriptor reports another version. */
#define OSTREL_HOST_PROTOCOL_VERSION 9
#define OSTREL_HOST_TEXT 128
/* Room for a path the system can open, its terminating null included. */
#define OSTREL_HOST_PATH 4096

/* Every record the host passes, the editor port among them, begins with size: the size of the record
   as the host knows it, sizeof in the host's build. C++ hosts pass records through OstrelSized (at the
   end of this file), which sets it; hosts written in C set it themselves before each call. A record
   only ever grows at its end, so a host built with an earlier layout passes a shorter record, and
   the bundle touches only the fields that lie wholly within size: it refuses the call (-7402, as for
   a null record, the record unchanged) when size is 0 or ends before a field the call reads, and
   leaves out of its answer a field the record does not hold. Protocol 7 is the first layout with
   size; a field appended later is marked with the protocol that appended it. */

/* Selectors of Dispatcher (selector, record). Each answers a status: 0 success, negative failure. */
enum OstrelHostSelector {
    kOstrelGroupInfo = 1, /* OstrelGroupInfo */
    kOstrelTypeInfo,      /* OstrelTypeInfo */
    kOstrelNewProcess,    /* OstrelNewProcess */
    kOstrelDeleteProcess, /* OstrelProcessRef */
    kOstrelProcessInfo,   /* OstrelProcessInfo */
    kOstrelControlInfo,   /* OstrelControlInfo */
    kOstrelControlEntry,  /* OstrelControlEntry */
    kOstrelGetControl,    /* OstrelControlValue */
    kOstrelSetControl,    /* OstrelControlValue */
    kOstrelSideChain,     /* OstrelSideChain */
    kOstrelRender,        /* OstrelRender */
    kOstrelChunk,         /* OstrelChunk */
    kOstrelIdle,          /* OstrelProcessRef */
    kOstrelPreset,        /* OstrelPreset */
    kOstrelEditorRect,    /* OstrelEditorRect: the editor's rectangle out */
    kOstrelEditorView,    /* OstrelProcessRef: makes the process's host view */
    kOstrelEditorPort,    /* OstrelEditorAttach: hands the view a port; a null port detaches */
    kOstrelEditorDraw,    /* OstrelEditorRect: the host asks the view to draw the rectangle */
    kOstrelEditorDump,    /* OstrelEditorDump: the editor's controls as JSON into a file */
    kOstrelHostEnding     /* no record (null): the host ends at once (on a signal) and can no longer
                             wait for anything: the bundle kills the programs it waits for (its file
                             and colour choosers) and removes its unfinished files. Safe in a signal
                             handler and on any thread, with or without a group */
};

enum OstrelPresetOp {
    kOstrelPresetCount = 0,
    kOstrelPresetName = 1,
    kOstrelPresetSelect = 2,
    kOstrelPresetLoadFile = 3
};
enum OstrelControlKind { kOstrelOnOff = 0, kOstrelList = 1, kOstrelDiscrete = 2, kOstrelLinear = 3 };
enum OstrelChunkOp {
    kOstrelChunkSize = 0,
    kOstrelChunkGet = 1,
    kOstrelChunkSet = 2,
    kOstrelChunkCompare = 3
};

typedef struct OstrelGroupInfo {
    uint32_t size;
    char makerName[OSTREL_HOST_TEXT];
    uint32_t makerCode;
    char productName[OSTREL_HOST_TEXT];
    int32_t productVersion;
    int32_t typeCount;
} OstrelGroupInfo;

typedef struct OstrelTypeInfo {
    uint32_t size;
    int32_t index; /* in: 0 .. typeCount - 1 */
    uint32_t typeCode;
    uint32_t pluginCode;
    int32_t category;
    char name[OSTREL_HOST_TEXT];
    int32_t inputs; /* main inputs */
    int32_t outputs;
    int32_t sideChain; /* 1 when the type takes a side-chain input */
} OstrelTypeInfo;

typedef struct OstrelNewProcess {
    uint32_t size;
    int32_t typeIndex;
    int32_t sampleRate;
    int32_t maxBlock;      /* 0: the host reports none */
    int32_t engineVersion; /* 16-bit version word of the host's engine */
    OstrelHostCallbacks callbacks;
    void* process; /* out */
} OstrelNewProcess;

typedef struct OstrelProcessRef {
    uint32_t size;
    void* process;
} OstrelProcessRef;

typedef struct OstrelProcessInfo {
    uint32_t size;
    void* process;
    int32_t controlCount;
    int32_t masterBypassIndex;
    int32_t latency;
    int32_t maxBlock;
    uint32_t stateChangeCounter;
    /* Protocol 8: the file of the user's saved default that the instance's parameters started from,
       while it is still in effect (no state or preset has set every parameter since); "" for none. */
    char savedDefault[OSTREL_HOST_PATH];
} OstrelProcessInfo;

typedef struct OstrelControlInfo {
    uint32_t size;
    void* process;
    int32_t index; /* in: 1 .. controlCount */
    uint32_t code;
    char name[OSTREL_HOST_TEXT];
    int32_t kind;
    double min, max, step, defaultValue;
    int32_t entryCount; /* a switch's or list's entries; a discrete control's texts, one for each
                           value from min on, or 0 when it shows its numbers */
    int32_t automatable;
    char unit[OSTREL_HOST_TEXT]; /* of a discrete or linear control's plain value; "" for none */
    double parameterDefault;     /* the plug-in's own default of the parameter behind the control,
                                    whatever default the user saved; defaultValue may be the user's */
} OstrelControlInfo;

typedef struct OstrelControlEntry {
    uint32_t size;
    void* process;
    int32_t index;
    int32_t entry;
    char text[OSTREL_HOST_TEXT];
} OstrelControlEntry;

/* Get: value, plain and text out. Set: usePlain selects plain (converted by the control) or value. */
typedef struct OstrelControlValue {
    uint32_t size;
    void* process;
    int32_t index;
    int32_t usePlain;
    int32_t value;
    double plain;
    char text[OSTREL_HOST_TEXT];
} OstrelControlValue;

typedef struct OstrelSideChain {
    uint32_t size;
    void* process;
    int32_t connected;
} OstrelSideChain;

/* inputs: the main inputs, then the side-chain when connected; frames may exceed maxBlock. */
typedef struct OstrelRender {
    uint32_t size;
    void* process;
    float** inputs;
    float** outputs;
    int32_t frames;
} OstrelRender;

/* Size: chunkSize out. Get: buffer of capacity bytes filled, chunkSize out. Set and compare: buffer
   holds a chunk. */
typedef struct OstrelChunk {
    uint32_t size;
    void* process;
    int32_t op;
    uint32_t chunkId;
    unsigned char* buffer;
    int32_t capacity;
    int32_t chunkSize; /* out */
    int32_t equal;     /* out */
} OstrelChunk;

/* The plug-in's own presets, numbered from 0. Count: count out. Name: name of index out. Select:
   index in. Load file: path of a regular file in the plug-in's own preset format in, the preset's
   name out; a refused file changes nothing. Controls follow a select or load as after a chunk set. */
typedef struct OstrelPreset {
    uint32_t size;
    void* process;
    int32_t op;
    int32_t index;
    const char* path;
    int32_t count;               /* out */
    char name[OSTREL_HOST_TEXT]; /* out */
} OstrelPreset;

/* A rectangle in the host's order: top, left, bottom, right (window pixels). */
typedef struct OstrelEditorRect {
    uint32_t size;
    void* process;
    int16_t top, left, bottom, right;
} OstrelEditorRect;

/* The services of the host's main loop, which the editor runs on (the host's main thread only).
   watchFd and addTimer answer an id, or -1; the callbacks may remove their own watch or timer.
   runModal runs loop turns until done answers non-zero. chooseFile may be null (the plug-in then
   runs its own chooser); otherwise it answers 1 with the chosen path in path, 0 for a cancel.
   chooseColor likewise: it offers rgb (red, green, blue, each 0 to 255) under the prompt and
   answers 1 with the chosen colour in rgb, 0 for a cancel (rgb unchanged). */
typedef struct OstrelHostLoop {
    void* context;
    int32_t (*watchFd)(void* context, int32_t fd, void (*callback)(void* data), void* data);
    void (*unwatchFd)(void* context, int32_t id);
    int32_t (*addTimer)(void* context, int32_t periodUs, void (*callback)(void* data), void* data);
    void (*removeTimer)(void* context, int32_t id);
    void (*runModal)(void* context, int32_t (*done)(void* data), void* data);
    int32_t (*chooseFile)(void* context, int32_t save, const char* folder, const char* name,
                          const char* extensions, char* path, int32_t capacity);
    int32_t (*chooseColor)(void* context, const char* prompt, int32_t rgb[3]);
} OstrelHostLoop;

/* What the host hands the editor's view: the X display (name; null or empty: $DISPLAY), the
   host's window to open in, and its loop. The host keeps it valid until the next port call. */
typedef struct OstrelEditorPort {
    uint32_t size;
    const char* display;
    uint64_t window;
    OstrelHostLoop loop;
} OstrelEditorPort;

typedef struct OstrelEditorAttach {
    uint32_t size;
    void* process;
    const OstrelEditorPort* port;
} OstrelEditorAttach;

typedef struct OstrelEditorDump {
    uint32_t size;
    void* process;
    const char* path;
    /* Protocol 8: where the host resolved path, so that the file written is the one it checked: a
       folder it holds open and the name in it; a null name, a folder of -1 or a shorter record for
       path alone. */
    int32_t folder;
    const char* name;
    /* Protocol 9, out: a temporary file that a failed write made and could not remove (its folder
       made read-only meanwhile), and why, as an errno value; "" and 0 when none was left. */
    char leftBehind[OSTREL_HOST_PATH];
    int32_t leftBehindError;
} OstrelEditorDump;

typedef int32_t (*OstrelDispatcherProc)(int32_t selector, void* record);

typedef struct OstrelRoutineDescriptor {
    int32_t protocolVersion;
    OstrelDispatcherProc dispatcher;
} OstrelRoutineDescriptor;

#ifdef __cplusplus
}

/* The record ready to pass, its size set to this build's layout. */
template <typename Record> inline Record* OstrelSized(Record* record)
{
    record->size = sizeof(Record);
    return record;
}
#endif
