// Writes a file so that a failed write never damages the file it replaces, and only where a file
// belongs: a path that names a device, FIFO, socket or directory, a file this process may not write,
// or another user's file whose owner a replacement could not keep, is refused and left alone. A
// symbolic link is followed so that its target is replaced and the link stays, except one that
// another user planted in a shared sticky folder, which is refused wherever it stands in the path.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/UniqueDescriptor.h"

// What an output path names once its symbolic links are followed.
enum class OutputKind {
    kNew,      // nothing yet (or nothing this process can see): a new file goes there
    kRegular,  // a file, to be replaced
    kReadOnly, // a file this process could not open for writing: refused, as is everything below
    kDirectory,
    kCharDevice,
    kBlockDevice,
    kFifo,
    kSocket,
    kLinkLoop, // the links never end in something else
    // A symbolic link that the system's link protection would not follow, at the end of the path or
    // as one of its folders: one in a sticky, world-writable folder whose owner is neither this
    // process's effective user nor the folder's.
    kForeignLink,
    // Another user's file that this process may write but not give back to its owner, so that a
    // replacement, which would be this user's, would take it from them.
    kForeignOwner,
    // A file that a link of /proc's own opens and that no name leads to (a deleted file, whose link
    // reads "/d/x.wav (deleted)"): there is nothing to put the new file in place of.
    kNameless,
};

struct OutputTarget {
    OutputKind kind = OutputKind::kNew;
    // Where the file is written: the path itself, or the end of its chain of symbolic links
    // (relative link texts taken from the folder of the link that holds them); for kForeignLink,
    // the link that is not followed.
    std::string path;
    // Why the target is refused, as an errno value: what the write-access check said for kReadOnly
    // (EACCES, EROFS, ...), EISDIR, ELOOP, EACCES for kForeignLink (as the system's link protection
    // answers), EPERM for kForeignOwner (as the change of owner would answer), ENOENT for kNameless,
    // or EINVAL for the other kinds that are not files; 0 for kNew and kRegular.
    int error = 0;
    // The owner of the link (kForeignLink) or of the file (kForeignOwner); 0 otherwise.
    uid_t owner = 0;
    // kForeignLink: the link stands for one of the path's folders rather than its end.
    bool throughFolder = false;
    // The folder that holds path's last part, opened (O_PATH) as the path was resolved, and that
    // part's name in it: the file is made, renamed and removed there, so that a folder of the path
    // renamed or replaced later cannot send the write elsewhere. Not open when the folder could not
    // be reached or the last part is longer than its file system takes (kNew; error then says why:
    // ENOENT, ENOTDIR, EACCES, ENAMETOOLONG, ...) or the path was refused before it.
    UniqueDescriptor folder;
    std::string name;
};

// The folder that holds the entry at path, as written ("." for a bare name, "/" at the root).
std::string FolderOf(const std::string& path);

// Follows the path one part at a time, as the system would (".." goes up from the folder reached, a
// link's text is taken from the folder that holds it), and says what its end leads to. A file counts
// as read-only when this process could not open it for writing, as the shell's ">" could not. Every
// link met, in the folder part as at the end, is judged in the folder that holds it, whether or not
// the system's own link protection is on, since this process reads the links itself; more than 40
// links in all are a loop. A link of /proc's own ("/proc/self", "/proc/self/fd/1", which /dev/stdout
// leads to) is taken for what it opens, as the system takes it: a folder is entered, and at the end
// its text is followed only as far as it leads to the very file the link opens (a live file's path);
// otherwise the answer is what the link opens (kFifo for a pipe, kSocket, kNameless for a deleted
// file), at the path of the link.
OutputTarget ResolveOutputPath(const std::string& path);
// The same for a path that begins in a folder the caller holds open (a descriptor it keeps), as one
// resolution handed on: the file is written in that folder, or in one reached from it, whatever has
// become of the folder's own path since.
OutputTarget ResolveOutputPathIn(int folder, const std::string& path);
// Whether a file may be written at a target of that kind (kNew or kRegular).
bool MayWriteOutput(OutputKind kind);
// "a directory", "a character device", ..., "read-only" for the refused kinds; "" for the others.
const char* DescribeOutputKind(OutputKind kind);
// Why the path is refused as an output ("/dev/null is a character device", "a.vlp is read-only",
// "a.vlp is owned by nobody, and a replacement could not keep that owner", "out.wav is a symbolic
// link owned by another user (nobody) in the shared sticky folder /tmp; it is not followed"; with a
// link, "out.wav leads to /dev/null, a character device" or "out.wav leads to a.wav, which is
// read-only"); "" when a file may be written there. Owners are named by user name where they have
// one, else as "user 4242".
std::string OutputRefusal(const std::string& path);
// The same for a target that ResolveOutputPath already answered for the path.
std::string OutputRefusal(const std::string& path, const OutputTarget& target);

// A temporary file that a failed write made and could not remove (its folder made read-only
// meanwhile, say), for the caller's message to name: error is 0 when none was left.
struct LeftBehind {
    std::string path; // as CreateFileBeside gave it
    int error = 0;    // why the removal failed, as an errno value
};

