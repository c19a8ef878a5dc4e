// Starting outside programs: posix_spawnp with an argument vector, never a shell. Children that
// nobody waits for are reaped on later calls, without signal handlers in the host process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // Runs argv[0] (looked up on PATH) with argv; its standard output goes to outFd when that is 0 or
    // more, else to /dev/null; its input is /dev/null. Answers the child's id, or -1 with the reason
    // (an errno value) in *error.
    virtual pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) = 0;
    // Waits for a child this spawner started and answers its exit status, or -1 when it did not exit
    // normally or is unknown.
    virtual int Wait(pid_t pid) = 0;
};

class PosixSpawner : public ProcessSpawner {
public:
    pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) override;
    int Wait(pid_t pid) override;
    // Reaps every child started here that has ended and that nobody waits for.
    void ReapFinished();
    std::size_t Running() const { return mChildren.size(); }

private:
    std::vector<pid_t> mChildren;
};

// The process's spawner.
PosixSpawner& DefaultSpawner();
