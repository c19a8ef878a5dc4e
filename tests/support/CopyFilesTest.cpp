// The copies tests run programs and libraries from: a folder without room for one is named as full.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/CopyFiles.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UserNamespace.h"

namespace {

// Makes this process, a child, a mount namespace of its own, where the small disk is mounted on
// folder: root's own, or, for another user, in a user namespace of its own where the user keeps its
// id. "" when mounted; else why not.
std::string MountSmallDisk(const std::string& folder)
{
    if (geteuid() != 0) {
        if (const std::string failed = ostrel::test::EnterOwnUserNamespace(); !failed.empty())
            return "no small disk: " + failed;
    } else if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("no small disk: ") + std::strerror(errno);
    }
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=65536,mode=0777") != 0)
        return std::string("no small disk: ") + std::strerror(errno);
    return "";
}

// A copy of 100000 bytes onto a disk of 64 KiB fails naming the disk's folder, the bytes wanted and
// the 65536 bytes the empty disk had free, and leaves no part of the copy behind.
TEST(CopyFiles, AFolderWithoutRoomIsNamedAsFullWithTheBytesWantedAndFree)
{
    OSTREL_NEED_UNPRIVILEGED();
    if (geteuid() != 0)
        OSTREL_NEED_OWN_USER_NAMESPACE();
    const ostrel::test::TempDir dir("copy");
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string source = dir.File("source"), disk = dir.File("disk"), copy = disk + "/copy";
    std::ofstream(source) << std::string(100000, 'x');
    ASSERT_TRUE(ostrel::test::LetUnprivilegedRead(source)) << std::strerror(errno);
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    const std::string answer = ostrel::test::RunUnprivileged(
        [&] {
            const std::string failed = ostrel::test::CopyFiles(source, copy);
            return failed + (std::filesystem::exists(copy) ? "\npart of the copy is left" : "");
        },
        [&] { return MountSmallDisk(disk); });
    EXPECT_EQ(answer, disk + " is full: no room for " + copy + " (100000 bytes wanted, 65536 free)");
}

} // namespace
