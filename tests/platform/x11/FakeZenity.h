// A stand-in zenity first on PATH for chooser tests: it runs given shell lines, leaves its process
// id in a file, and prints what the test put in its answer file. Lines may touch "$0.closed" to show
// that it has closed its output or settled into never answering. The shell is /bin/sh unless given
// (that one clears the signal mask it starts with; bash keeps it).
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"

class FakeZenity {
public:
    explicit FakeZenity(const std::string& lines, const std::string& shell = "/bin/sh")
        : mPath("PATH", (mDir.Path() + ":" + std::getenv("PATH")).c_str())
    {
        std::ofstream script(mDir.File("zenity"));
        script << "#!" << shell << "\necho $$ > \"$0.pid\"\n" << lines << "\n";
        script.close();
        chmod(mDir.File("zenity").c_str(), 0755);
    }

    // What "$0.answer" holds.
    void SetAnswer(const std::string& text) const
    {
        std::ofstream(mDir.File("zenity.answer"), std::ios::binary) << text;
    }
    bool Closed() const { return access(mDir.File("zenity.closed").c_str(), F_OK) == 0; }
    // The process id it left, or -1 before it started.
    pid_t Pid() const
    {
        std::ifstream in(mDir.File("zenity.pid"));
        long pid = -1;
        return in >> pid ? pid_t(pid) : -1;
    }
    // Whether the process it ran in is gone (reaped: its id names no process).
    bool Gone() const
    {
        const pid_t pid = Pid();
        return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
    }
    std::string File(const std::string& name) const { return mDir.File(name); }

private:
    // First on PATH, a list split at colons.
    ostrel::test::TempDir mDir{"zenity", ostrel::test::PlainTempBase()};
    ostrel::test::ScopedEnv mPath;
};
