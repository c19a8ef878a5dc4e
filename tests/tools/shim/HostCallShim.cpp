// Preloaded into ostrel-host by its tests (LD_PRELOAD) to stop it at an exact call on one of its
// outputs: it sends an ending signal from a thread of its own there, or makes the output's folder
// read-only. Every wait is for something a call of the process does, never for a time.
//
// OSTREL_SHIM_FILE names the output (its last part, such as out.wav), OSTREL_SHIM_CASE what is done:
//   signal-in-commit      at the rename that puts the output in place, SIGTERM to the shim's thread,
//                         whose handler must return (the ending held off) before the rename goes on;
//   ending-before-commit  at the WAV header's final write, SIGTERM to the shim's thread, whose
//                         clean-up then waits at the removal of the output's temporary file until
//                         the main thread parks for the end, or has put the output in place;
//   ending-before-making  at the first look at the output's name, SIGTERM to the shim's thread,
//                         whose ending then waits, its clean-up done, until the main thread parks
//                         for the end, or has made a temporary file for the output;
//   read-only-at-commit   at the rename that puts the output in place, its folder made read-only;
//   signal-in-failed-commit
//                         at the rename that puts the output in place, SIGTERM to the shim's thread,
//                         whose handler must return before the rename goes on, which then fails as
//                         in a folder made read-only (EACCES), as does the removal of the output's
//                         temporary file on any other thread;
//   swap-folder-at-open   at the first open of the file for reading (an input), the folder that
//                         OSTREL_SHIM_FOLDER names renamed (a ".checked" added) and a symbolic link
//                         to OSTREL_SHIM_LINK_TO put in its place;
//   set-id-refused        every fchmod of the output's temporary file that would give it a set-ID bit
//                         fails (EPERM, as a file system that keeps no such bits may answer);
//   exec-by-descriptor    at an execve of the file (a program, such as ostrel-host), the file opened
//                         and started by its descriptor instead (fexecve), as the kernel then names it
//                         /dev/fd/N, which leads nowhere once the descriptor is closed or without /proc;
//   memfd-fails           every memfd_create fails (ENOSYS, as where the system has none);
//   dup3-fails            memfd_create's file lands above the standard streams, so that it must be
//                         moved onto a stream's number, and every dup3 fails (EBUSY);
//   no-stand-in           every memfd_create fails, and so does every open of /dev/null (ENOENT, as in a
//                         sandbox without /dev).
// The last three act on every call, whatever OSTREL_SHIM_FILE names; under the first two of them, a
// file other than /dev/null that an open or openat of the process answers with the number of a
// standard stream (0, 1 or 2) is named on standard error ("call shim: FILE took descriptor 1").
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Case {
    kNone,
    kSignalInCommit,
    kEndingBeforeCommit,
    kEndingBeforeMaking,
    kReadOnlyAtCommit,
    kSignalInFailedCommit,
    kSwapFolderAtOpen,
    kSetIdRefused,
    kMemfdFails,
    kDup3Fails,
    kNoStandIn,
    kExecByDescriptor
};

struct CaseName {
    const char* name;
    Case value;
};
constexpr CaseName kCases[] = {
    {"signal-in-commit", Case::kSignalInCommit},
    {"ending-before-commit", Case::kEndingBeforeCommit},
    {"ending-before-making", Case::kEndingBeforeMaking},
    {"read-only-at-commit", Case::kReadOnlyAtCommit},
    {"signal-in-failed-commit", Case::kSignalInFailedCommit},
    {"swap-folder-at-open", Case::kSwapFolderAtOpen},
    {"set-id-refused", Case::kSetIdRefused},
    {"memfd-fails", Case::kMemfdFails},
    {"dup3-fails", Case::kDup3Fails},
    {"no-stand-in", Case::kNoStandIn},
    {"exec-by-descriptor", Case::kExecByDescriptor},
};

