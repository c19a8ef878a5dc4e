// A replaced file is either the complete new text or the untouched old one, and only a file this
// process may write and whose owner it can keep is replaced, keeping its owner, group (where it may
// be given), mode and ACL: other kinds are refused, links followed except one another user planted
// in a shared sticky folder; every failure says why in errno, and unfinished files can be removed
// from a signal handler.
#include <gtest/gtest.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/ReplaceFile.h"
#include "core/UniqueDescriptor.h"
#include "support/EndForkedChild.h"
#include "support/FolderEntries.h"
#include "support/ProcMounted.h"
#include "support/RootOnly.h"
#include "support/ScopedUmask.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UserNamespace.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/core/TestFiles.h"

namespace {

int EntryCount(const std::string& dir)
{
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// A group other than the process's own that it may give its files; 0 when there is none.
gid_t AnotherGroupOfOurs()
{
    if (geteuid() == 0)
        return getegid() == 4242 ? 4243 : 4242;
    std::vector<gid_t> groups(std::size_t(getgroups(0, nullptr)));
    groups.resize(std::size_t(getgroups(int(groups.size()), groups.data())));
    for (gid_t g : groups)
        if (g != getegid())
            return g;
    return 0;
}

} // namespace

TEST(ReplaceFile, CreatesThenReplacesWithUsualPermissions)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("a.vlp");
    mode_t old = umask(022);
    ASSERT_TRUE(ReplaceFileContents(path, "first"));
    umask(old);
    EXPECT_EQ(ReadWholeFile(path), "first");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_TRUE(ReplaceFileContents(path, "second, longer"));
    EXPECT_EQ(ReadWholeFile(path), "second, longer");
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "no temporary file stays behind";
}

// The temporary file beside a name as long as a folder entry may be still fits in the folder.
TEST(ReplaceFile, ANameOfTheLongestLengthIsReplaced)
{
    ostrel::test::TempDir dir("replace");
    for (std::size_t length : {std::size_t(NAME_MAX), std::size_t(NAME_MAX - 5), std::size_t(240)}) {
        const std::string path = dir.File(std::string(length - 4, 'n') + ".vlp");
        ASSERT_TRUE(ReplaceFileContents(path, "first")) << length;
        ASSERT_TRUE(ReplaceFileContents(path, "second")) << length;
        EXPECT_EQ(ReadWholeFile(path), "second") << length;
        std::filesystem::remove(path);
        EXPECT_EQ(EntryCount(dir.Path()), 0) << length << ": no temporary file stays behind";
    }
}

TEST(ReplaceFile, MissingFolderFails)
{
    ostrel::test::TempDir dir("replace");
    EXPECT_FALSE(ReplaceFileContents(dir.File("nope/a.vlp"), "x"));
    EXPECT_FALSE(ReplaceFileContents("", "x"));
}

TEST(ReplaceFile, FailedWriteKeepsTheOldFile)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("a.vlp");
    ASSERT_TRUE(ReplaceFileContents(path, "old contents"));

    bool ok = true;
    {
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.Active());
        ok = ReplaceFileContents(path, std::string(4096, 'n'));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(ReadWholeFile(path), "old contents");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}

TEST(ReplaceFile, FolderInTheWayFailsAndStays)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("taken");
    std::filesystem::create_directory(path);
    std::ofstream(path + "/inside") << "keep";
    EXPECT_FALSE(ReplaceFileContents(path, "x"));
    EXPECT_EQ(ReadWholeFile(path + "/inside"), "keep");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}

TEST(ReplaceFile, WhatIsNotAFileIsRefusedAndLeftAlone)
{
    using namespace ostrel::test;
    for (Special kind : kAllSpecials) {
        TempDir dir("replace");
        const std::string path = MakeSpecial(kind, dir.File("out.vlp"));
        ASSERT_FALSE(path.empty()) << SpecialName(kind) << " cannot be made here";
        const std::string link = dir.File("link.vlp");
        ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
        const int entries = EntryCount(dir.Path());

        EXPECT_EQ(OutputRefusal(path), path + " is " + SpecialName(kind));
        EXPECT_EQ(OutputRefusal(link), link + " leads to " + path + ", " + SpecialName(kind));
        EXPECT_FALSE(ReplaceFileContents(path, "x")) << SpecialName(kind);
        EXPECT_FALSE(ReplaceFileContents(link, "x")) << SpecialName(kind);
        EXPECT_TRUE(IsSpecial(kind, path)) << SpecialName(kind);
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << SpecialName(kind);
        EXPECT_EQ(EntryCount(dir.Path()), entries) << SpecialName(kind) << ": no temporary file stays behind";
    }
}

