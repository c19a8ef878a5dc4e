// A private virtual X server for window tests and benchmarks: Xvfb on a free display number (found
// by the server itself through -displayfd), no TCP listener, stopped with its owner.
#pragma once

#include <string>

#include <sys/types.h>

namespace ostrel::test {

class XvfbServer {
public:
    // Starts the server and waits until it accepts connections; Running() tells whether it did,
    // Error() why not. With a framebuffer folder the server keeps its screen in a file there
    // (XvfbFramebuffer reads it), and its root window is white.
    explicit XvfbServer(int width = 1920, int height = 1200, const std::string& framebufferDir = "");
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return mPid > 0 && !mDisplay.empty(); }
    // The display name, ":N".
    const std::string& Display() const { return mDisplay; }
    const std::string& Error() const { return mError; }
    // The server's process, for a test that stops it (SIGSTOP) to stand for a display that never
    // answers; it must be continued (SIGCONT) before the server is stopped for good. -1 when none.
    pid_t Pid() const { return mPid; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
    std::string mError;
};

// One server per process, started at the first call.
XvfbServer& SharedXvfb();

} // namespace ostrel::test
