// Writes a file so that a failed write never damages the file it replaces, and only where a file
// belongs: a path that names a device, FIFO, socket or directory is refused and left alone, and a
// symbolic link is followed so that its target is replaced and the link stays.
#pragma once

#include <string>

// What an output path names once its symbolic links are followed.
enum class OutputKind {
    kNew,       // nothing yet (or nothing this process can see): a new file goes there
    kRegular,   // a file, to be replaced
    kDirectory, // refused, as is everything below
    kCharDevice,
    kBlockDevice,
    kFifo,
    kSocket,
    kLinkLoop, // the links never end in something else
};

struct OutputTarget {
    OutputKind kind = OutputKind::kNew;
    // Where the file is written: the path itself, or the end of its chain of symbolic links
    // (relative link texts taken from the folder of the link that holds them).
    std::string path;
};

// Follows the path's symbolic links and says what the last one leads to.
OutputTarget ResolveOutputPath(const std::string& path);
// Whether a file may be written at a target of that kind (kNew or kRegular).
bool MayWriteOutput(OutputKind kind);
// "a directory", "a character device", ... for the refused kinds; "" for the others.
const char* DescribeOutputKind(OutputKind kind);
// Why the path is refused as an output ("/dev/null is a character device"; with a link, "out.wav
// leads to /dev/null, a character device"); "" when a file may be written there.
std::string OutputRefusal(const std::string& path);

// Writes text to a new temporary file beside the path's target (ResolveOutputPath) and renames it
// over the target only after the complete write, its flush and its close succeeded. A file that
// replaces another keeps its permission bits and, where the user may give a file that group, its
// group (CreateFileBeside); a new file gets the usual permissions (0666 under the process's
// file-creation mask). False when the target is refused (nothing is touched) or any step fails: the
// temporary file is removed and an existing file stays as it was.
bool ReplaceFileContents(const std::string& path, const std::string& text);

// The two halves of the same, for writers that stream. Both take the resolved target's path. A new
// empty file beside target under a name no other writer (thread or process) picks, open for
// writing. Where target is a regular file (a link there is followed), the new file has its
// permission bits (set-ID and sticky bits included, as far as the owner may set them) and its group
// (kept as the user's own where the user may not give a file that group) before anything is
// written, and no one else may open it in between; otherwise it gets 0666 under the file-creation
// mask. -1 (errno set) when it cannot be made or given that mode; nothing is left behind then.
int CreateFileBeside(const std::string& target, std::string* tempPath);
// Flushes and closes fd and, when written is true, both succeed and target still names no device,
// FIFO, socket or directory, renames tempPath over target. False when anything failed: the
// temporary file is removed and an existing file at target stays.
bool CommitFileBeside(int fd, const std::string& tempPath, const std::string& target, bool written);
