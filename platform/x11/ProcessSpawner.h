// Starting outside programs: posix_spawnp with an argument vector, never a shell. Children are reaped
// by polling without blocking, never with signal handlers in the host process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The exit status of a child that ended unseen: the system reaped it for a process that ignores
// SIGCHLD (a host may, and its children inherit that through exec), or another part of the process
// reaped it.
constexpr int kExitUnknown = -2;

class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    // Runs argv[0] (looked up on PATH) with argv; its standard output goes to outFd when that is 0 or
    // more, else to /dev/null; its input is /dev/null. It starts with the thread's own signal mask,
    // not SIGPIPE held by a SigpipeGuard. Answers the child's id, or -1 with the reason
    // (an errno value) in *error. Nobody learns how the child ends; it is reaped unseen.
    virtual pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) = 0;
    // As Spawn, but the caller learns how the child ends through Ended, and must ask until Ended
    // answers true: nothing else reaps it.
    virtual pid_t SpawnAwaited(const std::vector<std::string>& argv, int outFd, int* error) = 0;
    // Never blocks. True once an awaited child has ended, with its exit status in *status (-1 when a
    // signal ended it, kExitUnknown when it was reaped elsewhere); it is reaped and forgotten then.
    // False while it runs. For an id that is no awaited child of this spawner, true with -1.
    virtual bool Ended(pid_t pid, int* status) = 0;
    // Sends signal to an awaited child that Ended has not reported yet; nothing for any other id, nor
    // for a child reaped elsewhere (so a reaped child's id, reused by another process, is never
    // signalled).
    virtual void Signal(pid_t pid, int signal) = 0;
    // Kills an awaited child at once (SIGKILL) and leaves its reaping to the spawner, for a caller
    // that can no longer wait for its end; nothing for any other id.
    virtual void Abandon(pid_t pid) = 0;
};

class PosixSpawner : public ProcessSpawner {
public:
    PosixSpawner() = default;
    // Children still running are left to run.
    ~PosixSpawner() override;
    PosixSpawner(const PosixSpawner&) = delete;
    PosixSpawner& operator=(const PosixSpawner&) = delete;

    pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) override;
    pid_t SpawnAwaited(const std::vector<std::string>& argv, int outFd, int* error) override;
    bool Ended(pid_t pid, int* status) override;
    void Signal(pid_t pid, int signal) override;
    void Abandon(pid_t pid) override;
    // Reaps every child started by Spawn, or abandoned, that has ended.
    void ReapFinished();
    // Children not reaped yet, awaited or not.
    std::size_t Running() const { return mChildren.size(); }

private:
    struct Child {
        pid_t pid;
        bool awaited;
        // A descriptor naming the process itself, not its id, which the system may hand to another
        // process as soon as it reaps this one unseen; -1 where none could be had.
        int pidfd;
    };

    pid_t Start(const std::vector<std::string>& argv, int outFd, bool awaited, int* error);
    std::vector<Child>::iterator FindAwaited(pid_t pid);
    // Reaps the child without blocking: false while it runs; else true with its exit status as Ended
    // gives it, the descriptor closed.
    static bool Reaped(Child& child, int* status);
    static void Kill(const Child& child, int signal);

    std::vector<Child> mChildren;
};

// The process's spawner.
PosixSpawner& DefaultSpawner();

// Kills (SIGKILL) every awaited child that a PosixSpawner of this copy of the code started and has
// not reported ended, abandoned or forgotten with its spawner, for a process that ends at once (on a
// signal) and can no longer wait for them. Safe in a signal handler and on any thread: each child is
// reached through a process descriptor that is first checked to name a child of this process, so
// that an id the system handed on is never signalled. Children beyond the first 16 awaited at once
// are not reached.
void KillAwaitedChildren();
