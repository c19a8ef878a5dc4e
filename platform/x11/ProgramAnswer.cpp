// Reading a program's answer with a bound and reaping it on loop turns.
#include "platform/x11/ProgramAnswer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/x11/HostLoop.h"
#include "platform/x11/ProcessSpawner.h"
#include "platform/x11/SigpipeGuard.h"

namespace {

// While a program's end is awaited the loop turns at least this often to ask for it.
constexpr long kReapPollUs = 10000;
// The line end a program may put after its answer: CR LF at most.
constexpr std::size_t kLineEnd = 2;

// Answers whether there were any.
bool TrimLineEnds(std::string* text)
{
    const std::size_t size = text->size();
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
        text->pop_back();
    }
    return text->size() != size;
}

enum class Reading { Running, OutputEnded, TooLong };

// Reads the output while the loop turns, until it ends, passes the bound or cancelled answers true.
Reading ReadOutput(HostLoop& loop, int fd, std::size_t limit, const std::function<bool()>& cancelled,
                   std::string* output, bool* lineEnded)
{
    Reading reading = Reading::Running;
    const int watch = loop.WatchFd(fd, [&] {
        char buffer[4096];
        const std::size_t room = std::min(sizeof buffer, limit + kLineEnd + 1 - output->size());
        const ssize_t n = read(fd, buffer, room);
        if (n > 0) {
            output->append(buffer, std::size_t(n));
            if (output->size() > limit + kLineEnd) {
                reading = Reading::TooLong;
            }
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            reading = Reading::OutputEnded;
        }
    });
    if (watch < 0) {
        return reading; // nothing can be read: taken as cancelled
    }
    {
        const SigpipeGuard::Lift hostsOwn;
        loop.RunModal([&] { return reading != Reading::Running || (cancelled && cancelled()); });
    }
    loop.UnwatchFd(watch);
    if (reading == Reading::OutputEnded) {
        *lineEnded = TrimLineEnds(output);
        if (output->size() > limit) {
            reading = Reading::TooLong;
        }
    }
    return reading;
}

// Waits, turning the loop, until the program has ended and been reaped. One that still runs gets a
// grace to exit by itself when mayExitByItself, then SIGTERM, and SIGKILL a grace after that. Answers
// whether it ended without a signal from here; its exit status goes to *status.
bool Reap(HostLoop& loop, ProcessSpawner& spawner, pid_t pid, bool mayExitByItself, int* status)
{
    if (spawner.Ended(pid, status)) {
        return true;
    }
    int signals = 0;
    const auto nextSignal = [&] {
        if (signals < 2) {
            spawner.Signal(pid, ++signals == 1 ? SIGTERM : SIGKILL);
        }
    };
    if (!mayExitByItself) {
        nextSignal();
    }
    const int grace = loop.AddTimer(kProgramGraceUs, nextSignal);
    if (grace < 0) {
        // Without a timer there is no grace to give.
        nextSignal();
        nextSignal();
    }
    const int turns = loop.AddTimer(kReapPollUs, [] {});
    bool ended = false;
    {
        const SigpipeGuard::Lift hostsOwn;
        loop.RunModal([&] { return ended || (ended = spawner.Ended(pid, status)); });
    }
    loop.RemoveTimer(turns);
    if (grace >= 0) {
        loop.RemoveTimer(grace);
    }
    if (!ended) {
        // The loop stopped turning (it is ending): nothing can wait here any more.
        spawner.Abandon(pid);
        *status = -1;
        return false;
    }
    return signals == 0;
}

} // namespace

ProgramAnswer RunForAnswer(HostLoop& loop, ProcessSpawner& spawner, const std::vector<std::string>& argv,
                           std::size_t limit, const std::function<bool()>& cancelled)
{
    ProgramAnswer answer;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        answer.error = errno;
        return answer;
    }
    const pid_t pid = spawner.SpawnAwaited(argv, fds[1], &answer.error);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return answer;
    }
    std::string output;
    bool lineEnded = false;
    const Reading reading = ReadOutput(loop, fds[0], limit, cancelled, &output, &lineEnded);
    // Closed before the wait: a program still writing meets a closed pipe.
    close(fds[0]);
    const bool outputEnded = reading == Reading::OutputEnded;
    const bool byItself = Reap(loop, spawner, pid, outputEnded, &answer.status);
    if (reading == Reading::TooLong) {
        answer.end = ProgramAnswer::End::TooLong;
    } else if (!outputEnded) {
        answer.end = ProgramAnswer::End::Cancelled;
    } else {
        answer.end = byItself ? ProgramAnswer::End::Exited : ProgramAnswer::End::Ended;
        answer.text = std::move(output);
        answer.lineEnded = lineEnded;
    }
    if (answer.end != ProgramAnswer::End::Exited) {
        answer.status = -1;
    }
    return answer;
}

bool Answered(const ProgramAnswer& answer)
{
    if (answer.end != ProgramAnswer::End::Exited) {
        return false;
    }
    return answer.status == 0 || (answer.status == kExitUnknown && answer.lineEnded && !answer.text.empty());
}
