// How the plug-in tells the preset strip what became of the "Save as Default" command the strip sent,
// so that the strip names a failure to the user after the command returns: the command runs in the
// parameter-change handler under the plug-in lock, where no alert's modal loop may run.
#pragma once

#include <string>

class SaveAsDefaultReport {
public:
    virtual ~SaveAsDefaultReport() = default;

    // Takes the failure the last "Save as Default" left: the file it could not write and the errno
    // reason (0 when none is known). False, path and error unchanged, when the last one wrote its
    // file or its failure was taken already.
    virtual bool TakeSaveAsDefaultFailure(std::string* path, int* error) = 0;
};
