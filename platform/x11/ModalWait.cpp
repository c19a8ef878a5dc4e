// The process's count of running modal waits.
#include "platform/x11/ModalWait.h"

namespace {

// Touched by the main thread alone, as every window of the process is.
int gRunning = 0;

} // namespace

ModalWait::ModalWait()
{
    ++gRunning;
}

ModalWait::~ModalWait()
{
    --gRunning;
}

bool ModalWait::Running()
{
    return gRunning > 0;
}