// What the process's calls have done so far, one bit each.
enum Event : unsigned {
    kStarted = 1,  // the shim's thread runs
    kHandled = 2,  // a handler on the shim's thread returned
    kSweeping = 4, // the shim's thread is about to remove the output's temporary file
    kRaising = 8,  // the shim's thread is about to die by its signal
    kParked = 16,  // a thread waits for the process to end
    kRenamed = 32, // the output is in place
    kMade = 64,    // a temporary file for the output was made
    kTriggered = 128,
};

// Read once at load, before any handler may run: nothing later allocates or looks at the
// environment.
Case gCase = Case::kNone;
char gFile[256];
std::size_t gFileLength = 0;

std::atomic<unsigned> gEvents{0};
std::atomic<pid_t> gShimThread{0};

using RenameAt = int (*)(int, const char*, int, const char*);
using UnlinkAt = int (*)(int, const char*, int);
using PWrite = ssize_t (*)(int, const void*, size_t, off_t);
using SigSuspend = int (*)(const sigset_t*);
using Raise = int (*)(int);
using FStatAt = int (*)(int, const char*, struct stat*, int);
using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);
using MemfdCreate = int (*)(const char*, unsigned);
using Dup3 = int (*)(int, int, int);
using FChmod = int (*)(int, mode_t);
using ExecVE = int (*)(const char*, char* const[], char* const[]);
RenameAt gRenameAt;
UnlinkAt gUnlinkAt;
PWrite gPWrite;
SigSuspend gSigSuspend;
Raise gRaise;
FStatAt gFStatAt;
OpenAt gOpenAt;
Open gOpen;
Open gOpen64;
MemfdCreate gMemfdCreate;
Dup3 gDup3;
FChmod gFChmod;
ExecVE gExecVE;
// The output's temporary file made last (ending-before-commit), or 0 for none yet.
std::atomic<dev_t> gTemporaryDevice{0};
std::atomic<ino_t> gTemporaryInode{0};
// swap-folder-at-open: the folder replaced, and where the link in its place leads.
char gFolder[PATH_MAX];
char gLinkTo[PATH_MAX];

