// Writes a file so that a failed write never damages the file it replaces.
#pragma once

#include <string>

// Writes text to a new temporary file in the target's folder and renames it over path only after
// the complete write, its flush and its close succeeded. The new file gets the usual permissions
// (0666 under the process's file-creation mask). False when any step fails: the temporary file is
// removed and an existing file at path stays as it was.
bool ReplaceFileContents(const std::string& path, const std::string& text);
