// SIGPIPE held per thread around the X layer's writes, and taken back when a write raised it.
#include "platform/x11/SigpipeGuard.h"

#include <pthread.h>

#include <ctime>

namespace {

// Per thread: how many guards are open, the mask before the outermost one, and whether SIGPIPE was
// pending when it began.
thread_local int tDepth = 0;
thread_local sigset_t tMaskBefore;
thread_local bool tPendingBefore = false;

sigset_t PipeOnly()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool PipePending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

void SigpipeGuard::Begin()
{
    const sigset_t pipe = PipeOnly();
    pthread_sigmask(SIG_BLOCK, &pipe, &tMaskBefore);
    tPendingBefore = PipePending();
}

void SigpipeGuard::End()
{
    // Taken back while still blocked: unblocked first, it would be delivered at once.
    if (!tPendingBefore && PipePending()) {
        const sigset_t pipe = PipeOnly();
        const timespec now{};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &tMaskBefore, nullptr);
}

SigpipeGuard::SigpipeGuard()
{
    if (tDepth++ == 0) {
        Begin();
    }
}

SigpipeGuard::~SigpipeGuard()
{
    if (--tDepth == 0) {
        End();
    }
}

SigpipeGuard::Lift::Lift() : mDepth(tDepth)
{
    if (mDepth > 0) {
        End();
        tDepth = 0;
    }
}

SigpipeGuard::Lift::~Lift()
{
    if (mDepth > 0) {
        Begin();
        tDepth = mDepth;
    }
}
