// Writes a file so that a failed write never damages the file it replaces.
#pragma once

#include <string>

// Writes text to a new temporary file in the target's folder and renames it over path only after
// the complete write, its flush and its close succeeded. The new file gets the usual permissions
// (0666 under the process's file-creation mask). False when any step fails: the temporary file is
// removed and an existing file at path stays as it was.
bool ReplaceFileContents(const std::string& path, const std::string& text);

// The two halves of the same, for writers that stream: a new empty file beside path under a name
// no other writer (thread or process) picks, open for writing; -1 when it cannot be made.
int CreateFileBeside(const std::string& path, std::string* tempPath);
// Flushes and closes fd and, when written is true and both succeed, renames tempPath over path.
// False when anything failed: the temporary file is removed and an existing file at path stays.
bool CommitFileBeside(int fd, const std::string& tempPath, const std::string& path, bool written);
