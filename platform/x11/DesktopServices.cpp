// File choosers (zenity, scripted) and the link opener.
#include "platform/x11/DesktopServices.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/x11/HostLoop.h"
#include "platform/x11/ProcessSpawner.h"
#include "platform/x11/ProgramAnswer.h"

namespace {

// zenity exits with 127 from the spawned child when it is missing.
constexpr int kMissingProgram = 127;
constexpr const char* kNoChooser = "The file dialog cannot open: the program zenity was not found.";
// The longest answers taken: a path (PATH_MAX counts the C string's end) and a colour text, whose
// longest form "rgba(255,255,255,0.498039215686)" is about half this.
constexpr std::size_t kPathLimit = PATH_MAX - 1;
constexpr std::size_t kColorLimit = 64;

// Reports only on standard error; no alert is raised for an answer that was too long.
void TellTooLong(const char* what, std::size_t limit)
{
    std::fprintf(stderr, "Ostrel: the %s's answer is longer than %zu bytes: taken as a cancel\n", what,
                 limit);
}

// Decimal digits (at least one) at *s, their value at most max; *s moves past them.
bool ReadBounded(const char** s, int max, int* value)
{
    // Works on a copy of the position, so a failed read leaves both *s and *value as they were.
    const char* p = *s;
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checking after each digit keeps v from overflowing on a long run: with max 255, "256"
        // goes 2, 25, 256 and stops there, while "0255" still reads as 255.
        if (v > max) {
            return false;
        }
    }
    if (p == *s) {
        return false;
    }
    *s = p;
    *value = int(v);
    return true;
}

// Moves *s past expected only on a full match; a mismatch leaves it in place, so the caller can
// try another text at the same spot.
bool ReadText(const char** s, const char* expected)
{
    const std::size_t n = std::strlen(expected);
    if (std::strncmp(*s, expected, n) != 0) {
        return false;
    }
    *s += n;
    return true;
}

// Digits with at most one point among or after them: the alpha of an "rgba" answer, read without
// the locale's decimal sign.
bool SkipAlpha(const char** s)
{
    const char* p = *s;
    bool digits = false, point = false;
    // A second point ends the loop and is left for the caller's ")" test to refuse. "." alone has
    // no digit and fails.
    for (; (*p >= '0' && *p <= '9') || (*p == '.' && !point); ++p) {
        point = point || *p == '.';
        digits = digits || *p != '.';
    }
    *s = p;
    return digits;
}

// "rgb(R,G,B)" or "rgba(R,G,B,A)", the whole text.
bool ParseRgbFunction(const char* s, RgbColor* color)
{
    // "rgb(1,2,3)" fails this first try at its fourth character without moving s, so the "rgb("
    // try below starts from the beginning again.
    const bool alpha = ReadText(&s, "rgba(");
    // Channels gather in a local, so *color stays unchanged when a later part of the text fails.
    RgbColor c;
    if ((!alpha && !ReadText(&s, "rgb(")) || !ReadBounded(&s, 255, &c.red) || !ReadText(&s, ",") ||
        !ReadBounded(&s, 255, &c.green) || !ReadText(&s, ",") || !ReadBounded(&s, 255, &c.blue) ||
        (alpha && (!ReadText(&s, ",") || !SkipAlpha(&s))) || !ReadText(&s, ")") || *s != '\0') {
        return false;
    }
    *color = c;
    return true;
}

} // namespace

std::string ExpandHome(const std::string& path)
{
    // "~name/..." is returned as it stands: only a "~" that is alone or followed by "/" is
    // expanded, as "~/a" to "/home/me/a" when HOME is "/home/me".
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) {
        return path;
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + path.substr(1);
}

