// Where the user folders are found and how they are created.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/StrBuf.h"
#include "gui/mac/UserFolders.h"
#include "support/EndForkedChild.h"
#include "support/RootOnly.h"
#include "support/ScopedEnv.h"
#include "support/ScopedUmask.h"
#include "support/TempDir.h"

namespace {

using ostrel::test::ScopedEnv;
using ostrel::test::ScopedUmask;
using ostrel::test::TempDir;

// The folder, then how many of its levels may be made: "/home/u/.local/share 2".
std::string AppSupport()
{
    StrBuf folder("unchanged");
    int levels = -1;
    GetUserAppSupportFolder(&folder, &levels);
    StrBuf alone("unchanged");
    GetUserAppSupportFolder(&alone);
    EXPECT_STREQ(alone.Get(), folder.Get()) << "the two forms find different folders";
    return std::string(folder.Get()) + " " + std::to_string(levels);
}

// The permission bits of a folder; 0 when there is no folder at path.
mode_t FolderMode(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? (st.st_mode & 07777) : 0;
}

// A base folder to make below a fresh folder, what is there before, and what is there after.
struct BaseCase {
    const char* name;
    const char* folderBefore; // made with mode 0751 first; "" for none
    const char* fileBefore;   // a regular file made first; "" for none
    const char* path;
    int levels; // how many missing levels may be made
    mode_t mask;
    int error; // 0 when the folder is made
    // Each folder's mode afterwards; 0 where there must be no folder.
    std::vector<std::pair<const char*, mode_t>> after;
};

const BaseCase kBaseCases[] = {
    {"EveryMissingLevel", "", "", "a/b/c", 3, 022, 0, {{"a", 0700}, {"a/b", 0700}, {"a/b/c", 0700}}},
    {"UnderAnOpenMask", "", "", "a/b", 2, 0, 0, {{"a", 0700}, {"a/b", 0700}}},
    {"BelowAnExistingFolder", "a", "", "a/b/c", 2, 022, 0, {{"a", 0751}, {"a/b", 0700}, {"a/b/c", 0700}}},
    {"AnExistingFolder", "a", "", "a", 0, 0, 0, {{"a", 0751}}},
    {"DoubledAndTrailingSlashes", "", "", "a//b/", 2, 022, 0, {{"a", 0700}, {"a/b", 0700}}},
    {"AFileInTheWay", "", "f", "f", 1, 022, ENOTDIR, {{"f", 0}}},
    {"AFileAbove", "", "f", "f/b/c", 3, 022, ENOTDIR, {{"f", 0}, {"f/b", 0}}},
    // A missing level above those it may make (a home not mounted) is not made, nor anything below.
    {"MoreMissingThanMayBeMade", "", "", "a/b/c", 2, 022, ENOENT, {{"a", 0}, {"a/b", 0}, {"a/b/c", 0}}},
    {"AMissingParentOfTheOneLevel", "", "", "a/b", 1, 022, ENOENT, {{"a", 0}, {"a/b", 0}}},
};

void PrintTo(const BaseCase& c, std::ostream* out)
{
    *out << c.name;
}

class BaseFolder : public ::testing::TestWithParam<BaseCase> {};

} // namespace

