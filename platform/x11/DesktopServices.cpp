// File choosers (zenity, scripted) and the link opener.
#include "platform/x11/DesktopServices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/x11/HostLoop.h"
#include "platform/x11/ProcessSpawner.h"

namespace {

// zenity exits with 127 from the spawned child when it is missing.
constexpr int kMissingProgram = 127;
constexpr const char* kNoChooser = "The file dialog cannot open: the program zenity was not found.";

// A program's one-line answer without its line end.
void TrimLineEnd(std::string* text)
{
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) {
        text->pop_back();
    }
}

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

int RunForOutput(HostLoop& loop, ProcessSpawner& spawner, const std::vector<std::string>& argv,
                 std::string* output, int* error)
{
    output->clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = errno;
        return -1;
    }
    const pid_t pid = spawner.Spawn(argv, fds[1], error);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    bool ended = false;
    const int watch = loop.WatchFd(fds[0], [&] {
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            output->append(buffer, std::size_t(n));
        } else if (n == 0 || errno != EINTR) {
            ended = true;
        }
    });
    if (watch >= 0) {
        loop.RunModal([&] { return ended; });
        loop.UnwatchFd(watch);
    }
    close(fds[0]);
    return spawner.Wait(pid);
}

bool ZenityFileChooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    std::string output;
    int error = 0;
    const int status = RunForOutput(mLoop, mSpawner, Arguments(request), &output, &error);
    if (status < 0 && error != 0) {
        if (mAlert) {
            mAlert(error == ENOENT ? kNoChooser : "The file dialog cannot open.");
        }
        return false;
    }
    if (status == kMissingProgram) {
        if (mAlert) {
            mAlert(kNoChooser);
        }
        return false;
    }
    TrimLineEnd(&output);
    if (status != 0 || output.empty()) {
        return false;
    }
    *path = output;
    return true;
}

template <typename Answer> void ScriptedAnswers<Answer>::Add(std::optional<Answer> answer)
{
    mAnswers.push_back(std::move(answer));
}

template <typename Answer> std::optional<Answer> ScriptedAnswers<Answer>::Next()
{
    if (mAnswers.empty()) {
        mWaiting = true;
        mLoop.RunModal([this] { return !mAnswers.empty(); });
        mWaiting = false;
    }
    if (mAnswers.empty()) {
        return std::nullopt; // the loop was told to quit
    }
    std::optional<Answer> answer = std::move(mAnswers.front());
    mAnswers.pop_front();
    return answer;
}

template class ScriptedAnswers<std::string>;
template class ScriptedAnswers<RgbColor>;

void ScriptedFileChooser::Answer(std::optional<std::string> path)
{
    mAnswers.Add(std::move(path));
}

bool ScriptedFileChooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    mRequests.push_back(request);
    const std::optional<std::string> answer = mAnswers.Next();
    if (!answer || answer->empty()) {
        return false;
    }
    *path = *answer;
    return true;
}

std::vector<std::string> ZenityColorChooser::Arguments(const std::string& prompt, const RgbColor& color)
{
    char start[64];
    std::snprintf(start, sizeof start, "--color=rgb(%d,%d,%d)", color.red, color.green, color.blue);
    return {"zenity", "--color-selection", "--title=" + prompt, start};
}

bool ZenityColorChooser::ParseColor(const std::string& text, RgbColor* color)
{
    int r = -1, g = -1, b = -1, used = 0;
    double alpha = 0;
    const char* s = text.c_str();
    bool parsed = (std::sscanf(s, "rgb(%d,%d,%d)%n", &r, &g, &b, &used) == 3) ||
                  (std::sscanf(s, "rgba(%d,%d,%d,%lf)%n", &r, &g, &b, &alpha, &used) == 4);
    if (!parsed && text.size() == 7 && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        const unsigned long rgb = std::strtoul(s + 1, nullptr, 16);
        r = int(rgb >> 16 & 0xff);
        g = int(rgb >> 8 & 0xff);
        b = int(rgb & 0xff);
        used = 7;
        parsed = true;
    }
    const auto channel = [](int v) { return v >= 0 && v <= 255; };
    if (!parsed || std::size_t(used) != text.size() || !channel(r) || !channel(g) || !channel(b)) {
        return false;
    }
    *color = RgbColor{r, g, b};
    return true;
}

bool ZenityColorChooser::Choose(const std::string& prompt, RgbColor* color)
{
    std::string output;
    int error = 0;
    if (RunForOutput(mLoop, mSpawner, Arguments(prompt, *color), &output, &error) != 0) {
        return false;
    }
    TrimLineEnd(&output);
    return ParseColor(output, color);
}

bool ScriptedColorChooser::Choose(const std::string& prompt, RgbColor* color)
{
    mPrompts.push_back(prompt);
    const std::optional<RgbColor> answer = mAnswers.Next();
    if (!answer) {
        return false;
    }
    *color = *answer;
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