ZenityFileChooser::ZenityFileChooser(HostLoop& loop, ProcessSpawner& spawner, Alert alert,
                                     ChooserCancelled cancelled)
    : mLoop(loop), mSpawner(spawner), mAlert(std::move(alert)), mCancelled(std::move(cancelled))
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
    // Folder and name become one path: "/tmp/a" and "b.png" give "--filename=/tmp/a/b.png". The
    // added slash also marks a folder without a name as a folder to open, not a file called "a".
    // With both empty the option is left out.
    std::string start = ExpandHome(request.folder);
    if (!start.empty() && start.back() != '/') {
        start += '/';
    }
    start += request.name;
    if (!start.empty()) {
        args.push_back("--filename=" + start);
    }
    // One argument holds all patterns, parted by spaces: "png" and "jpg" give "--file-filter=*.png
    // *.jpg".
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
    // Emptied before anything can fail, so every false return below leaves *path empty.
    path->clear();
    const ProgramAnswer answer = RunForAnswer(mLoop, mSpawner, Arguments(request), kPathLimit, mCancelled);
    // A missing zenity shows in two ways: the spawn itself fails with ENOENT, or a child starts
    // and exits with 127. Both lead to the same alert text.
    const bool missing = (answer.end == ProgramAnswer::End::NotStarted && answer.error == ENOENT) ||
                         (answer.end == ProgramAnswer::End::Exited && answer.status == kMissingProgram);
    if (answer.end == ProgramAnswer::End::NotStarted || missing) {
        if (mAlert) {
            mAlert(missing ? kNoChooser : "The file dialog cannot open.");
        }
        return false;
    }
    if (answer.end == ProgramAnswer::End::TooLong) {
        TellTooLong("file dialog", kPathLimit);
    }
    // A NUL would cut the path short of what zenity named.
    if (!Answered(answer) || answer.text.empty() || answer.text.find('\0') != std::string::npos) {
        return false;
    }
    *path = answer.text;
    return true;
}

template <typename Answer> void ScriptedAnswers<Answer>::Add(std::optional<Answer> answer)
{
    // Only queues the answer. A Next that is waiting finds it through its loop condition; a queued
    // nullopt counts as an entry too, so a cancel also ends the wait.
    mAnswers.push_back(std::move(answer));
}

template <typename Answer> std::optional<Answer> ScriptedAnswers<Answer>::Next()
{
    if (mAnswers.empty()) {
        // True only while the nested loop runs, which lets a script see that a dialog is waiting
        // before it adds an answer.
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

// The template's member bodies are in this file, so other files can link only against the types
// instantiated here. A further Answer type needs its own line.
template class ScriptedAnswers<std::string>;
template class ScriptedAnswers<RgbColor>;

void ScriptedFileChooser::Answer(std::optional<std::string> path)
{
    mAnswers.Add(std::move(path));
}

bool ScriptedFileChooser::Choose(const FileRequest& request, std::string* path)
{
    path->clear();
    // Recorded before the wait, so a script running inside the nested loop can already read the
    // request it is about to answer.
    mRequests.push_back(request);
    const std::optional<std::string> answer = mAnswers.Next();
    // A queued empty path counts as a cancel, just like nullopt.
    if (!answer || answer->empty()) {
        return false;
    }
    *path = *answer;
    return true;
}

std::vector<std::string> ZenityColorChooser::Arguments(const std::string& prompt, const RgbColor& color)
{
    char start[64];
    // The current colour is the chooser's starting one. Even three ints of 11 characters make a
    // text of 48, so the buffer cannot cut it.
    std::snprintf(start, sizeof start, "--color=rgb(%d,%d,%d)", color.red, color.green, color.blue);
    return {"zenity", "--color-selection", "--title=" + prompt, start};
}

bool ZenityColorChooser::ParseColor(const std::string& text, RgbColor* color)
{
    // The digits are checked before strtoul, which would accept a sign or blanks and stop quietly
    // at the first bad character.
    if (text.size() == 7 && text[0] == '#' &&
        text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        // "#ff8000" becomes 0xff8000, and the shifts give red 255, green 128, blue 0.
        const unsigned long rgb = std::strtoul(text.c_str() + 1, nullptr, 16);
        *color = RgbColor{int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
        return true;
    }
    // A NUL inside the text would end the C string early.
    return text.find('\0') == std::string::npos && ParseRgbFunction(text.c_str(), color);
}

bool ZenityColorChooser::Choose(const std::string& prompt, RgbColor* color)
{
    // *color goes in as the starting colour and is written only by a successful ParseColor. Unlike
    // the file chooser, this one has no alert, so a zenity that cannot start looks like a plain
    // cancel.
    const ProgramAnswer answer =
        RunForAnswer(mLoop, mSpawner, Arguments(prompt, *color), kColorLimit, mCancelled);
    if (answer.end == ProgramAnswer::End::TooLong) {
        TellTooLong("colour chooser", kColorLimit);
    }
    return Answered(answer) && ParseColor(answer.text, color);
}

bool ScriptedColorChooser::Choose(const std::string& prompt, RgbColor* color)
{
    // Recorded before the wait, as the file chooser does with its requests.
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
    // Only the start is judged: how xdg-open ends, and the error code of a failed start, do not
    // reach the caller.
    return spawner.Spawn({"xdg-open", text}, -1, &error) >= 0;
}