TEST(UserFolders, AppSupportFolderFromTheEnvironment)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* expected; // the folder, then how many of its levels may be made
    };
    const Case cases[] = {
        {"/data/home", "/home/u", "/data/home 1"},
        {"/data/home/", "/home/u", "/data/home/ 1"},
        {nullptr, "/home/u", "/home/u/.local/share 2"},
        {"", "/home/u/", "/home/u/.local/share 2"},
        {"relative/dir", "/home/u", "/home/u/.local/share 2"},
        {nullptr, "/", "/.local/share 2"},
        {nullptr, nullptr, " 0"},
        {"", "relative", " 0"},
    };
    for (const Case& c : cases) {
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(AppSupport(), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST_P(BaseFolder, MissingLevelsAreMadePrivateAndExistingOnesLeftAlone)
{
    const BaseCase& c = GetParam();
    TempDir dir("base");
    if (*c.folderBefore) {
        // Its mode set after it is made: the umask the tests run under would narrow it.
        ASSERT_EQ(mkdir(dir.File(c.folderBefore).c_str(), 0751), 0);
        ASSERT_EQ(chmod(dir.File(c.folderBefore).c_str(), 0751), 0);
    }
    if (*c.fileBefore) {
        std::ofstream(dir.File(c.fileBefore)) << "a file";
    }
    const StrBuf path(dir.File(c.path).c_str());
    bool made = false;
    int error = 0;
    {
        const ScopedUmask mask(c.mask);
        errno = 0;
        made = CreateBaseFolderIfMissing(&path, c.levels);
        error = errno;
    }
    EXPECT_EQ(made, c.error == 0);
    if (c.error != 0) {
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    for (const auto& [level, mode] : c.after)
        EXPECT_EQ(FolderMode(dir.File(level)), mode) << level;
}

INSTANTIATE_TEST_SUITE_P(Cases, BaseFolder, ::testing::ValuesIn(kBaseCases),
                         [](const ::testing::TestParamInfo<BaseCase>& info) {
                             return std::string(info.param.name);
                         });

// With HOME at "/" the data folder is "/.local/share", made from the root down: run in a child
// whose root is a fresh folder, so that the real root is never touched.
TEST(UserFolders, AHomeAtTheRootGetsItsDataFolderBelowTheRoot)
{
    OSTREL_NEED_ROOT();
    TempDir root("root");
    ASSERT_EQ(chmod(root.Path().c_str(), 0751), 0);
    const ScopedUmask mask(022);
    const ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", "/");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ostrel::test::EndForkedChild([&] {
            StrBuf folder;
            int levels = 0;
            GetUserAppSupportFolder(&folder, &levels);
            const bool ok = chroot(root.Path().c_str()) == 0 && chdir("/") == 0 &&
                            folder.Equals("/.local/share") && CreateBaseFolderIfMissing(&folder, levels);
            return ok ? 0 : 1;
        });
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder was not made";
    EXPECT_EQ(FolderMode(root.Path()), 0751u) << "the root is left as it was";
    EXPECT_EQ(FolderMode(root.File(".local")), 0700u);
    EXPECT_EQ(FolderMode(root.File(".local/share")), 0700u);
}

TEST(UserFolders, CreatesOneMissingLevelWithMode0755)
{
    TempDir dir("folders");
    const ScopedUmask mask(022);
    StrBuf path(dir.File("Ostrel").c_str());
    EXPECT_TRUE(CreateFolderIfMissing(&path));
    StrBuf nested(dir.File("a/b").c_str());
    errno = 0;
    EXPECT_FALSE(CreateFolderIfMissing(&nested));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(umask(022), 022u) << "the file-creation mask is left as it was";

    EXPECT_EQ(FolderMode(path.Get()), 0755u);
    EXPECT_EQ(FolderMode(dir.File("a")), 0u) << "only the last level is created";
}

TEST(UserFolders, ExistingFolderKeepsItsModeAndAFileIsRefused)
{
    TempDir dir("folders");
    const std::string path = dir.File("Ostrel");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), 0700), 0);
    StrBuf folder(path.c_str());
    EXPECT_TRUE(CreateFolderIfMissing(&folder));
    EXPECT_EQ(FolderMode(path), 0700u);

    std::ofstream(dir.File("file")) << "a file";
    StrBuf file(dir.File("file").c_str());
    errno = 0;
    EXPECT_FALSE(CreateFolderIfMissing(&file));
    EXPECT_EQ(errno, ENOTDIR);
    StrBuf empty;
    EXPECT_FALSE(CreateFolderIfMissing(&empty));
    EXPECT_FALSE(CreateFolderIfMissing(nullptr));
}
