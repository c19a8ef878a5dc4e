// ostrel-host render: an audio file, or the built-in test signal, streamed through one instance into an
// output file aligned by the latency the plug-in reports.
#pragma once

#include "tools/host/HostBundle.h"
#include "tools/host/HostOptions.h"

// Runs the command: IN OUT, or --test-signal OUT. Answers the exit code: 0, or 1 or 2 once the
// message is printed; any other number of files is refused with 2 before anything is opened.
int RunRender(const HostBundle& bundle, const HostOptions& options);
