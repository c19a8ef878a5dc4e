// A test's part run as nobody in a child process, its answer sent back through a pipe.
#include "support/Unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/EndForkedChild.h"
#include "support/EnvironmentSwitch.h"
#include "support/TempDir.h"

namespace ostrel::test {

namespace {

constexpr const char* kRequiredSwitch = "OSTREL_TEST_REQUIRE_UNPRIVILEGED";

bool BecomeNobody()
{
    return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0);
}

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += std::size_t(n);
    }
}

// What a child that ran its body or failed its setup sends: the leading byte that says so, then the
// answer.
std::string Answered(const std::string& answer)
{
    std::string sent(1, '+');
    return sent.append(answer);
}

} // namespace

std::string RunUnprivileged(const std::function<std::string()>& body,
                            const std::function<std::string()>& setup)
{
    // The child's own temporary folder: where the tests run as root, $TMPDIR is a folder that root
    // alone may write, and what the child makes there (a TempDir, a shim's link) it could not make.
    const TempDir own("unprivileged");
    if (!GiveToUnprivileged(own.Path())) {
        return "the child's folder " + own.Path() + " could not be given to nobody: " + std::strerror(errno);
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return "no pipe to the child";
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return "no child";
    }
    if (child == 0) {
        close(fds[0]);
        EndForkedChild([&] {
            setenv("TMPDIR", own.Path().c_str(), 1);
            // A leading byte says whether the body ran, so that a child that died in it is told apart.
            const std::string failedSetup = setup ? setup() : std::string();
            if (!failedSetup.empty()) {
                WriteAll(fds[1], Answered(failedSetup));
            } else {
                WriteAll(fds[1], BecomeNobody() ? Answered(body()) : std::string("-"));
            }
            return 0;
        });
    }
    close(fds[1]);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        answer.append(buffer, std::size_t(n > 0 ? n : 0));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kChildThrew) {
        return "the child threw (what it threw is on standard error)";
    }
    if (answer.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "the child ended without answering";
    }
    return answer[0] == '+' ? answer.substr(1) : "the child could not become nobody";
}

bool GiveToUnprivileged(const std::string& path)
{
    return geteuid() != 0 || lchown(path.c_str(), kNobody, kNoGroup) == 0;
}

bool LetUnprivilegedRead(const std::string& path)
{
    return chmod(path.c_str(), 0644) == 0;
}

std::string WhyUnprivilegedCannotReach(const std::string& folder)
{
    if (geteuid() != 0) {
        return "";
    }
    // In English whatever the locale the tests run under: a skip's reason reads the same in every run.
    return RunUnprivileged(
        [&folder] { return access(folder.c_str(), X_OK) == 0 ? std::string() : strerrordesc_np(errno); });
}

bool UnprivilegedRequired()
{
    return SwitchedOn(kRequiredSwitch);
}

std::string WithRequiredNote(const std::string& why)
{
    return UnprivilegedRequired() ? why + "; " + kRequiredSwitch + " is set, so the test fails" : why;
}

std::string WhyUnprivilegedCannotWork()
{
    // Asked once for each temporary folder a process sees: each asking starts a child.
    static std::string askedOf, closed;
    const std::string base = TempBase();
    if (askedOf != base) {
        closed = WhyUnprivilegedCannotReach(base);
        askedOf = base;
    }
    if (closed.empty()) {
        return "";
    }
    return WithRequiredNote("nobody, as whom the test runs a part of itself, cannot pass through the tests' "
                            "temporary folder " +
                            base + " (" + closed +
                            "): as root, give the tests a TMPDIR (scripts/test: TEST_TMPDIR) " +
                            kFolderEveryUserMayPass);
}

} // namespace ostrel::test
