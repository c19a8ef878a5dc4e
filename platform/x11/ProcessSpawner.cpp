// posix_spawnp with argument vectors and child reaping by polling.
#include "platform/x11/ProcessSpawner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "platform/x11/SigpipeGuard.h"

extern char** environ;

namespace {

// The process descriptor calls, made directly: this C library's declarations lack C++ linkage.
int OpenPidfd(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

void SignalPidfd(int pidfd, int signal)
{
    syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

// The awaited children not reaped yet, for KillAwaitedChildren, which may run in a signal handler: a
// fixed table of atomic ids, so that neither side allocates or locks.
constexpr int kAwaitedSlots = 16;
std::atomic<pid_t> gAwaited[kAwaitedSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free);

void RecordAwaited(pid_t pid)
{
    for (std::atomic<pid_t>& slot : gAwaited) {
        pid_t none = 0;
        if (slot.compare_exchange_strong(none, pid)) {
            return;
        }
    }
}

void ForgetAwaited(pid_t pid)
{
    for (std::atomic<pid_t>& slot : gAwaited) {
        pid_t recorded = pid;
        if (slot.compare_exchange_strong(recorded, 0)) {
            return;
        }
    }
}

// Whether the descriptor names a child of this process, running or ended but not reaped: only a
// parent may wait for a process. Nothing is reaped.
bool NamesOwnChild(int pidfd)
{
    siginfo_t info{};
    return syscall(SYS_waitid, P_PIDFD, pidfd, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) == 0;
}

} // namespace

pid_t PosixSpawner::Spawn(const std::vector<std::string>& argv, int outFd, int* error)
{
    return Start(argv, outFd, false, error);
}

pid_t PosixSpawner::SpawnAwaited(const std::vector<std::string>& argv, int outFd, int* error)
{
    return Start(argv, outFd, true, error);
}

pid_t PosixSpawner::Start(const std::vector<std::string>& argv, int outFd, bool awaited, int* error)
{
    ReapFinished();
    if (argv.empty() || argv[0].empty()) {
        *error = EINVAL;
        return -1;
    }
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // The program starts with the thread's own mask, not the one a guard holds for the X layer.
    const SigpipeGuard::Lift ownMask;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = rc;
        return -1;
    }
    // Some C libraries report a missing program through the child's exit status 127 instead. The child
    // is still running the spawn's own code (or just its program) here, so the descriptor names it.
    mChildren.push_back(Child{pid, awaited, OpenPidfd(pid)});
    if (awaited) {
        RecordAwaited(pid);
    }
    return pid;
}

PosixSpawner::~PosixSpawner()
{
    for (const Child& child : mChildren) {
        if (child.awaited) {
            ForgetAwaited(child.pid);
        }
        if (child.pidfd >= 0) {
            close(child.pidfd);
        }
    }
}

std::vector<PosixSpawner::Child>::iterator PosixSpawner::FindAwaited(pid_t pid)
{
    return std::find_if(mChildren.begin(), mChildren.end(),
                        [pid](const Child& child) { return child.awaited && child.pid == pid; });
}

bool PosixSpawner::Reaped(Child& child, int* status)
{
    siginfo_t info{};
    const int rc = child.pidfd >= 0 ? waitid(P_PIDFD, id_t(child.pidfd), &info, WEXITED | WNOHANG)
                                    : waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG);
    if ((rc == 0 && info.si_pid == 0) || (rc < 0 && errno == EINTR)) {
        return false;
    }
    if (child.pidfd >= 0) {
        close(child.pidfd);
        child.pidfd = -1;
    }
    // No child to wait for: it has ended, and its status went to whoever reaped it.
    if (rc < 0) {
        *status = kExitUnknown;
    } else {
        *status = info.si_code == CLD_EXITED ? info.si_status : -1;
    }
    return true;
}

void PosixSpawner::Kill(const Child& child, int signal)
{
    // Through the descriptor a process reaped unseen is never reached, whoever has its id now.
    if (child.pidfd >= 0) {
        SignalPidfd(child.pidfd, signal);
    } else {
        kill(child.pid, signal);
    }
}

bool PosixSpawner::Ended(pid_t pid, int* status)
{
    const auto found = FindAwaited(pid);
    if (found == mChildren.end()) {
        *status = -1;
        return true;
    }
    if (!Reaped(*found, status)) {
        return false;
    }
    ForgetAwaited(pid);
    mChildren.erase(found);
    return true;
}

void PosixSpawner::Signal(pid_t pid, int signal)
{
    const auto found = FindAwaited(pid);
    if (found != mChildren.end()) {
        Kill(*found, signal);
    }
}

void PosixSpawner::Abandon(pid_t pid)
{
    const auto found = FindAwaited(pid);
    if (found != mChildren.end()) {
        Kill(*found, SIGKILL);
        found->awaited = false;
        ForgetAwaited(pid);
    }
}

void PosixSpawner::ReapFinished()
{
    for (auto it = mChildren.begin(); it != mChildren.end();) {
        int status = 0;
        it = !it->awaited && Reaped(*it, &status) ? mChildren.erase(it) : it + 1;
    }
}

PosixSpawner& DefaultSpawner()
{
    static PosixSpawner spawner;
    return spawner;
}

void KillAwaitedChildren()
{
    for (const std::atomic<pid_t>& slot : gAwaited) {
        const pid_t pid = slot.load();
        const int pidfd = pid > 0 ? OpenPidfd(pid) : -1;
        if (pidfd < 0) {
            continue;
        }
        // Reaped meanwhile, its id may name someone else's process by now: that one is no child.
        if (NamesOwnChild(pidfd)) {
            SignalPidfd(pidfd, SIGKILL);
        }
        close(pidfd);
    }
}
