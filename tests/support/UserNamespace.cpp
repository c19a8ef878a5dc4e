// Entering a user namespace of one's own, and trying it in a child to say why a test cannot.
#include "support/UserNamespace.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "support/EndForkedChild.h"

namespace ostrel::test {

namespace {

// Why the text could not be written to the file ("" where it was), in English whatever the locale.
std::string WriteProcFile(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return path + ": " + strerrordesc_np(errno);
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    const int error = errno;
    close(fd);
    return written ? std::string() : path + ": " + strerrordesc_np(error);
}

std::string TryEnteringInChild()
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::string("no pipe to the child: ") + strerrordesc_np(errno);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::string("no child: ") + strerrordesc_np(errno);
    }
    if (child == 0) {
        close(fds[0]);
        EndForkedChild([&] {
            const std::string why = EnterOwnUserNamespace();
            return write(fds[1], why.data(), why.size()) == ssize_t(why.size()) ? 0 : 1;
        });
    }
    close(fds[1]);
    std::string why;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        why.append(buffer, std::size_t(n > 0 ? n : 0));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child that tried ended without answering";
    return why;
}

} // namespace

std::string EnterOwnUserNamespace()
{
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("unshare: ") + strerrordesc_np(errno);
    // setgroups is denied before the group map, which a user who is not root may not write otherwise.
    for (const auto& [file, text] :
         {std::pair<std::string, std::string>{"/proc/self/uid_map", uid + " " + uid + " 1"},
          {"/proc/self/setgroups", "deny"},
          {"/proc/self/gid_map", gid + " " + gid + " 1"}}) {
        if (std::string failed = WriteProcFile(file, text); !failed.empty())
            return failed;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making its mounts its own: ") + strerrordesc_np(errno);
    return "";
}

std::string WhyNoOwnUserNamespace()
{
    static const std::string why = TryEnteringInChild();
    return why.empty()
               ? why
               : "no user namespace of its own, in which the test runs a part of itself, can be made here (" +
                     why + ")";
}

} // namespace ostrel::test
