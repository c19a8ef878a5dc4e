// A replaced file is either the complete new text or the untouched old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "core/ReplaceFile.h"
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
