// File choosers (zenity, scripted) and the link opener.
#include "platform/x11/DesktopServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/x11/HostLoop.h"
#include "platform/x11/ProcessSpawner.h"

namespace {

// zenity exits with 127 from the spawned child when it is missing.
constexpr int kMissingProgram = 127;
constexpr const char* kNoChooser = "The file dialog cannot open: the program zenity was not found.";

} // namespace

std::string ExpandHome(const std::string& path)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) {
        return path;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

ZenityFileChooser::ZenityFileChooser(HostLoop& loop, ProcessSpawner& spawner, Alert alert)
    : mLoop(loop), mSpawner(spawner), mAlert(std::move(alert))
{
}

std::vector<std::string> ZenityFileChooser::Arguments(const FileRequest& request)
{
    std::vector<std::string> args = {"zenity", "--file-selection"};
    if (request.save) {
        args.push_back("--save");
        // With an extension the caller adds it and asks about the name it will write.
        if (request.extensions.empty()) {
            args.push_back("--confirm-overwrite");
        }
    }
    std::string start = ExpandHome(request.folder);
    if (!start.empty() && start.back() != '/') {
        start += '/';
    }
    start += request.name;
    if (!start.empty()) {
        args.push_back("--filename=" + start);
    }
    if (!request.extensions.empty()) {
        std::string filter = "--file-filter=";
        for (std::size_t i = 0; i < request.extensions.size(); ++i) {
            filter += (i ? " *." : "*.") + request.extensions[i];
        }
        args.push_back(filter);
    }
    return args;
}

bool ZenityFileChooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    int error = 0;
    const pid_t pid = mSpawner.Spawn(Arguments(request), fds[1], &error);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        if (mAlert) {
            mAlert(error == ENOENT ? kNoChooser : "The file dialog cannot open.");
        }
        return false;
    }
    std::string output;
    bool ended = false;
    const int watch = mLoop.WatchFd(fds[0], [&] {
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            ended = true;
        }
    });
    if (watch >= 0) {
        mLoop.RunModal([&] { return ended; });
        mLoop.UnwatchFd(watch);
    }
    close(fds[0]);
    const int status = mSpawner.Wait(pid);
    if (status == kMissingProgram) {
        if (mAlert) {
            mAlert(kNoChooser);
        }
        return false;
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.pop_back();
    }
    if (status != 0 || output.empty()) {
        return false;
    }
    *path = output;
    return true;
}

bool ScriptedFileChooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    mRequests.push_back(request);
    if (mAnswers.empty()) {
        mWaiting = true;
        mLoop.RunModal([this] { return !mAnswers.empty(); });
        mWaiting = false;
    }
    if (mAnswers.empty()) {
        return false; // the loop was told to quit
    }
    std::optional<std::string> answer = std::move(mAnswers.front());
    mAnswers.pop_front();
    if (!answer || answer->empty()) {
        return false;
    }
    *path = *answer;
    return true;
}

bool OpenLinkWith(ProcessSpawner& spawner, const std::string& text)
{
    if (text.empty() || text[0] == '-') {
        return false;
    }
    int error = 0;
    return spawner.Spawn({"xdg-open", text}, -1, &error) >= 0;
}
