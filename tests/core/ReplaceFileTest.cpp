// A replaced file is either the complete new text or the untouched old one, and only a file is
// replaced: other kinds are refused, links followed.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/ReplaceFile.h"
#include "support/ScopedUmask.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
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
    std::filesystem::create_directories(dir.File("elsewhere"));
    std::filesystem::create_directories(dir.File("links"));
    const std::string real = dir.File("elsewhere/real.vlp");
    std::ofstream(real) << "old";
    const struct {
        const char* link;
        std::string text; // what the link holds
        std::string target;
    } cases[] = {
        {"links/absolute.vlp", real, real},
        {"links/relative.vlp", "../elsewhere/real.vlp", real},
        {"links/chain.vlp", "absolute.vlp", real},
        {"links/dangling.vlp", "../elsewhere/new.vlp", dir.File("elsewhere/new.vlp")},
    };
    for (const auto& c : cases) {
        const std::string link = dir.File(c.link);
        ASSERT_EQ(symlink(c.text.c_str(), link.c_str()), 0);
        const std::string text = std::string("written through ") + c.link;
        EXPECT_EQ(OutputRefusal(link), "");
        ASSERT_TRUE(ReplaceFileContents(link, text)) << c.link;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.link;
        EXPECT_EQ(ReadWholeFile(c.target), text) << c.link;
    }
    EXPECT_EQ(EntryCount(dir.File("elsewhere")), 2) << "no temporary file stays behind";
    EXPECT_EQ(EntryCount(dir.File("links")), 4);

    const std::string loop = dir.File("links/loop.vlp");
    ASSERT_EQ(symlink("loop.vlp", loop.c_str()), 0);
    EXPECT_FALSE(ReplaceFileContents(loop, "x"));
    EXPECT_EQ(OutputRefusal(loop), loop + " is a loop of symbolic links");
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

// A replaced file keeps the permission bits of the file it replaces, whatever the file-creation
// mask, also where a link leads to it (whose own mode is 0777); a new file gets 0666 under the mask.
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
            ASSERT_TRUE(ReplaceFileContents(through, "replaced")) << std::oct << mode << " " << through;
            EXPECT_NE(StatOf(real).st_ino, oldFile) << "a new file took the old one's place";
            EXPECT_EQ(StatOf(real).st_mode & 07777, mode) << std::oct << mode << " " << through;
            EXPECT_EQ(ReadWholeFile(real), "replaced");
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

// A user who may not give a file the old file's group still replaces it: the new file is in the
// user's own group, with the old mode.
TEST(ReplaceFile, AGroupTheUserMayNotGiveIsQuietlyLeftOut)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only a process that can become another user can set this up";
    ostrel::test::TempDir dir("replace");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("theirs.vlp");
    std::ofstream(path) << "old";
    ASSERT_EQ(chown(path.c_str(), 0, 4242), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    constexpr uid_t kNobody = 65534;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool ok = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 &&
                        ReplaceFileContents(path, "replaced");
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replacement failed";
    const struct stat st = StatOf(path);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadWholeFile(path), "replaced");
}
