// The desktop services the GUI asks for: choosing a file or a colour (interactively through zenity,
// or from a script's answers) and opening a link with the desktop's opener.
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

// Asked on every loop turn while a zenity chooser runs: true cancels it (the editor is closing).
using ChooserCancelled = std::function<bool()>;

// Runs "zenity --file-selection" and reads the answer from a pipe while the host's loop keeps
// running. Without zenity it answers cancel and reports why through the alert function. An answer
// longer than a path can be (PATH_MAX) is a cancel, told on standard error; a zenity that keeps
// running after closing its output is ended, and its answer is a cancel too. A zenity reaped
// elsewhere (a host that ignores SIGCHLD) still answers by the line it printed (see Answered).
class ZenityFileChooser : public FileChooser {
public:
    using Alert = std::function<void(const std::string& text)>;

    ZenityFileChooser(HostLoop& loop, ProcessSpawner& spawner, Alert alert, ChooserCancelled cancelled = {});
    bool Choose(const FileRequest& request, std::string* path) override;

    // The argument vector for a request (for checking; no shell ever sees it).
    static std::vector<std::string> Arguments(const FileRequest& request);

private:
    HostLoop& mLoop;
    ProcessSpawner& mSpawner;
    Alert mAlert;
    ChooserCancelled mCancelled;
};

// A script's answers to a dialog, in order: a request that finds none queued runs the host's loop
// until one arrives (the script goes on inside it).
template <typename Answer> class ScriptedAnswers {
public:
    explicit ScriptedAnswers(HostLoop& loop) : mLoop(loop) {}

    // An answer, or nullopt for cancel.
    void Add(std::optional<Answer> answer);
    // The next answer; nullopt for a cancel, or when the loop was told to quit while waiting.
    std::optional<Answer> Next();
    bool Waiting() const { return mWaiting; }

private:
    HostLoop& mLoop;
    std::deque<std::optional<Answer>> mAnswers;
    bool mWaiting = false;
};

class ScriptedFileChooser : public FileChooser {
public:
    explicit ScriptedFileChooser(HostLoop& loop) : mAnswers(loop) {}
    bool Choose(const FileRequest& request, std::string* path) override;

    // A path, or nullopt for cancel.
    void Answer(std::optional<std::string> path);
    // The requests seen so far.
    const std::vector<FileRequest>& Requests() const { return mRequests; }
    bool Waiting() const { return mAnswers.Waiting(); }

private:
    ScriptedAnswers<std::string> mAnswers;
    std::vector<FileRequest> mRequests;
};

// A colour of the desktop's chooser: red, green and blue, each 0 to 255.
struct RgbColor {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const RgbColor& other) const = default;
};

class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    // Offers *color under the prompt (the chooser's title). True with the chosen colour in *color;
    // false, *color unchanged, when the user cancels or no choice could be offered.
    virtual bool Choose(const std::string& prompt, RgbColor* color) = 0;
};

// Runs "zenity --color-selection" and reads the answer while the host's loop keeps running.
// Without zenity it answers cancel; an answer longer than any colour text is a cancel, told on
// standard error. A zenity reaped elsewhere answers as the file chooser's does.
class ZenityColorChooser : public ColorChooser {
public:
    ZenityColorChooser(HostLoop& loop, ProcessSpawner& spawner, ChooserCancelled cancelled = {})
        : mLoop(loop), mSpawner(spawner), mCancelled(std::move(cancelled))
    {
    }
    bool Choose(const std::string& prompt, RgbColor* color) override;

    // The argument vector for a request (for checking; no shell ever sees it).
    static std::vector<std::string> Arguments(const std::string& prompt, const RgbColor& color);
    // zenity's answer: "rgb(R,G,B)" or "rgba(R,G,B,A)" with decimal channels 0 to 255 and an alpha of
    // digits and at most one point (ignored), or "#RRGGBB"; false, *color unchanged, for anything
    // else, a channel beyond 255 included however many digits it has.
    static bool ParseColor(const std::string& text, RgbColor* color);

private:
    HostLoop& mLoop;
    ProcessSpawner& mSpawner;
    ChooserCancelled mCancelled;
};

class ScriptedColorChooser : public ColorChooser {
public:
    explicit ScriptedColorChooser(HostLoop& loop) : mAnswers(loop) {}
    bool Choose(const std::string& prompt, RgbColor* color) override;

    // A colour, or nullopt for cancel.
    void Answer(std::optional<RgbColor> color) { mAnswers.Add(color); }
    // The prompts seen so far.
    const std::vector<std::string>& Prompts() const { return mPrompts; }
    bool Waiting() const { return mAnswers.Waiting(); }

private:
    ScriptedAnswers<RgbColor> mAnswers;
    std::vector<std::string> mPrompts;
};

// "~" or "~/..." with $HOME put in; other texts unchanged.
std::string ExpandHome(const std::string& path);

// Opens text with xdg-open (an argument vector, never a shell). An empty text, or one that starts
// with "-" (it would be read as an option), opens nothing and answers false; otherwise the answer
// is whether the opener could be started.
bool OpenLinkWith(ProcessSpawner& spawner, const std::string& text);
