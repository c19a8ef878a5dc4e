// The desktop services the GUI asks for: choosing a file (interactively through zenity, or from a
// script's answers) and opening a link with the desktop's opener.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class HostLoop;
class ProcessSpawner;

struct FileRequest {
    bool save = false;
    // Start folder ("~" at its start stands for $HOME) and suggested name; either may be empty.
    std::string folder;
    std::string name;
    // Extensions without the dot.
    std::vector<std::string> extensions;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file's full path in *path; false, *path emptied, when the user cancels or no choice
    // could be offered.
    virtual bool Choose(const FileRequest& request, std::string* path) = 0;
};

// Runs "zenity --file-selection" and reads the answer from a pipe while the host's loop keeps
// running. Without zenity it answers cancel and reports why through the alert function.
class ZenityFileChooser : public FileChooser {
public:
    using Alert = std::function<void(const std::string& text)>;

    ZenityFileChooser(HostLoop& loop, ProcessSpawner& spawner, Alert alert);
    bool Choose(const FileRequest& request, std::string* path) override;

    // The argument vector for a request (for checking; no shell ever sees it).
    static std::vector<std::string> Arguments(const FileRequest& request);

private:
    HostLoop& mLoop;
    ProcessSpawner& mSpawner;
    Alert mAlert;
};

// Answers from a queue that a script fills; a request that finds the queue empty runs the host's
// loop until an answer arrives (the script goes on inside it).
class ScriptedFileChooser : public FileChooser {
public:
    explicit ScriptedFileChooser(HostLoop& loop) : mLoop(loop) {}
    bool Choose(const FileRequest& request, std::string* path) override;

    // A path, or nullopt for cancel.
    void Answer(std::optional<std::string> path) { mAnswers.push_back(std::move(path)); }
    // The requests seen so far.
    const std::vector<FileRequest>& Requests() const { return mRequests; }
    bool Waiting() const { return mWaiting; }

private:
    HostLoop& mLoop;
    std::deque<std::optional<std::string>> mAnswers;
    std::vector<FileRequest> mRequests;
    bool mWaiting = false;
};

// "~" or "~/..." with $HOME put in; other texts unchanged.
std::string ExpandHome(const std::string& path);

// Opens text with xdg-open (an argument vector, never a shell). An empty text, or one that starts
// with "-" (it would be read as an option), opens nothing and answers false; otherwise the answer
// is whether the opener could be started.
bool OpenLinkWith(ProcessSpawner& spawner, const std::string& text);
