// A replaced file is either the complete new text or the untouched old one.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "core/ReplaceFile.h"
#include "support/TempDir.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int EntryCount(const std::string& dir)
{
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

} // namespace

TEST(ReplaceFile, CreatesThenReplacesWithUsualPermissions)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("a.vlp");
    mode_t old = umask(022);
    ASSERT_TRUE(ReplaceFileContents(path, "first"));
    umask(old);
    EXPECT_EQ(Slurp(path), "first");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_TRUE(ReplaceFileContents(path, "second, longer"));
    EXPECT_EQ(Slurp(path), "second, longer");
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "no temporary file stays behind";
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

    // A file-size limit makes the write itself fail part-way (EFBIG instead of a signal).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = ReplaceFileContents(path, std::string(4096, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(Slurp(path), "old contents");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}

TEST(ReplaceFile, FolderInTheWayFailsAndStays)
{
    ostrel::test::TempDir dir("replace");
    const std::string path = dir.File("taken");
    std::filesystem::create_directory(path);
    std::ofstream(path + "/inside") << "keep";
    EXPECT_FALSE(ReplaceFileContents(path, "x"));
    EXPECT_EQ(Slurp(path + "/inside"), "keep");
    EXPECT_EQ(EntryCount(dir.Path()), 1);
}