template <typename F> void Find(F* real, const char* name)
{
    *real = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void Load()
{
    Find(&gRenameAt, "renameat");
    Find(&gUnlinkAt, "unlinkat");
    Find(&gPWrite, "pwrite");
    Find(&gSigSuspend, "sigsuspend");
    Find(&gRaise, "raise");
    Find(&gFStatAt, "fstatat");
    Find(&gOpenAt, "openat");
    Find(&gOpen, "open");
    Find(&gOpen64, "open64");
    Find(&gMemfdCreate, "memfd_create");
    Find(&gDup3, "dup3");
    Find(&gFChmod, "fchmod");
    Find(&gExecVE, "execve");
    const char* folder = std::getenv("OSTREL_SHIM_FOLDER");
    const char* linkTo = std::getenv("OSTREL_SHIM_LINK_TO");
    if (folder && linkTo && std::strlen(folder) + 16 < sizeof gFolder &&
        std::strlen(linkTo) < sizeof gLinkTo) {
        std::strcpy(gFolder, folder);
        std::strcpy(gLinkTo, linkTo);
    }
    const char* file = std::getenv("OSTREL_SHIM_FILE");
    const char* name = std::getenv("OSTREL_SHIM_CASE");
    if (!file || !name || std::strlen(file) >= sizeof gFile) {
        return;
    }
    std::strcpy(gFile, file);
    gFileLength = std::strlen(file);
    for (const CaseName& c : kCases) {
        if (std::strcmp(c.name, name) == 0) {
            gCase = c.value;
        }
    }
}

void Note(unsigned event)
{
    gEvents.fetch_or(event);
    syscall(SYS_futex, &gEvents, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Waits until one of the events has happened.
void Await(unsigned events)
{
    for (unsigned seen = gEvents.load(); (seen & events) == 0; seen = gEvents.load()) {
        syscall(SYS_futex, &gEvents, FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    }
}

// Whether this call is the first to ask: each case acts once.
bool FirstTrigger()
{
    return (gEvents.fetch_or(kTriggered) & kTriggered) == 0;
}

const char* LastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool NamesOutput(const char* path)
{
    return gCase != Case::kNone && path && std::strcmp(LastPart(path), gFile) == 0;
}

// Whether the name is one of the output's temporary files (out.wav.tmp4242_0).
bool NamesTemporary(const char* path)
{
    const char* name = path ? LastPart(path) : "";
    return gCase != Case::kNone && std::strncmp(name, gFile, gFileLength) == 0 &&
           std::strncmp(name + gFileLength, ".tmp", 4) == 0;
}

// Whether the descriptor is open on the output's temporary file that was made last: the same file,
// known by its device and inode, which hold wherever /proc is missing and whatever descriptor number
// is reused.
bool DescriptorNamesTemporary(int fd)
{
    struct stat st {};
    return gFStatAt(fd, "", &st, AT_EMPTY_PATH) == 0 && st.st_ino == gTemporaryInode.load() &&
           st.st_dev == gTemporaryDevice.load();
}

bool OnShimThread()
{
    return gettid() == gShimThread.load();
}

// The shim's thread takes every signal and notes each handler that returned. Its signals are blocked
// but while it waits, so that one sent before it waits is taken there too (through the real
// sigsuspend: it is not the main thread parking).
void* ReceiveSignals(void*)
{
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &all, nullptr);
    gShimThread.store(gettid());
    Note(kStarted);
    for (;;) {
        gSigSuspend(&none);
        Note(kHandled);
    }
    return nullptr;
}

// Starts the shim's thread and sends it SIGTERM.
void SignalShimThread()
{
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &ReceiveSignals, nullptr) != 0) {
        std::abort();
    }
    Await(kStarted);
    syscall(SYS_tgkill, getpid(), gShimThread.load(), SIGTERM);
}

// The first look at the output's name: the ending begins, and this thread goes on once its clean-up
// is done.
void LookedAt(const char* name)
{
    if (gCase == Case::kEndingBeforeMaking && NamesOutput(name) && !OnShimThread() && FirstTrigger()) {
        SignalShimThread();
        Await(kRaising);
    }
}

// The WAV header's final write: the ending begins, and this thread goes on once its clean-up is
// about to remove the output's temporary file.
void WroteAt(int fd, off_t at)
{
    if (gCase == Case::kEndingBeforeCommit && at == 0 && DescriptorNamesTemporary(fd) && FirstTrigger()) {
        SignalShimThread();
        Await(kSweeping);
    }
}

// The first open of the named file for reading: its folder replaced by a link elsewhere.
void Opening(const char* path, int flags)
{
    if (gCase == Case::kSwapFolderAtOpen && (flags & O_ACCMODE) == O_RDONLY && NamesOutput(path) &&
        gFolder[0] && FirstTrigger()) {
        char checked[sizeof gFolder + 16];
        std::snprintf(checked, sizeof checked, "%s.checked", gFolder);
        if (rename(gFolder, checked) != 0 || symlink(gLinkTo, gFolder) != 0) {
            std::abort();
        }
    }
}

// A file opened under a standard stream's number, which only a stream closed at the start leaves free.
void Opened(const char* path, int fd)
{
    const bool watched = gCase == Case::kMemfdFails || gCase == Case::kDup3Fails;
    if (!watched || fd < 0 || fd > STDERR_FILENO || std::strcmp(path, "/dev/null") == 0) {
        return;
    }
    char line[PATH_MAX + 64];
    const int n = std::snprintf(line, sizeof line, "call shim: %s took descriptor %d\n", path, fd);
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, line, std::size_t(std::clamp(n, 0, int(sizeof line) - 1)));
}

// Whether an open of the path fails here (no-stand-in: /dev/null is missing).
bool Missing(const char* path)
{
    if (gCase != Case::kNoStandIn || std::strcmp(path, "/dev/null") != 0) {
        return false;
    }
    errno = ENOENT;
    return true;
}

