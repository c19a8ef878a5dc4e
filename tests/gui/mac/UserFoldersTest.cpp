// Where the user folders are found and how they are created.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "core/StrBuf.h"
#include "gui/mac/UserFolders.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

using ostrel::test::ScopedEnv;

std::string AppSupport()
{
    StrBuf folder("unchanged");
    GetUserAppSupportFolder(&folder);
    return folder.Get();
}

} // namespace

TEST(UserFolders, AppSupportFolderFromTheEnvironment)
{
    struct Case {
        const char* dataHome;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/data/home", "/home/u", "/data/home"},
        {"/data/home/", "/home/u", "/data/home/"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"", "/home/u/", "/home/u/.local/share"},
        {"relative/dir", "/home/u", "/home/u/.local/share"},
        {nullptr, "/", "/.local/share"},
        {nullptr, nullptr, ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(AppSupport(), c.expected)
            << (c.dataHome ? c.dataHome : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(UserFolders, CreatesOneMissingLevelWithMode0755)
{
    ostrel::test::TempDir dir("folders");
    const mode_t oldMask = umask(022);
    StrBuf path(dir.File("Ostrel").c_str());
    CreateFolderIfMissing(&path);
    StrBuf nested(dir.File("a/b").c_str());
    CreateFolderIfMissing(&nested);
    EXPECT_EQ(umask(oldMask), 022u) << "the file-creation mask is left as it was";

    struct stat st {};
    ASSERT_EQ(stat(path.Get(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_NE(stat(nested.Get(), &st), 0) << "only the last level is created";
}

TEST(UserFolders, ExistingFolderKeepsItsMode)
{
    ostrel::test::TempDir dir("folders");
    const std::string path = dir.File("Ostrel");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    StrBuf folder(path.c_str());
    CreateFolderIfMissing(&folder);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    StrBuf empty;
    CreateFolderIfMissing(&empty);
    CreateFolderIfMissing(nullptr);
}
