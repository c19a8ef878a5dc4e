// Runs part of a test as an unprivileged user, where root's rights would hide what a user meets: root
// may write any file, whatever its mode says.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace ostrel::test {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs body in a child process that has become nobody (in group nogroup alone) where this process is
// root, and as this process's user otherwise. Answers what body answered ("" for success, by the
// convention of its callers), or a line saying that the child could not become nobody, threw (what
// it threw is then on standard error) or ended without answering. A setup given runs first in the
// child, with this process's rights (to make the child a mount namespace of its own); what it
// answers, when not "", is the answer, and body does not run. The child's $TMPDIR is a fresh folder
// of its own below this process's, which it may write, removed afterwards: nobody may not write in
// the tests' temporary folder where root made it. Whatever happens in it, the child never returns
// into the test framework (EndForkedChild).
std::string RunUnprivileged(const std::function<std::string()>& body,
                            const std::function<std::string()>& setup = nullptr);

// Makes path (not a link it leads to) the own file or folder of the user RunUnprivileged's body runs
// as: gives it to nobody and nogroup where this process is root; otherwise it is this process's
// user's already and stays as it is. False, with errno set, where it could not be given.
bool GiveToUnprivileged(const std::string& path);

// Lets RunUnprivileged's body read path, a file this process made: gives it mode 0644, where the
// umask the tests run under (077, say) may have left it 0600. False, with errno set, where it could
// not be changed.
bool LetUnprivilegedRead(const std::string& path);

// Why RunUnprivileged's body could not reach the folder: the system's reason ("Permission denied") where
// nobody may not pass through it or a folder on the way (a build made by root under umask 077, or below
// /root); "" where it may, or where this process is not root and the body runs as its own user.
std::string WhyUnprivilegedCannotReach(const std::string& folder);

// The end of the advice a skip gives where nobody cannot pass through a folder the test needs.
inline constexpr const char* kFolderEveryUserMayPass =
    "that every user may pass through (not one made under umask 077, nor one below /root)";

// Set (as .ci/run sets OSTREL_TEST_REQUIRE_UNPRIVILEGED), a test whose part cannot run as nobody fails
// instead of skipping, so that a run that could not try those parts never passes for one that did.
bool UnprivilegedRequired();

// why, ending, where UnprivilegedRequired, by saying that the test therefore fails.
std::string WithRequiredNote(const std::string& why);

// Why RunUnprivileged's body cannot work with what the test made below the tests' temporary folder
// (TempBase), where RunUnprivileged makes the body's own folder too: nobody may not pass through it (a
// TMPDIR below /root, or a per-user one made 0700); "" where it may, or where this process is not root
// and the body runs as its own user. Said as a skip's reason, with WithRequiredNote.
std::string WhyUnprivilegedCannotWork();

} // namespace ostrel::test

// Where why is not "", skips the test saying why, or fails it where UnprivilegedRequired.
#define OSTREL_SKIP_WITHOUT_UNPRIVILEGED(why)                                                                \
    do {                                                                                                     \
        if (const std::string ostrelWhy = (why); !ostrelWhy.empty()) {                                       \
            if (::ostrel::test::UnprivilegedRequired())                                                      \
                FAIL() << ostrelWhy;                                                                         \
            GTEST_SKIP() << ostrelWhy;                                                                       \
        }                                                                                                    \
    } while (0)

// For a test whose part run as nobody uses what the test made below the tests' temporary folder.
#define OSTREL_NEED_UNPRIVILEGED()                                                                           \
    OSTREL_SKIP_WITHOUT_UNPRIVILEGED(::ostrel::test::WhyUnprivilegedCannotWork())
