// How every ostrel-host command makes its instance ready: the effect type by channel count, the
// settings in their one documented order, the state files, and the exit codes with their messages.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ReplaceFile.h"
#include "tools/host/HostBundle.h"
#include "tools/host/HostInstance.h"
#include "tools/host/HostOptions.h"

constexpr int kExitFailure = 1;  // the plug-in or the system failed
constexpr int kExitBadInput = 2; // the command line or a file given is wrong; nothing was written
// The rate of an instance with no input file to follow.
constexpr int kDefaultRate = 48000;
// The host's master bypass is control 1; the plug-in's parameters follow it.
constexpr int kMasterBypassControl = 1;

// Prints "ostrel-host: " and the message on standard error; answers the code.
int Fail(int code, const std::string& message);

// Whether two texts are equal when ASCII letters are taken without regard to case, whatever the
// locale.
bool EqualIgnoringCase(const std::string& a, const std::string& b);
// The name of the list that the text names: the one equal to it, else the first that differs from it
// only in case (EqualIgnoringCase), as a list's entries and the factory presets are matched; the
// list's end where none does.
std::vector<std::string>::const_iterator FindName(const std::vector<std::string>& names,
                                                  const std::string& text);
// The count and its noun in agreement: "1 channel", "2 channels" (the noun is given in the singular
// and takes an s).
std::string CountOf(long long count, const std::string& noun);

// The index of the bundle's effect type with that many outputs; -1 when it has none. *name is the
// type's code.
int TypeFor(const HostBundle& bundle, int channels, std::string* name);

// Makes the instance of the effect type with that many channels at the rate and applies the
// settings in this order: the state file (--state-in), the factory preset (--preset), the preset
// file (--preset-file), then each --set as given. Answers 0, or the exit code once the message is
// printed. *applied names the preset or preset file that was applied (empty for none).
int PrepareInstance(const HostBundle& bundle, const HostOptions& options, int channels, int rate,
                    HostInstance* instance, std::string* applied);

// The line that names the user's saved default while the instance's values start from it ("starts
// from: the saved default /home/me/.local/share/Ostrel/RTAS/default.vlp", and its line end), for every
// command whose outcome depends on the values it starts from; "" while none is in effect.
std::string SavedDefaultLine(const HostInstance& instance);

// Why no file may be written at the path ("d is a directory, not a file; nothing was written", "f
// is read-only; nothing was written", another user's file, a link planted in a shared sticky folder
// or a file of /proc's with no name as OutputRefusal says; "cannot write /dev/stdout: standard output
// is closed; nothing was written" for a standard stream the process was started without; "cannot
// write nodir/f: No such file or directory; nothing was written" for a path that cannot be followed
// to its folder, whatever the reason: a folder missing or no folder, a name too long, a folder that
// may not be searched), or "" when one may.
std::string OutputRefusalMessage(const std::string& path);
// The same for a target that ResolveOutputPath answered for the path.
std::string OutputRefusalMessage(const std::string& path, const OutputTarget& target);

// Where a path leads: the file's device and inode, or for a file yet to be made its folder's and its
// name. Unknown for a file that cannot be read, or written, at all.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName; // empty for a file that exists
};

// The targets of the files a run writes, as the check of the run's files resolved them, each taken by
// its writer: what is written is what the check compared and judged, in the folders it found, whatever
// becomes of the paths' folders in between. It keeps the files the run reads too, for the writes the
// check could not see.
class CheckedOutputs {
public:
    void Add(const std::string& path, OutputTarget target);
    // A file the run reads, under its word, and where it leads.
    void AddRead(const RunFile& file, const FileIdentity& identity);
    // The target checked for the path, once; for a path the check did not see (a script's screenshot),
    // the path resolved now.
    OutputTarget Take(const std::string& path);
    // The refusal of a write that the check did not see (a script's screenshot or dump, under its word)
    // whose target leads to a file the run reads, as the check words it; "" when it leads to none.
    std::string ReadFileRefusal(const char* word, const std::string& path, const OutputTarget& target) const;

private:
    std::vector<std::pair<std::string, OutputTarget>> mTargets;
    std::vector<std::pair<RunFile, FileIdentity>> mRead;
};

// Checks the files a run names (FilesOfRun) before any is read or written. Refused, each with exit
// code 2: a path "" or "-" (FileNameRefusal), or one that leads to a standard stream the process was
// started without ("cannot read /dev/stdin: standard input is closed"); then, with a message naming
// both words and the file, a file the run writes that is also one it reads (the bundle's library
// among them), or another it writes; two paths name the same file when they lead to the same device
// and inode (through links or a second hard name), or, for files yet to be made, to the same name in
// the same folder. A file read is found by its text, as it is opened; a file written where the
// writer's own walk of its path (ResolveOutputPath) reaches, so that every path a write could take is
// compared, however long. The one pair allowed is a state read and a state written, an update in
// place. Then each file written must be one that may be written (OutputRefusalMessage). 0 when all may
// go ahead; the targets of the files written then go to *checked (when given), for their writers.
int CheckFilesOfRun(const HostOptions& options, CheckedOutputs* checked = nullptr);

// The end of the message of a write that failed at the target: what became of the file there ("; it
// was left as it was" where one is there now, "; nothing was written" where none is), then the
// temporary file that the write could not remove, when it left one (LeftBehindText).
std::string FailedWriteEnd(const OutputTarget& target, const LeftBehind& left);

// Warns on standard error of a file put in place without set-ID bits it was meant to keep, naming the
// file, the bits and why ("ostrel-host: warning: out.wav was written without its set-group-ID bit
// (Operation not permitted)"); prints nothing where none was lost.
void WarnOfLostSetIds(const std::string& path, const LostSetIds& lost);

// Restores a state file that the host tool wrote; 0, or the exit code after the message.
int LoadStateFile(HostInstance& instance, const std::string& path);
// Writes the instance's state as a state file at the target resolved for path; 0, or the exit code
// after the message. Set-ID bits of the file it replaces that it could not keep are warned of.
int SaveStateFile(HostInstance& instance, const std::string& path, const OutputTarget& target);
