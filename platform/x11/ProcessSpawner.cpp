// posix_spawnp with argument vectors and child reaping by polling.
#include "platform/x11/ProcessSpawner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

pid_t PosixSpawner::Spawn(const std::vector<std::string>& argv, int outFd, int* error)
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
    // glibc's posix_spawnp reports a missing program through the child's exit status 127.
    mChildren.push_back(pid);
    return pid;
}

int PosixSpawner::Wait(pid_t pid)
{
    const auto found = std::find(mChildren.begin(), mChildren.end(), pid);
    if (found == mChildren.end()) {
        return -1;
    }
    mChildren.erase(found);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void PosixSpawner::ReapFinished()
{
    mChildren.erase(std::remove_if(mChildren.begin(), mChildren.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       return waitpid(pid, &status, WNOHANG) != 0;
                                   }),
                    mChildren.end());
}

PosixSpawner& DefaultSpawner()
{
    static PosixSpawner spawner;
    return spawner;
}