// The mode an open's variadic part holds where it makes a file.
#define OSTREL_SHIM_MODE(flags, mode)                                                                        \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                   \
        va_list more;                                                                                        \
        va_start(more, flags);                                                                               \
        mode = mode_t(va_arg(more, int));                                                                    \
        va_end(more);                                                                                        \
    }

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    OSTREL_SHIM_MODE(flags, mode)
    Opening(path, flags);
    const int fd = Missing(path) ? -1 : gOpen(path, flags, mode);
    Opened(path, fd);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    OSTREL_SHIM_MODE(flags, mode)
    Opening(path, flags);
    const int fd = Missing(path) ? -1 : gOpen64(path, flags, mode);
    Opened(path, fd);
    return fd;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (NamesOutput(to)) {
        const bool signalled = gCase == Case::kSignalInCommit || gCase == Case::kSignalInFailedCommit;
        if (signalled && FirstTrigger()) {
            SignalShimThread();
            Await(kHandled);
        } else if (gCase == Case::kReadOnlyAtCommit) {
            fchmodat(toFolder, ".", 0555, 0);
        }
        if (gCase == Case::kSignalInFailedCommit) {
            errno = EACCES;
            return -1;
        }
    }
    const int result = gRenameAt(fromFolder, from, toFolder, to);
    if (result == 0 && NamesOutput(to)) {
        Note(kRenamed);
    }
    return result;
}

int unlinkat(int folder, const char* name, int flags)
{
    if (gCase == Case::kEndingBeforeCommit && OnShimThread() && NamesTemporary(name)) {
        Note(kSweeping);
        Await(kParked | kRenamed);
    }
    if (gCase == Case::kSignalInFailedCommit && !OnShimThread() && NamesTemporary(name)) {
        errno = EACCES;
        return -1;
    }
    return gUnlinkAt(folder, name, flags);
}

int execve(const char* path, char* const argv[], char* const envp[])
{
    if (gCase == Case::kExecByDescriptor && NamesOutput(path)) {
        // Closed as the program starts: the name the kernel gives it then leads nowhere.
        const int fd = gOpen(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return -1;
        }
        fexecve(fd, argv, envp);
        const int reason = errno;
        close(fd);
        errno = reason;
        return -1;
    }
    return gExecVE(path, argv, envp);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t at)
{
    WroteAt(fd, at);
    return gPWrite(fd, bytes, count, at);
}

int sigsuspend(const sigset_t* mask)
{
    Note(kParked);
    return gSigSuspend(mask);
}

int raise(int signal)
{
    if (gCase == Case::kEndingBeforeMaking && OnShimThread()) {
        Note(kRaising);
        Await(kParked | kMade);
    }
    return gRaise(signal);
}

int fstatat(int folder, const char* name, struct stat* st, int flags)
{
    LookedAt(name);
    return gFStatAt(folder, name, st, flags);
}

int openat(int folder, const char* name, int flags, ...)
{
    mode_t mode = 0;
    OSTREL_SHIM_MODE(flags, mode)
    const int fd = gOpenAt(folder, name, flags, mode);
    Opened(name, fd);
    if (fd >= 0 && (flags & O_CREAT) && NamesTemporary(name)) {
        struct stat st {};
        if (gFStatAt(fd, "", &st, AT_EMPTY_PATH) == 0) {
            gTemporaryDevice.store(st.st_dev);
            gTemporaryInode.store(st.st_ino);
        }
        Note(kMade);
    }
    return fd;
}

int fchmod(int fd, mode_t mode)
{
    if (gCase == Case::kSetIdRefused && (mode & (S_ISUID | S_ISGID)) != 0 && DescriptorNamesTemporary(fd)) {
        errno = EPERM;
        return -1;
    }
    return gFChmod(fd, mode);
}

int memfd_create(const char* name, unsigned flags)
{
    if (gCase == Case::kMemfdFails || gCase == Case::kNoStandIn) {
        errno = ENOSYS;
        return -1;
    }
    const int fd = gMemfdCreate(name, flags);
    if (gCase != Case::kDup3Fails || fd < 0) {
        return fd;
    }
    constexpr int kAboveTheStreams = 10;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kAboveTheStreams);
    close(fd);
    return moved;
}

int dup3(int from, int to, int flags)
{
    if (gCase == Case::kDup3Fails) {
        errno = EBUSY;
        return -1;
    }
    return gDup3(from, to, flags);
}

} // extern "C"