TEST(ReplaceFile, ALinkIsFollowedItsTargetReplacedAndTheLinkKept)
{
    ostrel::test::TempDir dir("replace");
    std::filesystem::create_directories(dir.File("elsewhere/sub"));
    std::filesystem::create_directories(dir.File("links"));
    const std::string real = dir.File("elsewhere/real.vlp");
    std::ofstream(real) << "old";
    const struct {
        const char* link;
        std::string text;   // what the link holds
        const char* beyond; // what the output path adds after the link
        std::string target;
    } cases[] = {
        {"links/absolute.vlp", real, "", real},
        {"links/relative.vlp", "../elsewhere/real.vlp", "", real},
        {"links/chain.vlp", "absolute.vlp", "", real},
        {"links/dangling.vlp", "../elsewhere/new.vlp", "", dir.File("elsewhere/new.vlp")},
        {"links/folder", "../elsewhere", "/real.vlp", real},
        // ".." leaves the folder the link leads to, not the one that holds the link.
        {"links/up", "../elsewhere/sub", "/../real.vlp", real},
    };
    for (const auto& c : cases) {
        const std::string link = dir.File(c.link), output = link + c.beyond;
        ASSERT_EQ(symlink(c.text.c_str(), link.c_str()), 0);
        const std::string text = std::string("written through ") + c.link;
        EXPECT_EQ(OutputRefusal(output), "");
        ASSERT_TRUE(ReplaceFileContents(output, text)) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.link;
        EXPECT_EQ(ReadWholeFile(c.target), text) << c.link;
    }
    EXPECT_EQ(EntryCount(dir.File("elsewhere")), 3) << "no temporary file stays behind";
    EXPECT_EQ(EntryCount(dir.File("links")), 6);

    const std::string loop = dir.File("links/loop.vlp");
    ASSERT_EQ(symlink("loop.vlp", loop.c_str()), 0);
    EXPECT_FALSE(ReplaceFileContents(loop, "x"));
    EXPECT_EQ(OutputRefusal(loop), loop + " is a loop of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

// A link of /proc's own is taken for what it opens, as the system takes it, not for its text: a
// pipe's or a socket's descriptor, also through /dev/fd, is refused as what it is rather than made a
// file "pipe:[N]"; a deleted file's is refused rather than made again under the name "gone.vlp
// (deleted)"; a live file's is replaced at its name; a folder's leads into that folder.
TEST(ReplaceFile, ALinkOfProcsOwnIsTakenForWhatItOpens)
{
    OSTREL_NEED_PROC();
    ostrel::test::TempDir dir("replace");
    int pipeEnds[2], sockets[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    const UniqueDescriptor ends[] = {UniqueDescriptor(pipeEnds[0]), UniqueDescriptor(pipeEnds[1]),
                                     UniqueDescriptor(sockets[0]), UniqueDescriptor(sockets[1])};
    std::ofstream(dir.File("live.vlp")) << "old";
    std::ofstream(dir.File("gone.vlp")) << "old";
    const UniqueDescriptor live(open(dir.File("live.vlp").c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueDescriptor gone(open(dir.File("gone.vlp").c_str(), O_RDONLY | O_CLOEXEC));
    const UniqueDescriptor folder(open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(live.IsOpen() && gone.IsOpen() && folder.IsOpen());
    ASSERT_EQ(unlink(dir.File("gone.vlp").c_str()), 0);
    const auto fd = [](int n) { return "/proc/self/fd/" + std::to_string(n); };
    const struct {
        std::string path;
        std::string refusal; // "" where the file is written
        int error;
        std::string written; // where it is then
    } cases[] = {
        {fd(pipeEnds[1]), fd(pipeEnds[1]) + " is a FIFO", EINVAL, ""},
        {"/dev/fd/" + std::to_string(pipeEnds[1]),
         "/dev/fd/" + std::to_string(pipeEnds[1]) + " leads to " + fd(pipeEnds[1]) + ", a FIFO", EINVAL, ""},
        {fd(sockets[0]), fd(sockets[0]) + " is a socket", EINVAL, ""},
        {fd(gone.Get()),
         fd(gone.Get()) + " is an open file that no name leads to (deleted, or outside this process's view)",
         ENOENT, ""},
        {fd(live.Get()), "", 0, dir.File("live.vlp")},
        {fd(folder.Get()) + "/inner.vlp", "", 0, dir.File("inner.vlp")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OutputRefusal(c.path), c.refusal);
        errno = 0;
        const bool written = ReplaceFileContents(c.path, "new");
        EXPECT_EQ(written, c.refusal.empty()) << c.path;
        if (written) {
            EXPECT_EQ(ReadWholeFile(c.written), "new") << c.path;
        } else {
            EXPECT_EQ(errno, c.error) << c.path << ": " << std::strerror(errno);
        }
    }
    EXPECT_EQ(ostrel::test::FolderEntries(dir.Path()), (std::vector<std::string>{"inner.vlp", "live.vlp"}))
        << "something else was made";
}

// A replaced file keeps the permission bits of the file it replaces, whatever the file-creation
// mask, also where a link leads to it (whose own mode is 0777), and its set-ID bits too, which the
// system takes from a file that any user but root writes; a new file gets 0666 under the mask. A mode
// that does not let its owner write the file (0400) is replaced by root alone, and refused to any
// other user, as the shell's ">" refuses it.
TEST(ReplaceFile, AReplacedFileKeepsItsModeAndANewFileTakesTheMask)
{
    ostrel::test::TempDir dir("replace");
    const std::string link = dir.File("link.vlp");
    ASSERT_EQ(symlink("real.vlp", link.c_str()), 0);
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(027)}) {
        const ostrel::test::ScopedUmask scoped(mask);
        const std::string path = dir.File("new.vlp");
        ASSERT_TRUE(ReplaceFileContents(path, "new"));
        EXPECT_EQ(StatOf(path).st_mode & 07777, 0666u & ~mask) << std::oct << mask;
        std::filesystem::remove(path);
    }
    // A mask under which a new file has none of the modes below.
    const ostrel::test::ScopedUmask scoped(002);
    for (mode_t mode : {0600, 0640, 0644, 0400, 0604, 0660, 0755, 01600, 02750, 04700}) {
        for (const std::string& through : {dir.File("direct.vlp"), link}) {
            const std::string real = through == link ? dir.File("real.vlp") : through;
            std::ofstream(real) << "old";
            ASSERT_EQ(chmod(real.c_str(), mode), 0);
            const ino_t oldFile = StatOf(real).st_ino;
            if (geteuid() != 0 && (mode & S_IWUSR) == 0) {
                errno = 0;
                EXPECT_FALSE(ReplaceFileContents(through, "replaced")) << std::oct << mode << " " << through;
                EXPECT_EQ(errno, EACCES) << std::oct << mode << " " << through;
                EXPECT_EQ(StatOf(real).st_ino, oldFile) << std::oct << mode << " " << through;
                EXPECT_EQ(ReadWholeFile(real), "old") << std::oct << mode << " " << through;
            } else {
                ASSERT_TRUE(ReplaceFileContents(through, "replaced")) << std::oct << mode << " " << through;
                EXPECT_NE(StatOf(real).st_ino, oldFile) << "a new file took the old one's place";
                EXPECT_EQ(ReadWholeFile(real), "replaced");
            }
            EXPECT_EQ(StatOf(real).st_mode & 07777, mode) << std::oct << mode << " " << through;
            EXPECT_TRUE(std::filesystem::is_symlink(link));
            std::filesystem::remove(real);
        }
    }
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "no temporary file stays behind";
}

// The group of a replaced file stays where the user may give a file that group.
TEST(ReplaceFile, AReplacedFileKeepsItsGroup)
{
    const gid_t group = AnotherGroupOfOurs();
    if (group == 0)
        GTEST_SKIP() << "this user belongs to no second group to give a file";
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("shared.vlp");
    std::ofstream(path) << "old";
    ASSERT_EQ(chown(path.c_str(), uid_t(-1), group), 0);
    // Group-executable, so that a change of group clears the set-group-ID bit.
    ASSERT_EQ(chmod(path.c_str(), 02750), 0);
    ASSERT_TRUE(ReplaceFileContents(path, "replaced"));
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 02750u) << "the set-group-ID bit is set after the group";
}

// A user who may not give a file its old group (a group the user is no member of) still replaces
// the user's own file: the new file has the user's own group, and the old owner and mode, as other
// tools that replace a file leave it; but not the set-group-ID bit, which would make a program run
// with a group the old file never gave it (also where no write takes it away, as an empty text's).
TEST(ReplaceFile, AGroupTheUserMayNotGiveIsQuietlyLeftOut)
{
    OSTREL_NEED_ROOT();
    OSTREL_NEED_UNPRIVILEGED();
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("mine.vlp");
    const struct {
        mode_t mode;
        const char* text;
        mode_t kept;
    } cases[] = {{0646, "replaced", 0646}, {06756, "replaced", 04756}, {06756, "", 04756}};
    for (const auto& c : cases) {
        std::ofstream(path) << "old";
        ASSERT_EQ(chown(path.c_str(), ostrel::test::kNobody, 4242), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string failed = ostrel::test::RunUnprivileged([&] {
            return ReplaceFileContents(path, c.text) ? "" : std::string("failed: ") + std::strerror(errno);
        });
        ASSERT_EQ(failed, "") << std::oct << c.mode;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, ostrel::test::kNobody);
        EXPECT_EQ(st.st_gid, ostrel::test::kNoGroup);
        EXPECT_EQ(st.st_mode & 07777, c.kept) << std::oct << c.mode << " \"" << c.text << "\"";
        EXPECT_EQ(ReadWholeFile(path), c.text);
        std::filesystem::remove(path);
    }
}

// A set-group-ID folder gives a new file its own group, also where the user is no member of it, and the
// system then leaves the set-group-ID bit off that file without a failure. A replacement there has the
// old file's group, the folder's, and so is meant to keep the bit: it is put in place without it, and
// says so, with EPERM for the refusal the system did not make. Where the user belongs to the folder's
// group, the file keeps every bit and nothing is named.
TEST(ReplaceFile, ASetIdBitTheSystemLeavesOffIsNamed)
{
    OSTREL_NEED_ROOT();
    OSTREL_NEED_UNPRIVILEGED();
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string folder = dir.File("shared"), path = folder + "/tool";
    const struct {
        gid_t group; // the folder's and the file's
        mode_t mode;
        mode_t kept;
        const char* named;
    } cases[] = {
        {4242, 02755, 0755, "2000: Operation not permitted"},
        {4242, 06750, 04750, "2000: Operation not permitted"},
        {ostrel::test::kNoGroup, 06750, 06750, "0"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chown(folder.c_str(), 0, c.group), 0);
        ASSERT_EQ(chmod(folder.c_str(), 02777), 0);
        std::ofstream(path) << "old";
        ASSERT_EQ(chown(path.c_str(), ostrel::test::kNobody, c.group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const std::string answer = ostrel::test::RunUnprivileged([&] {
            LostSetIds lost;
            if (!ReplaceFileContents(path, "replaced", nullptr, &lost))
                return std::string("failed: ") + std::strerror(errno);
            char named[64];
            std::snprintf(named, sizeof named, "%o", unsigned(lost.bits));
            return named + (lost.error ? std::string(": ") + std::strerror(lost.error) : std::string());
        });
        EXPECT_EQ(answer, c.named) << std::oct << c.mode << " in group " << std::dec << c.group;
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.kept) << std::oct << c.mode << " in group " << std::dec << c.group;
        EXPECT_EQ(ReadWholeFile(path), "replaced");
        std::filesystem::remove_all(folder);
    }
}

namespace {

// The file's access ACL in its long text form ("user::rw-\nuser:nobody:r--\n..."), from the
// system's library; the mode's three entries for a file without one.
std::string AclText(const std::string& path)
{
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return std::string("no ACL: ") + std::strerror(errno);
    char* text = acl_to_text(acl, nullptr);
    const std::string result = text ? text : "unprintable";
    acl_free(text);
    acl_free(acl);
    return result;
}

bool SetAcl(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = acl_from_text(text);
    const bool set = acl && acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

// Collects what differs from what was expected, for checks made in a child process.
struct Mismatches {
    std::string text;
    void Check(bool holds, const std::string& what)
    {
        if (!holds)
            text += what + "\n";
    }
    void CheckErrno(int expected, const std::string& what)
    {
        const int error = errno;
        Check(error == expected,
              what + ": errno is \"" + std::strerror(error) + "\", not \"" + std::strerror(expected) + "\"");
    }
};

} // namespace

// Another user's file that this user may write (here through its group, in a setgid folder as a
// shared project's) is never taken from its owner, as a replacement that only root could give back
// would take it: refused before anything is written, where the path is resolved and again where
// the new file is given the old owner (EPERM both), and the file stays theirs, as it was.
TEST(ReplaceFile, AnotherUsersFileIsRefusedWhereItsOwnerCouldNotBeKept)
{
    OSTREL_NEED_ROOT();
    OSTREL_NEED_UNPRIVILEGED();
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chown(dir.Path().c_str(), 0, ostrel::test::kNoGroup), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 02775), 0);
    const std::string path = dir.File("theirs.vlp");
    std::ofstream(path) << "theirs";
    ASSERT_EQ(chown(path.c_str(), 0, ostrel::test::kNoGroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    const std::string mismatches = ostrel::test::RunUnprivileged([&] {
        Mismatches m;
        const OutputTarget target = ResolveOutputPath(path);
        m.Check(target.kind == OutputKind::kForeignOwner, "not refused as another user's");
        m.Check(target.error == EPERM && target.owner == 0, "not EPERM, or not root's");
        m.Check(OutputRefusal(path) ==
                    path + " is owned by root, and a replacement could not keep that owner",
                OutputRefusal(path));
        errno = 0;
        m.Check(!ReplaceFileContents(path, "replaced"), "replaced");
        m.CheckErrno(EPERM, "replace");
        std::string temp;
        const OutputTarget resolved = ResolveOutputPath(path);
        errno = 0;
        const int fd = CreateFileBeside(resolved, &temp);
        m.Check(fd < 0, "a new file was made to take its place");
        m.CheckErrno(EPERM, "create");
        if (fd >= 0)
            CommitFileBeside(fd, temp, resolved, false);
        return m.text;
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(ReadWholeFile(path), "theirs");
    EXPECT_EQ(StatOf(path).st_uid, 0u);
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "nothing is left beside it";
}

namespace {

// Clears the capability from this process's effective set; false when the system refused.
bool DropCapability(int capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

// Whether a file can be given back is the capability's to say, not the user id's: root without it
// is refused another user's file as any user is.
TEST(ReplaceFile, RootWithoutTheCapabilityToGiveFilesIsRefusedAnotherUsersFile)
{
    OSTREL_NEED_ROOT();
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("theirs.vlp");
    std::ofstream(path) << "theirs";
    ASSERT_EQ(chown(path.c_str(), ostrel::test::kNobody, ostrel::test::kNoGroup), 0);
    constexpr int kNoDrop = 200, kNotRefused = 201, kWritten = 202;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ostrel::test::EndForkedChild([&] {
            if (!DropCapability(CAP_CHOWN))
                return kNoDrop;
            if (ResolveOutputPath(path).kind != OutputKind::kForeignOwner)
                return kNotRefused;
            errno = 0;
            return ReplaceFileContents(path, "replaced") ? kWritten : errno;
        });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), kNoDrop) << "the capability could not be dropped";
    EXPECT_EQ(WEXITSTATUS(status), EPERM)
        << "(" << kNotRefused << ": not refused, " << kWritten << ": written)";
    EXPECT_EQ(ReadWholeFile(path), "theirs");
    EXPECT_EQ(StatOf(path).st_uid, ostrel::test::kNobody);
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "nothing is left beside it";
}

// A link another user planted in a shared sticky folder is not followed, whether or not the
// system's own link protection is on, since it is this code that reads the link: the write is
// refused with the link named and EACCES (as that protection answers), and the file it leads to
// stays. Every link met is judged in the folder that holds it: a later link of a chain, and one that
// stands for a folder of the path, met directly, through the user's own link or after "..".
TEST(ReplaceFile, ALinkAnotherUserPlantedInASharedStickyFolderIsRefused)
{
    OSTREL_NEED_ROOT();
    ostrel::test::TempDir dir("replace");
    const std::string mine = dir.File("mine.vlp"), shared = dir.File("shared");
    std::ofstream(mine) << "precious";
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir((shared + "/sub").c_str(), 0755), 0);
    const std::string planted = shared + "/out.vlp", folder = shared + "/folder";
    for (const auto& [link, text] : {std::pair{planted, "../mine.vlp"}, std::pair{folder, ".."}}) {
        ASSERT_EQ(symlink(text, link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), 4242, 4242), 0);
    }
    const std::string chain = dir.File("own.vlp"), ownFolder = dir.File("own");
    ASSERT_EQ(symlink(planted.c_str(), chain.c_str()), 0);
    ASSERT_EQ(symlink(folder.c_str(), ownFolder.c_str()), 0);
    // The folder is named as the path names it.
    auto why = [](const std::string& link) {
        return "a symbolic link owned by another user (user 4242) in the shared sticky folder " +
               FolderOf(link) + "; it is not followed";
    };
    const struct {
        std::string output;
        std::string link; // the one refused
        const char* how;  // what the message says the output does to it
    } cases[] = {
        {planted, planted, " is "},
        {chain, planted, " leads to "},
        {folder + "/mine.vlp", folder, " goes through "},
        {ownFolder + "/mine.vlp", folder, " goes through "},
        {shared + "/sub/../folder/mine.vlp", shared + "/sub/../folder", " goes through "},
    };
    for (const auto& c : cases) {
        const std::string link = c.output == c.link ? "" : c.link + ", ";
        EXPECT_EQ(OutputRefusal(c.output), c.output + c.how + link + why(c.link));
        const OutputTarget target = ResolveOutputPath(c.output);
        EXPECT_EQ(target.kind, OutputKind::kForeignLink) << c.output;
        EXPECT_EQ(target.path, c.link) << c.output;
        EXPECT_EQ(target.error, EACCES) << c.output;
        errno = 0;
        EXPECT_FALSE(ReplaceFileContents(c.output, "replaced")) << c.output;
        EXPECT_EQ(errno, EACCES) << c.output << ": " << std::strerror(errno);
    }
    // A bare name has no folder to name but the current one.
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(shared.c_str()), 0);
    const std::string bare = OutputRefusal("out.vlp");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(bare, "out.vlp is a symbolic link owned by another user (user 4242) in the current folder, "
                    "which is shared and sticky; it is not followed");
    EXPECT_EQ(ReadWholeFile(mine), "precious");
    EXPECT_EQ(EntryCount(shared), 3) << "nothing is left beside the links";
    EXPECT_EQ(EntryCount(dir.Path()), 4) << "nothing is left beside the file";
}

// A file the user may not write (mode 0444 in a folder the user may write) is refused as the
// shell's ">" refuses it, directly and through a link, and left as it was.
TEST(ReplaceFile, AReadOnlyFileIsRefusedAndLeftAsItWas)
{
    OSTREL_NEED_UNPRIVILEGED();
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("protected.vlp"), link = dir.File("link.vlp");
    std::ofstream(path) << "kept";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(symlink("protected.vlp", link.c_str()), 0);
    const std::string mismatches = ostrel::test::RunUnprivileged([&] {
        Mismatches m;
        m.Check(ResolveOutputPath(path).kind == OutputKind::kReadOnly, "not read-only");
        m.Check(ResolveOutputPath(path).error == EACCES, "the reason is not EACCES");
        m.Check(OutputRefusal(path) == path + " is read-only", OutputRefusal(path));
        m.Check(OutputRefusal(link) ==
                    link + " leads to " + dir.File("protected.vlp") + ", which is read-only",
                OutputRefusal(link));
        for (const std::string& through : {path, link}) {
            errno = 0;
            m.Check(!ReplaceFileContents(through, "replaced"), through + " was replaced");
            m.CheckErrno(EACCES, through);
        }
        return m.text;
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(ReadWholeFile(path), "kept");
    EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
    EXPECT_EQ(EntryCount(dir.Path()), 2) << "nothing is left beside it";
}

// A file made read-only after its path was resolved is refused where the new file is made, and
// where it would be put in place: the old file stays and nothing is left beside it.
TEST(ReplaceFile, AFileMadeReadOnlyMeanwhileIsRefusedWhereItIsMadeAndPutInPlace)
{
    OSTREL_NEED_UNPRIVILEGED();
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("mine.vlp");
    std::ofstream(path) << "kept";
    // The user's own file, which the user may make read-only.
    ASSERT_TRUE(ostrel::test::GiveToUnprivileged(path)) << std::strerror(errno);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    const std::string mismatches = ostrel::test::RunUnprivileged([&] {
        Mismatches m;
        std::string temp;
        const OutputTarget target = ResolveOutputPath(path);
        const int fd = CreateFileBeside(target, &temp);
        m.Check(fd >= 0, "the writable file was refused");
        m.Check(write(fd, "new", 3) == 3, "no write");
        m.Check(chmod(path.c_str(), 0444) == 0, "no chmod");
        errno = 0;
        m.Check(!CommitFileBeside(fd, temp, target, true), "put in place of a read-only file");
        m.CheckErrno(EACCES, "commit");
        m.Check(access(temp.c_str(), F_OK) != 0, "the temporary file stayed");
        errno = 0;
        m.Check(CreateFileBeside(target, &temp) < 0, "made beside a read-only file");
        m.CheckErrno(EACCES, "create");
        return m.text;
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(ReadWholeFile(path), "kept");
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "nothing is left beside it";
}

// Root saving over another user's file leaves it that user's, set-ID bits and all.
TEST(ReplaceFile, AReplacedFileKeepsItsOwner)
{
    OSTREL_NEED_ROOT();
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("theirs.vlp");
    // Executable where a set-ID bit is set, so that the change of owner clears it.
    for (mode_t mode : {0600, 04700, 02750}) {
        std::ofstream(path) << "old";
        ASSERT_EQ(chown(path.c_str(), ostrel::test::kNobody, ostrel::test::kNoGroup), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(ReplaceFileContents(path, "replaced")) << std::strerror(errno);
        const struct stat st = StatOf(path);
        EXPECT_EQ(st.st_uid, ostrel::test::kNobody) << std::oct << mode;
        EXPECT_EQ(st.st_gid, ostrel::test::kNoGroup) << std::oct << mode;
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(ReadWholeFile(path), "replaced");
        std::filesystem::remove(path);
    }
}

namespace {

// Hides /proc from the calling process, as a chroot or a build sandbox without it would: an empty
// folder over it, in a mount namespace of the process's own. "" once done, else why not.
std::string HideProc()
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
        return std::string("/proc could not be hidden: ") + std::strerror(errno);
    }
    return access("/proc/self", F_OK) == 0 ? "/proc is still there" : "";
}

} // namespace

// A replaced file keeps exactly its access ACL, or stays a plain file, whatever default ACL its
// folder would give a new file; also where /proc is missing, and for a file its owner may write but
// not read.
TEST(ReplaceFile, AReplacedFileKeepsExactlyItsAcl)
{
    const struct {
        const char* name;
        mode_t mode;     // of the old file
        const char* acl; // set on the old file after its mode (null: none)
        bool folderAcl;  // the folder has a default ACL
        // The file is nobody's, replaced by nobody in a process that sees no /proc.
        bool byOwnerWithoutProc = false;
    } cases[] = {
        {"plain", 0640, nullptr, false},
        {"plain in a folder with a default ACL", 0640, nullptr, true},
        {"a user entry", 0600, "u::rw-,u:nobody:r--,g::---,m::r--,o::---", false},
        {"a user entry in a folder with a default ACL", 0600, "u::rw-,u:nobody:r--,g::---,m::r--,o::---",
         true},
        {"a group entry and a narrow mask", 0640, "u::rw-,g::r--,g:nogroup:rw-,m::r--,o::---", false},
        {"a user entry on a file its owner may write but not read, without /proc", 0200,
         "u::-w-,u:root:r--,g::---,m::r--,o::---", false, true},
    };
    // Why nobody cannot replace the last case's file here ("" where it can).
    const std::string nobodyCannot = ostrel::test::WhyUnprivilegedCannotWork();
    bool skipped = false;
    for (const auto& c : cases) {
        if (c.byOwnerWithoutProc && (geteuid() != 0 || !nobodyCannot.empty())) {
            skipped = true;
            continue;
        }
        ostrel::test::TempDir dir("replace");
        const std::string path = dir.File("a.vlp");
        std::ofstream(path) << "old";
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        if (c.acl) {
            ASSERT_TRUE(SetAcl(path, ACL_TYPE_ACCESS, c.acl)) << std::strerror(errno);
        }
        // Set after the old file was made, which would otherwise have inherited it.
        if (c.folderAcl) {
            ASSERT_TRUE(SetAcl(dir.Path(), ACL_TYPE_DEFAULT, "u::rwx,u:nobody:rwx,g::r-x,m::rwx,o::r-x"))
                << std::strerror(errno);
        }
        if (c.byOwnerWithoutProc) {
            ASSERT_EQ(chown(path.c_str(), ostrel::test::kNobody, ostrel::test::kNoGroup), 0);
            ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        }
        const std::string before = AclText(path);
        const mode_t mode = StatOf(path).st_mode & 07777;
        const ino_t oldFile = StatOf(path).st_ino;
        const auto replace = [&] {
            return ReplaceFileContents(path, "replaced") ? ""
                                                         : std::string("failed: ") + std::strerror(errno);
        };
        const std::string failed =
            c.byOwnerWithoutProc ? ostrel::test::RunUnprivileged(replace, HideProc) : replace();
        ASSERT_EQ(failed, "") << c.name;
        EXPECT_NE(StatOf(path).st_ino, oldFile) << c.name;
        EXPECT_EQ(AclText(path), before) << c.name;
        EXPECT_EQ(StatOf(path).st_mode & 07777, mode) << c.name;
    }
    OSTREL_SKIP_WITHOUT_UNPRIVILEGED(nobodyCannot);
    if (skipped)
        OSTREL_NEED_ROOT();
}

// Every failure leaves its real reason in errno, the cleanup after it notwithstanding. Another user's
// file needs root to set up; that case alone is left out for any other user.
TEST(ReplaceFile, EveryFailureSaysWhyInErrno)
{
    OSTREL_NEED_UNPRIVILEGED();
    using namespace ostrel::test;
    TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    // A folder no one but root may write, its owner included.
    std::filesystem::create_directory(dir.File("closed"));
    ASSERT_EQ(chmod(dir.File("closed").c_str(), 0555), 0);
    std::filesystem::create_directory(dir.File("sticky"));
    ASSERT_EQ(chmod(dir.File("sticky").c_str(), 01777), 0);
    // Another user's file in a sticky folder: the user may write it but not rename over it.
    std::ofstream(dir.File("sticky/theirs.vlp")) << "old";
    ASSERT_EQ(chmod(dir.File("sticky/theirs.vlp").c_str(), 0666), 0);
    std::ofstream(dir.File("protected.vlp")) << "old";
    ASSERT_EQ(chmod(dir.File("protected.vlp").c_str(), 0444), 0);
    ASSERT_FALSE(MakeSpecial(Special::kFifo, dir.File("fifo")).empty());
    ASSERT_EQ(symlink("loop", dir.File("loop").c_str()), 0);
    const struct {
        std::string path;
        int error;
        std::size_t sizeLimit = 0; // of the files the process writes; 0 for none
        bool anotherUsers = false; // the file is another user's (root's, written by nobody)
    } cases[] = {
        {"", ENOENT},
        {dir.File("missing/a.vlp"), ENOENT},
        {dir.File("closed/a.vlp"), EACCES},
        {dir.File("closed"), EISDIR},
        {dir.File("fifo"), EINVAL},
        {dir.File("loop"), ELOOP},
        {dir.File("protected.vlp"), EACCES},
        {dir.File("sticky/theirs.vlp"), EPERM, 0, true},
        {dir.File("big.vlp"), EFBIG, 64},
    };
    const bool root = geteuid() == 0;
    const std::string mismatches = RunUnprivileged([&] {
        Mismatches m;
        for (const auto& c : cases) {
            if (c.anotherUsers && !root)
                continue;
            errno = 0;
            bool written = false;
            if (c.sizeLimit > 0) {
                FileSizeLimit limit(c.sizeLimit);
                written = ReplaceFileContents(c.path, std::string(4096, 'n'));
            } else {
                written = ReplaceFileContents(c.path, "new");
            }
            m.CheckErrno(c.error, "\"" + c.path + "\"");
            m.Check(!written, c.path + " was written");
        }
        return m.text;
    });
    EXPECT_EQ(mismatches, "");
    EXPECT_EQ(ReadWholeFile(dir.File("sticky/theirs.vlp")), "old");
    EXPECT_EQ(EntryCount(dir.File("sticky")), 1);
    EXPECT_EQ(EntryCount(dir.File("closed")), 0);
    EXPECT_EQ(EntryCount(dir.Path()), 5) << "nothing is left beside the files";
    if (!root)
        OSTREL_NEED_ROOT();
}

// A folder of the path renamed while the file is written, and another put in its place, sends
// nothing elsewhere: the file is made, put in place and removed in the folder it was begun in.
TEST(ReplaceFile, TheFileStaysInTheFolderItWasBegunInWhateverBecomesOfItsPath)
{
    ostrel::test::TempDir dir("replace");
    const std::string folder = dir.File("d"), moved = dir.File("d2"), movedAgain = dir.File("d3");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const OutputTarget target = ResolveOutputPath(folder + "/o.wav");
    std::string temp;
    const int fd = CreateFileBeside(target, &temp);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(write(fd, "complete", 8), 8);
    ASSERT_EQ(rename(folder.c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(CommitFileBeside(fd, temp, target, true)) << std::strerror(errno);
    EXPECT_EQ(ReadWholeFile(moved + "/o.wav"), "complete");
    EXPECT_EQ(EntryCount(moved), 1) << "no temporary file stays behind";
    EXPECT_EQ(EntryCount(folder), 0) << "nothing went to the folder now at the old path";

    // A file left unfinished is removed where it is, as a signal's clean-up removes it.
    const OutputTarget second = ResolveOutputPath(folder + "/p.wav");
    const int unfinished = CreateFileBeside(second, &temp);
    ASSERT_GE(unfinished, 0) << std::strerror(errno);
    ASSERT_EQ(rename(folder.c_str(), movedAgain.c_str()), 0);
    RemoveUnfinishedFiles();
    EXPECT_EQ(EntryCount(movedAgain), 0);
    EXPECT_FALSE(CommitFileBeside(unfinished, temp, second, true)) << "a removed file was put in place";
    EXPECT_EQ(EntryCount(movedAgain), 0);
    EXPECT_EQ(EntryCount(dir.Path()), 2);
}

// A caller whose write failed keeps its reason through the commit that cleans up.
TEST(ReplaceFile, AnAbandonedCommitKeepsTheCallersReason)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("a.vlp");
    std::string temp;
    const OutputTarget target = ResolveOutputPath(path);
    const int fd = CreateFileBeside(target, &temp);
    ASSERT_GE(fd, 0);
    errno = ENOSPC;
    EXPECT_FALSE(CommitFileBeside(fd, temp, target, false));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(EntryCount(dir.Path()), 0);
}

// The temporary files not put in place yet are removed on request, by this process alone: a child
// forked from it removes none of them, and files already put in place stay.
TEST(ReplaceFile, UnfinishedFilesAreRemovedOnRequestAndOnlyThose)
{
    ostrel::test::TempDir dir("replace");
    const std::string a = dir.File("a.vlp"), b = dir.File("b.vlp"), c = dir.File("c.vlp");
    std::ofstream(a) << "old a";
    std::string tempA, tempB, tempC;
    const OutputTarget targetA = ResolveOutputPath(a), targetB = ResolveOutputPath(b),
                       targetC = ResolveOutputPath(c);
    const int fdA = CreateFileBeside(targetA, &tempA);
    const int fdB = CreateFileBeside(targetB, &tempB);
    const int fdC = CreateFileBeside(targetC, &tempC);
    ASSERT_TRUE(fdA >= 0 && fdB >= 0 && fdC >= 0);
    ASSERT_EQ(write(fdA, "new a", 5), 5);
    ASSERT_EQ(write(fdB, "new b", 5), 5);
    ASSERT_TRUE(CommitFileBeside(fdB, tempB, targetB, true));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ostrel::test::EndForkedChild([] {
            RemoveUnfinishedFiles();
            return 0;
        });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's clean-up did not end";
    EXPECT_TRUE(std::filesystem::exists(tempA)) << "a child removed its parent's file";
    EXPECT_TRUE(std::filesystem::exists(tempC)) << "a child removed its parent's file";

    RemoveUnfinishedFiles();
    EXPECT_FALSE(std::filesystem::exists(tempA));
    EXPECT_FALSE(std::filesystem::exists(tempC));
    EXPECT_EQ(ReadWholeFile(b), "new b");
    EXPECT_FALSE(CommitFileBeside(fdA, tempA, targetA, true)) << "a removed file was put in place";
    EXPECT_EQ(ReadWholeFile(a), "old a");
    close(fdC);
    EXPECT_EQ(EntryCount(dir.Path()), 2);

    // Every finished or removed file gives its record back: far more files than the records hold.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(ReplaceFileContents(a, std::to_string(i))) << i << ": " << std::strerror(errno);
}

namespace {

// The making of a file held inside the system's call that makes it: a seccomp filter on the making
// thread alone turns its openat into a notification that the test answers when it chooses, so that a
// clean-up runs exactly while the call is under way and the file is not made yet.
class HeldMaking {
public:
    explicit HeldMaking(const OutputTarget& target) : mThread([this, &target] { Make(target); })
    {
        while (mListener.load() == kStarting) {
            std::this_thread::yield();
        }
    }
    ~HeldMaking()
    {
        mThread.join();
        for (const int fd : {mListener.load(), mDone, fd}) {
            if (fd >= 0)
                close(fd);
        }
    }
    HeldMaking(const HeldMaking&) = delete;
    HeldMaking& operator=(const HeldMaking&) = delete;

    // False when the system has no such filters for this process.
    bool Held() const { return mListener.load() >= 0; }
    pid_t Thread() const { return mId.load(); }
    // Waits until the making thread's openat is held.
    void AwaitCall()
    {
        pollfd ready{mListener.load(), POLLIN, 0};
        poll(&ready, 1, -1);
    }
    // Lets every held call go on until the making has returned.
    void Release()
    {
        for (;;) {
            pollfd ready[2] = {{mListener.load(), POLLIN, 0}, {mDone, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0 || ready[1].revents != 0)
                return;
            alignas(seccomp_notif) char call[256] = {};
            alignas(seccomp_notif_resp) char answer[256] = {};
            auto* held = reinterpret_cast<seccomp_notif*>(call);
            if (ioctl(mListener.load(), SECCOMP_IOCTL_NOTIF_RECV, held) != 0)
                continue;
            auto* goOn = reinterpret_cast<seccomp_notif_resp*>(answer);
            goOn->id = held->id;
            goOn->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ioctl(mListener.load(), SECCOMP_IOCTL_NOTIF_SEND, goOn);
        }
    }

    int fd = -1;
    std::string temp;

private:
    static constexpr int kStarting = -1, kUnavailable = -2;

    void Make(const OutputTarget& target)
    {
        mId.store(pid_t(syscall(SYS_gettid)));
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        const int listener = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
                                 ? int(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER,
                                               SECCOMP_FILTER_FLAG_NEW_LISTENER, &program))
                                 : -1;
        mListener.store(listener >= 0 ? listener : kUnavailable);
        if (listener < 0)
            return;
        fd = CreateFileBeside(target, &temp);
        eventfd_write(mDone, 1);
    }

    std::atomic<int> mListener{kStarting};
    std::atomic<pid_t> mId{0};
    int mDone = eventfd(0, EFD_CLOEXEC);
    std::thread mThread;
};

// Reads a line of /proc/self/task/TID/FILE that begins with key; "" when there is none.
std::string TaskLine(pid_t thread, const char* file, const std::string& key)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    }
    return "";
}

// Whether the thread waits in futex, as a clean-up does for a file being made.
bool WaitsInFutex(pid_t thread)
{
    return TaskLine(thread, "syscall", std::to_string(SYS_futex) + " ") != "";
}

// Whether the thread holds the signal blocked and it waits there: a pending signal that is not
// blocked is only about to be taken.
bool HeldBack(pid_t thread, int signal)
{
    const auto has = [&](const char* key) {
        const std::string mask = TaskLine(thread, "status", key);
        return !mask.empty() && (std::stoull(mask, nullptr, 16) >> (signal - 1) & 1) != 0;
    };
    return has("SigBlk:") && has("SigPnd:");
}

std::atomic<bool> gSwept{false};

void SweepOnSignal(int)
{
    RemoveUnfinishedFiles();
    gSwept.store(true);
}

// A thread that only waits, for a clean-up to run on.
class IdleThread {
public:
    IdleThread()
        : mThread([this] {
              mId.store(pid_t(syscall(SYS_gettid)));
              eventfd_t value = 0;
              eventfd_read(mStop, &value);
          })
    {
        while (mId.load() == 0) {
            std::this_thread::yield();
        }
    }
    ~IdleThread()
    {
        eventfd_write(mStop, 1);
        mThread.join();
        close(mStop);
    }
    IdleThread(const IdleThread&) = delete;
    IdleThread& operator=(const IdleThread&) = delete;
    pid_t Id() const { return mId.load(); }

private:
    int mStop = eventfd(0, EFD_CLOEXEC);
    std::atomic<pid_t> mId{0};
    std::thread mThread;
};

// Whose signal handler runs the clean-up while the file is being made.
enum class Sweeper { kAnotherThread, kMakingThread };

// The clean-up runs while the making thread's openat is held: a clean-up on another thread waits
// for the making to end, and a signal to the making thread waits for the thread to take it; either
// way the file is made, recorded and then removed. What went wrong, or "" (with "skip" when the system
// has no seccomp notifications).
std::string CleanUpWhileTheFileIsMade(Sweeper sweeper, const std::string& folder)
{
    struct sigaction action {};
    action.sa_handler = &SweepOnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, nullptr);
    const OutputTarget target = ResolveOutputPath(folder + "/made.vlp");
    IdleThread idle;
    HeldMaking making(target);
    if (!making.Held())
        return "skip";
    making.AwaitCall();
    const pid_t thread = sweeper == Sweeper::kAnotherThread ? idle.Id() : making.Thread();
    syscall(SYS_tgkill, getpid(), thread, SIGUSR1);
    // The clean-up has done what it can before the file is made: it has ended, it waits, or its
    // signal does.
    while (!gSwept.load() && !WaitsInFutex(thread) && !HeldBack(thread, SIGUSR1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    making.Release();
    while (!gSwept.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (making.fd < 0)
        return std::string("the file was not made: ") + std::strerror(errno);
    const std::vector<std::string> left = ostrel::test::FolderEntries(folder);
    return left.empty() ? "" : "the clean-up left " + left[0];
}

// Runs body in a child process and answers what it answered, or why it gave no answer within the
// bound (the child is then killed).
std::string RunInChild(const std::function<std::string()>& body, int boundMs)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        ostrel::test::EndForkedChild([&] {
            const std::string answer = "+" + body();
            [[maybe_unused]] const ssize_t n = write(ends[1], answer.data(), answer.size());
            return 0;
        });
    }
    close(ends[1]);
    std::string answer;
    pollfd ready{ends[0], POLLIN, 0};
    char buffer[256];
    bool ended = false;
    while (!ended && poll(&ready, 1, boundMs) == 1) {
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        answer.append(buffer, std::size_t(std::max<ssize_t>(n, 0)));
        ended = n <= 0;
    }
    close(ends[0]);
    if (!ended)
        kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    if (!ended)
        return "no answer within the bound: it hung";
    return answer.empty() ? "the child died" : answer.substr(1);
}

} // namespace

// A clean-up (as a signal's) that runs while a file is being made never leaves it behind: on another
// thread it waits for the making to end and removes the file, and a signal that comes to the making
// thread itself waits until the file is recorded, rather than deadlock or miss it.
TEST(ReplaceFile, AFileBeingMadeWhenTheCleanUpRunsIsRemovedWithIt)
{
    OSTREL_NEED_PROC();
    for (const Sweeper sweeper : {Sweeper::kAnotherThread, Sweeper::kMakingThread}) {
        ostrel::test::TempDir dir("replace");
        const std::string answer =
            RunInChild([&] { return CleanUpWhileTheFileIsMade(sweeper, dir.Path()); }, 30000);
        if (answer == "skip")
            GTEST_SKIP() << "this system holds no call for a seccomp notification";
        EXPECT_EQ(answer, "") << (sweeper == Sweeper::kAnotherThread ? "another thread"
                                                                     : "the making thread");
        EXPECT_EQ(EntryCount(dir.Path()), 0);
    }
}

// Once the process's end has begun, no temporary file is made any more: a save that a thread begins
// after the clean-up would otherwise be left behind when the process dies.
TEST(ReplaceFile, NoFileIsMadeOnceTheProcesssEndHasBegun)
{
    ostrel::test::TempDir dir("replace");
    const std::string answer = RunInChild(
        [&]() -> std::string {
            std::string temp;
            if (CreateFileBeside(ResolveOutputPath(dir.File("a.vlp")), &temp) < 0)
                return "no file could be made before the end";
            EndUnfinishedFiles();
            if (CreateFileBeside(ResolveOutputPath(dir.File("b.vlp")), &temp) >= 0)
                return "a file was made after the end began";
            if (errno != ECANCELED)
                return std::string("the refusal said ") + std::strerror(errno);
            return ReplaceFileContents(dir.File("c.vlp"), "late") ? "a file was written after the end began"
                                                                  : "";
        },
        30000);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(EntryCount(dir.Path()), 0) << "the unfinished file was removed, and none was made after";
}

// An ACL the process cannot give a file is refused rather than left out: here one that names a user
// outside the process's user namespace, which the system will not set from inside it.
TEST(ReplaceFile, AnAclThatCannotBeCarriedOverIsRefused)
{
    OSTREL_NEED_PROC();
    OSTREL_NEED_OWN_USER_NAMESPACE();
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("a.vlp");
    std::ofstream(path) << "old";
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(SetAcl(path, ACL_TYPE_ACCESS, "u::rw-,u:nobody:r--,g::---,m::r--,o::---"));
    const std::string before = AclText(path);
    constexpr int kNoNamespace = 200, kWritten = 201;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ostrel::test::EndForkedChild([&] {
            // This process's user alone is mapped: nobody has no name inside.
            if (!ostrel::test::EnterOwnUserNamespace().empty())
                return kNoNamespace;
            errno = 0;
            return ReplaceFileContents(path, "replaced") ? kWritten : errno;
        });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), kNoNamespace) << "no user namespace was made where one was made before";
    EXPECT_NE(WEXITSTATUS(status), kWritten) << "the file was replaced without its ACL";
    EXPECT_NE(WEXITSTATUS(status), 0) << "no reason was given";
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(AclText(path), before);
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "nothing is left beside it";
}
