// A stretch of the X layer's work in which a write to a server that has gone cannot raise SIGPIPE in
// the process: the calling thread holds SIGPIPE blocked meanwhile, and one that a write raised is taken
// back before the thread's mask is restored. The process's signal dispositions are never touched.
#pragma once

#include <signal.h>

class SigpipeGuard {
public:
    // The outermost guard of the thread blocks SIGPIPE and notes whether one was pending already;
    // guards inside it do nothing. Threads are guarded each on its own.
    SigpipeGuard();
    // The outermost guard takes back a SIGPIPE that became pending in its stretch (unless one was
    // pending before it began) and gives the thread its mask back.
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

    // Within a guard, a stretch that runs the host's own work (a nested loop of the host, a chooser
    // of the host's) or starts a program, which inherits the mask: the thread's mask is what it was
    // before the guards, as is its pending SIGPIPE, until the lift ends and the guard resumes. Outside
    // any guard it does nothing.
    class Lift {
    public:
        Lift();
        ~Lift();
        Lift(const Lift&) = delete;
        Lift& operator=(const Lift&) = delete;

    private:
        int mDepth;
    };

private:
    static void Begin();
    static void End();
};
