// A replaced file is either the complete new text or the untouched old one, and only a file is
// replaced: other kinds are refused, links followed.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/ReplaceFile.h"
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
