// Runs a program from its argument vector, without a shell, in a folder of the test's choosing.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace ostrel::test {

// What a program run gave: its exit code (-1 where it did not start or exit) and what it wrote.
struct ProgramRun {
    int exitCode = -1;
    std::string out; // standard output, and standard error where the run took it too
};

// The argument vector a program is started with: each word's own bytes (the words must outlive it),
// then the null that ends it.
inline std::vector<char*> ArgumentVector(std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

// Runs argv[0] (a path, or a name the PATH finds) with the words of argv in the folder (this process's
// when ""), with no input and this process's environment; standard output and standard error both go
// to out. exitCode is -1 when the program could not start or did not exit.
inline ProgramRun RunProgram(const std::vector<std::string>& words, const std::string& folder = "")
{
    ProgramRun run;
    int pipeEnds[2];
    if (words.empty() || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return run;
    }
    std::vector<std::string> copies = words;
    std::vector<char*> argv = ArgumentVector(copies);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n;
         spawned == 0 && ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));) {
        run.out.append(buffer, std::size_t(n > 0 ? n : 0));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    return run;
}

} // namespace ostrel::test