// The set-ID bits that a replacement was meant to keep from the file it replaced (CreateFileBeside) and
// was put in place without, for the caller to warn of: the system refused them, or left them off
// without a failure, as it leaves off a set-group-ID bit of a group this process is no member of
// (which a set-group-ID folder gives a new file). bits is 0 when the file has all it was meant to.
struct LostSetIds {
    mode_t bits = 0; // S_ISUID, S_ISGID
    int error = 0;   // why, as an errno value: the change of mode's, or EPERM where it did not fail
};

// Writes text to a new temporary file beside the path's target (ResolveOutputPath), in its folder as
// opened then, and renames it over the target only after the complete write, its flush and its close
// succeeded. A file that
// replaces another keeps its owner, its group where this process may give it, and its permission
// bits and access ACL (CreateFileBeside); a new file gets the usual permissions (0666 under the
// process's file-creation mask, or the folder's default ACL). False when the target is refused
// (nothing is touched) or any step fails: the temporary file is removed, an existing file stays as
// it was, and errno holds the reason (ENOENT for an empty path or a missing folder, the target's
// OutputTarget::error when it is refused, EACCES, EPERM, EFBIG, ENOSPC, ... from the step that
// failed); where the temporary file cannot be removed, *left (when given) names it. True also where
// the file was put in place without set-ID bits of the old one's (CommitFileBeside): *lost (when
// given) names them then, and holds none otherwise.
bool ReplaceFileContents(const std::string& path, const std::string& text, LeftBehind* left = nullptr,
                         LostSetIds* lost = nullptr);
// The same at a target ResolveOutputPath answered already, so that the file written is the one that
// was checked.
bool ReplaceFileContents(const OutputTarget& target, const std::string& text, LeftBehind* left = nullptr,
                         LostSetIds* lost = nullptr);

// The two halves of the same, for writers that stream. Both take the target that ResolveOutputPath
// answered and work in its open folder, whatever becomes of the folder's path meanwhile.
//
// A new empty file beside target under a name no other writer (thread or process) picks, open for
// writing; *tempPath names it for messages. Where target is a regular file (a link there is
// followed), it must be writable by this process, and the new file has, before anything is written
// and without a moment in which anyone the old file kept out may open it, what the old file has, as
// the file is opened in the folder (for reading, or for writing where this process may not read it;
// never truncated, and no /proc needed): its owner, its group where this process may give a file
// that group (otherwise it quietly stays the process's own), its access ACL, and its permission bits
// (the sticky bit included); the set-ID bits, which any write but root's would take from it again, it
// is given once written (CommitFileBeside), and the set-group-ID bit only where it has the old file's
// group. Otherwise it gets 0666 under the file-creation mask (and the folder's default ACL). The name is
// recorded until CommitFileBeside, with its folder, for RemoveUnfinishedFiles; the file is made and recorded
// in one step as far as any signal on any thread can tell (the calling thread takes no signal during it, and
// RemoveUnfinishedFiles waits for it). -1 with errno set when it cannot be made or given all of that
// (target.error when its folder was not reached, EACCES or EROFS for a target made read-only, EPERM for an
// owner this process may not give a file, EINVAL and the like for an ACL that cannot be carried over or for
// something other than a file put in the old file's place, EMFILE when too many files are unfinished at
// once); nothing is left behind then, or *left (when given) names what could not be removed.
int CreateFileBeside(const OutputTarget& target, std::string* tempPath, LeftBehind* left = nullptr);
// Closes fd. When written is true, first gives it the set-ID bits of the file it replaces (see
// CreateFileBeside) and flushes it, and where the flush and the close succeed and target's name still
// names a file this process may write (or nothing), renames the temporary file over it in the same
// folder. Set-ID bits it could not be given do not keep it from its place, as they only take a right
// away: *lost (when given) names them once it is there, and holds none otherwise. False when anything
// else failed: the temporary file is removed (where it cannot be, *left, when given, names it), an
// existing file at target stays, and errno holds the reason (the caller's own when written is false:
// it is not changed then).
bool CommitFileBeside(int fd, const std::string& tempPath, const OutputTarget& target, bool written,
                      LeftBehind* left = nullptr, LostSetIds* lost = nullptr);

// Removes every temporary file of this process that CreateFileBeside made and CommitFileBeside has
// not finished yet, in the folder it was made in, after waiting for any that another thread is making
// at the time. Each file that cannot be removed is handed to left (when given), with its path as
// CreateFileBeside gave it (cut at PATH_MAX bytes) and the errno value of the failure. Safe in a
// signal handler, on any thread, if left is: it uses only atomics, futex, unlinkat and close.
void RemoveUnfinishedFiles(void (*left)(const char* path, int error) = nullptr);
// The same for the end of the process: from the moment it begins, no other temporary file is made
// (CreateFileBeside fails with ECANCELED, on any thread), so that none is made after the clean-up and
// left behind when the process dies. Safe in a signal handler as RemoveUnfinishedFiles is.
void EndUnfinishedFiles(void (*left)(const char* path, int error) = nullptr);
