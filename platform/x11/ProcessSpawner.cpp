// posix_spawnp with argument vectors and child reaping by polling.
#include "platform/x11/ProcessSpawner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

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
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *error = rc;
        return -1;
    }
    // Some C libraries report a missing program through the child's exit status 127 instead.
    mChildren.push_back(Child{pid, awaited});
    return pid;
}

std::vector<PosixSpawner::Child>::iterator PosixSpawner::FindAwaited(pid_t pid)
{
    return std::find_if(mChildren.begin(), mChildren.end(),
                        [pid](const Child& child) { return child.awaited && child.pid == pid; });
}

bool PosixSpawner::Ended(pid_t pid, int* status)
{
    const auto found = FindAwaited(pid);
    if (found == mChildren.end()) {
        *status = -1;
        return true;
    }
    int raw = 0;
    const pid_t reaped = waitpid(pid, &raw, WNOHANG);
    if (reaped == 0 || (reaped < 0 && errno == EINTR)) {
        return false;
    }
    mChildren.erase(found);
    *status = reaped == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return true;
}

void PosixSpawner::Signal(pid_t pid, int signal)
{
    if (FindAwaited(pid) != mChildren.end()) {
        kill(pid, signal);
    }
}

void PosixSpawner::Abandon(pid_t pid)
{
    const auto found = FindAwaited(pid);
    if (found != mChildren.end()) {
        kill(pid, SIGKILL);
        found->awaited = false;
    }
}

void PosixSpawner::ReapFinished()
{
    mChildren.erase(std::remove_if(mChildren.begin(), mChildren.end(),
                                   [](const Child& child) {
                                       int status = 0;
                                       return !child.awaited && waitpid(child.pid, &status, WNOHANG) != 0;
                                   }),
                    mChildren.end());
}

PosixSpawner& DefaultSpawner()
{
    static PosixSpawner spawner;
    return spawner;
}
