// Runs the ostrel-host program over a bundle and reads and writes the WAV files it works on.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/CopyFiles.h"
#include "support/ProgramRun.h"
#include "support/ShellQuoted.h"
#include "support/UnprivilegedBuild.h"

namespace ostrel::test {
// A run of ostrel-host: its exit code and what it wrote.
using HostRun = ProgramRun;

// The exit code of a run that was stopped at its time limit.
constexpr int kHostTimedOut = 124;

// Runs ostrel-host (the build's, or the program given) with the arguments as the shell splits them, in
// this process's folder and environment; the program's own path is quoted, whatever folder the build
// is in, and a path among the arguments is the caller's to quote (ShellQuoted) where it may hold a
// space. A time limit above 0 stops a run that takes longer (exit code kHostTimedOut), so that a
// hanging program fails its test instead of holding the suite.
inline HostRun RunHostProgram(const std::string& arguments, bool withErrors = true, int timeLimitSeconds = 0,
                              const std::string& program = OSTREL_HOST_PROGRAM)
{
    const std::string limit =
        timeLimitSeconds > 0 ? "timeout -k 5 " + std::to_string(timeLimitSeconds) + " " : std::string();
    const std::string command =
        limit + ShellQuoted(program) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The same over the bundle given with --bundle.
inline HostRun RunHost(const std::string& bundle, const std::string& arguments, bool withErrors = true,
                       int timeLimitSeconds = 0)
{
    return RunHostProgram("--bundle " + ShellQuoted(bundle) + " " + arguments, withErrors, timeLimitSeconds);
}

// Long enough to catch a hang, far longer than any render of a test file takes.
constexpr int kHangSeconds = 60;

// The same over the test bundle, its errors with its output, stopped after kHangSeconds: how the reader
// tests render the files they make.
inline HostRun RunTestHost(const std::string& arguments)
{
    return RunHost(OSTREL_TEST_BUNDLE, arguments, true, kHangSeconds);
}

// The same with ostrel-host and the bundle where RunUnprivileged's body finds them (ForUnprivileged),
// which the test asked for with OSTREL_NEED_UNPRIVILEGED_BUILD.
inline HostRun RunHostForUnprivileged(const std::string& bundle, const std::string& arguments,
                                      bool withErrors = true, int timeLimitSeconds = 0)
{
    return RunHostProgram("--bundle " + ShellQuoted(ForUnprivileged(bundle)) + " " + arguments, withErrors,
                          timeLimitSeconds, ForUnprivileged(OSTREL_HOST_PROGRAM));
}

// Starts ostrel-host over the bundle as a child of its own, with no input, its standard output dropped
// and its standard error written to errorsPath; its process id, or -1 when it could not start.
inline pid_t SpawnHost(const std::string& bundle, const std::vector<std::string>& arguments,
                       const std::string& errorsPath = "/dev/null")
{
    std::vector<std::string> all = {OSTREL_HOST_PROGRAM, "--bundle", bundle};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = ArgumentVector(all);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Runs ostrel-host over the bundle with a pseudo-terminal as its standard error (standard output
// dropped, no input) and answers what it wrote there, byte for byte (the terminal is raw: a line
// end stays "\n"). exitCode is -1 when it could not start.
inline HostRun RunHostOnTerminal(const std::string& bundle, const std::vector<std::string>& arguments)
{
    HostRun run;
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        return run;
    }
    const std::string side = ptsname(terminal);
    // Held open until the end, so that the terminal never reads as hung up before the child opens it.
    const int follower = open(side.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    pid_t pid = -1;
    if (follower >= 0 && tcgetattr(follower, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(follower, TCSANOW, &mode);
        pid = SpawnHost(bundle, arguments, side);
    }
    const int ended = pid >= 0 ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
    char buffer[4096];
    for (bool done = ended < 0; !done;) {
        pollfd watched[2] = {{terminal, POLLIN, 0}, {ended, POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            done = errno != EINTR;
            continue;
        }
        // Once the child ended, what it wrote is all in the terminal: read it to the end.
        done = (watched[1].revents & POLLIN) != 0;
        if (done) {
            fcntl(terminal, F_SETFL, O_NONBLOCK);
        }
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
            run.out.append(buffer, std::size_t(n));
            if (!done) {
                break;
            }
        }
    }
    int status = 0;
    if (pid >= 0 && waitpid(pid, &status, 0) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    for (const int fd : {ended, follower, terminal}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return run;
}

// Waits up to boundMs for the child to end and reaps it, its status (waitpid's) in *status; false
// when it still runs at the bound (it is left running, for the caller to end).
inline bool WaitForChild(pid_t pid, int boundMs, int* status)
{
    const int fd = int(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return false;
    }
    pollfd ended{fd, POLLIN, 0};
    const int ready = poll(&ended, 1, boundMs);
    close(fd);
    return ready == 1 && waitpid(pid, status, 0) == pid;
}

// Runs ostrel-host over the bundle as a child of its own, its output dropped, and answers its peak
// resident size in KiB (-1 when it failed).
inline long PeakResidentKiB(const std::string& bundle, const std::vector<std::string>& arguments)
{
    const pid_t pid = SpawnHost(bundle, arguments);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

// Interleaved float frames. A file that could not be written whole is removed and fails the test,
// naming a full folder as such.
inline void WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    const std::uintmax_t wanted = 44 + samples.size() * sizeof(float);
    errno = 0;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    int error = errno;
    if (!file && error == 0) {
        FAIL() << "cannot write " << path << ": " << sf_strerror(nullptr);
    }
    bool whole = false;
    if (file) {
        const sf_count_t frames = sf_count_t(samples.size() / std::size_t(channels));
        errno = 0;
        whole = sf_writef_float(file, samples.data(), frames) == frames;
        error = errno;
        whole = sf_close(file) == 0 && whole;
        error = error != 0 ? error : errno;
    }
    if (!whole) {
        // Gone before the room is measured, so that the message counts what was free for it.
        unlink(path.c_str());
        FAIL() << WriteFailure(path, wanted, error);
    }
}

inline std::vector<float> ReadWav(const std::string& path, int* channels)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return {};
    }
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    *channels = info.channels;
    return samples;
}
// What libsndfile reads of a file, every frame it gives up to the first read that gives none (where a
// file's header counts more than it gives, or counts none); none where it does not open the file, which
// sf_strerror then says why of.
inline std::optional<std::vector<float>> ReadByLibsndfile(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return std::nullopt;
    }
    std::vector<float> samples, block(std::size_t(1024 * info.channels));
    for (sf_count_t got; (got = sf_readf_float(file, block.data(), 1024)) > 0;) {
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
    }
    sf_close(file);
    return samples;
}

// The lines of a run's output that hold a warning, in order.
inline std::vector<std::string> WarningLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        if (line.find("warning") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}
} // namespace ostrel::test
