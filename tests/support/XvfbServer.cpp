// Starting and stopping a private Xvfb.
#include "support/XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

// Launches Xvfb as a child process and learns its display number through a pipe the child holds as
// descriptor 3. The constructor blocks until the number's newline arrives, a wait fails or the
// pipe ends. A failure leaves its text in mError and mDisplay empty, so callers check Running()
// first. Once the spawn succeeds mPid stays set even if startup fails, and the destructor still
// ends the child.
extern char** environ;

namespace ostrel::test {

namespace {

// Limits each poll, so the wait starts anew after a partial read.
constexpr int kStartTimeoutMs = 15000;

} // namespace

XvfbServer::XvfbServer(int width, int height, const std::string& framebufferDir)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        mError = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: the server would otherwise restart (refusing connections meanwhile) whenever its last
    // client leaves, which happens between tests.
    std::vector<std::string> args = {"Xvfb",     "-displayfd", "3", "-nolisten", "tcp",
                                     "-noreset", "-screen",    "0", screen};
    if (!framebufferDir.empty()) {
        args.insert(args.end(), {"-fbdir", framebufferDir, "-wr"});
    }
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn
    // returns.
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end left open, read would not see end of file when the server
    // exits early.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        // posix_spawnp returns its error number, so errno is not consulted.
        mError = std::string("cannot run Xvfb: ") + std::strerror(rc);
        return;
    }
    mPid = pid;
    // The server writes its display number and a newline once it is ready.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        if (poll(&p, 1, kStartTimeoutMs) <= 0) {
            mError = "Xvfb did not report a display";
            break;
        }
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            mError = "Xvfb ended before it was ready";
            break;
        }
        number.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    if (mError.empty()) {
        // "99\n" becomes ":99".
        mDisplay = ":" + number.substr(0, number.find('\n'));
    }
}

XvfbServer::~XvfbServer()
{
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        int status = 0;
        // Reaps the child, blocking until it exits; a stopped server acts on SIGTERM only once
        // continued.
        waitpid(mPid, &status, 0);
    }
}

XvfbServer& SharedXvfb()
{
    static XvfbServer server;
    return server;
}

} // namespace ostrel::test
