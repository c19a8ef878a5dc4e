// ostrel-host's writers and the names other users control: a symbolic link another user planted in a
// shared sticky folder is not followed, and another user's file is not taken from its owner by a
// replacement; both are refused with exit code 2 before anything is written.
#include <gtest/gtest.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/RootOnly.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

using ostrel::test::FolderEntries;
using ostrel::test::HostRun;
using ostrel::test::kNobody;
using ostrel::test::kNoGroup;
using ostrel::test::ReadWholeFile;

// A user with no name here, as a number.
constexpr uid_t kStranger = 4242;

// The command line's writers of a file; %D stands for the test's folder, %T for the output.
const char* const kWriters[] = {
    "render %D/in.wav %T",
    "render %D/in.wav %D/out.wav --state-out %T",
    "state save %T",
    "state load %D/source.vstate --save %T",
};

std::string Replace(std::string text, const std::string& key, const std::string& value)
{
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

// A folder with the test bundle's input files, in which each case makes its own folder.
class OstrelHostForeignOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        OSTREL_NEED_ROOT();
        ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
        ostrel::test::WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 4800, 0.25f));
        ASSERT_EQ(Run("state save " + ShellQuoted(dir.File("source.vstate"))).exitCode, 0);
    }

    static HostRun Run(const std::string& arguments)
    {
        return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments);
    }

    // The writer's arguments for the output, each path one word.
    std::string Arguments(const char* writer, const std::string& output) const
    {
        return Replace(Replace(writer, "%D", ShellQuoted(dir.Path())), "%T", ShellQuoted(output));
    }

    // A fresh folder below the test's, of that owner and mode (set-ID and sticky bits included).
    std::string MakeFolder(const std::string& name, uid_t owner, gid_t group, mode_t mode) const
    {
        const std::string folder = dir.File(name);
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
        EXPECT_EQ(chown(folder.c_str(), owner, group), 0) << folder;
        EXPECT_EQ(chmod(folder.c_str(), mode), 0) << folder;
        return folder;
    }

    ostrel::test::TempDir dir{"foreign"};
};

// Where a link lies, whose it is and what the output makes of it; the kernel's own link protection
// follows exactly the links that are not refused here.
struct LinkCase {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner; // this process is root
    bool chain;      // reached through root's own link in a plain folder
    // Where the link leads in the test's folder ("" for the folder itself), and what the output path
    // adds after the link: each way leads to the precious file (named as a render's output is).
    const char* linkTo;
    const char* beyond;
    bool followed;
};

const LinkCase kLinkCases[] = {
    {"AnotherUsersInASharedStickyFolder", 01777, 0, kStranger, false, "precious.wav", "", false},
    {"TheUsersOwnInAnotherUsersStickyFolder", 01777, kStranger, 0, false, "precious.wav", "", true},
    {"TheFolderOwnersInAStickyFolder", 01777, kStranger, kStranger, false, "precious.wav", "", true},
    {"AnotherUsersInAFolderThatIsNotSticky", 0777, 0, kStranger, false, "precious.wav", "", true},
    {"AnotherUsersInAStickyFolderNotWorldWritable", 01775, 0, kStranger, false, "precious.wav", "", true},
    {"AnotherUsersLaterInAChain", 01777, 0, kStranger, true, "precious.wav", "", false},
    {"AnotherUsersAsAFolderOfThePath", 01777, 0, kStranger, false, "", "/precious.wav", false},
    {"AnotherUsersAsAFolderLeftByDotDot", 01777, 0, kStranger, false, "sub", "/../precious.wav", false},
    {"AnotherUsersAsAFolderLaterInAChain", 01777, 0, kStranger, true, "", "/precious.wav", false},
    {"TheFolderOwnersAsAFolderOfThePath", 01777, kStranger, kStranger, false, "", "/precious.wav", true},
};

// A link another user planted in a shared sticky folder, as in the system's temporary folder, at
// the output's name or as one of the folders of its path, is refused by every writer, named with its
// owner and folder, and the file it leads to, outside that folder, stays as it was; where the
// system's link protection would follow the link, the writer follows it, replaces its target and
// keeps the link.
TEST_F(OstrelHostForeignOutput, ALinkIsFollowedOnlyWhereTheSystemsLinkProtectionWouldFollowIt)
{
    const std::string precious = dir.File("precious.wav");
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    for (const LinkCase& c : kLinkCases) {
        const std::string folder = MakeFolder(c.name, c.folderOwner, c.folderOwner, c.folderMode);
        const std::string planted = folder + "/out.wav";
        ASSERT_EQ(symlink(dir.File(c.linkTo).c_str(), planted.c_str()), 0) << c.name;
        ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0) << c.name;
        std::string output = planted;
        if (c.chain) {
            output = dir.File(std::string(c.name) + "-mine.wav");
            ASSERT_EQ(symlink(planted.c_str(), output.c_str()), 0) << c.name;
        }
        output += c.beyond;
        const std::string why =
            "a symbolic link owned by another user (user 4242) in the shared sticky folder " + folder +
            "; it is not followed; nothing was written\n";
        const char* how = *c.beyond ? " goes through " : c.chain ? " leads to " : " is ";
        const std::string message =
            "ostrel-host: " + output + how + (output == planted ? "" : planted + ", ") + why;
        for (const char* writer : kWriters) {
            std::ofstream(precious, std::ios::trunc) << "precious";
            const auto entries = FolderEntries(dir.Path());
            const auto inFolder = FolderEntries(folder);
            const std::string arguments = Arguments(writer, output);
            const HostRun run = Run(arguments);
            if (c.followed) {
                EXPECT_EQ(run.exitCode, 0) << c.name << ": " << arguments << "\n" << run.out;
                EXPECT_NE(ReadWholeFile(precious), "precious") << c.name << ": " << arguments;
                std::filesystem::remove(dir.File("out.wav"));
            } else {
                EXPECT_EQ(run.exitCode, 2) << c.name << ": " << arguments << "\n" << run.out;
                EXPECT_EQ(run.out, message) << c.name << ": " << arguments;
                EXPECT_EQ(ReadWholeFile(precious), "precious") << c.name << ": " << arguments;
                EXPECT_EQ(FolderEntries(dir.Path()), entries) << c.name << ": " << arguments;
            }
            EXPECT_TRUE(std::filesystem::is_symlink(planted)) << c.name << ": " << arguments;
            EXPECT_EQ(FolderEntries(folder), inFolder) << c.name << ": " << arguments;
        }
    }
}

// Another user's file that this user may write, and how it is reached; %F stands for the case's
// folder.
struct OwnerCase {
    const char* name;
    mode_t folderMode;
    gid_t folderGroup;
    uid_t fileOwner;
    gid_t fileGroup;
    mode_t fileMode;
    const char* acl;     // set on the file after its mode; null for none
    bool throughLink;    // reached through the user's own link beside it
    bool asRoot;         // written by root, who may give the file back
    const char* refusal; // after the path; null where the file is replaced
};

const OwnerCase kOwnerCases[] = {
    {"GroupWritableInASetgidFolder", 02775, kNoGroup, 0, kNoGroup, 0664, nullptr, false, false,
     "is owned by root"},
    {"WritableThroughAnAclEntry", 0777, 0, kStranger, kStranger, 0644,
     "u::rw-,u:nobody:rw-,g::r--,m::rw-,o::r--", false, false, "is owned by user 4242"},
    // The rename over another user's file in a sticky folder would be refused as well, too late.
    {"WorldWritableInAStickyFolder", 01777, 0, 0, 0, 0666, nullptr, false, false, "is owned by root"},
    {"ThroughTheUsersOwnLink", 02775, kNoGroup, 0, kNoGroup, 0664, nullptr, true, false,
     "leads to %F/file.wav, which is owned by root"},
    {"RootOverNobodysFile", 0755, 0, kNobody, kNoGroup, 0644, nullptr, false, true, nullptr},
};

bool SetAcl(const std::string& path, const char* text)
{
    acl_t acl = acl_from_text(text);
    const bool set = acl && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    return set;
}

// A replacement that only root could give back to its owner is refused by every writer before
// anything is written, naming the owner, and the file stays theirs as it was; root's replacement
// keeps the owner.
TEST_F(OstrelHostForeignOutput, AnotherUsersFileIsNotTakenFromItsOwner)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_HOST_PROGRAM, OSTREL_TEST_BUNDLE);
    for (const OwnerCase& c : kOwnerCases) {
        const std::string folder = MakeFolder(c.name, 0, c.folderGroup, c.folderMode);
        const std::string file = folder + "/file.wav";
        std::string output = file;
        if (c.throughLink) {
            output = folder + "/link.wav";
            ASSERT_EQ(symlink("file.wav", output.c_str()), 0) << c.name;
            ASSERT_EQ(lchown(output.c_str(), kNobody, kNoGroup), 0) << c.name;
        }
        for (const char* writer : kWriters) {
            std::ofstream(file, std::ios::trunc) << "theirs";
            ASSERT_EQ(chown(file.c_str(), c.fileOwner, c.fileGroup), 0) << c.name;
            ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0) << c.name;
            if (c.acl) {
                ASSERT_TRUE(SetAcl(file, c.acl)) << c.name;
            }
            // nobody writes the render's second output beside the input.
            ASSERT_EQ(chmod(dir.Path().c_str(), c.asRoot ? 0755 : 0777), 0);
            const auto entries = FolderEntries(folder);
            const std::string arguments = Arguments(writer, output);
            auto run = [&] {
                const HostRun inner = ostrel::test::RunHostForUnprivileged(OSTREL_TEST_BUNDLE, arguments);
                return std::to_string(inner.exitCode) + "\n" + inner.out;
            };
            const std::string answer = c.asRoot ? run() : ostrel::test::RunUnprivileged(run);
            struct stat st {};
            ASSERT_EQ(stat(file.c_str(), &st), 0) << c.name;
            EXPECT_EQ(st.st_uid, c.fileOwner) << c.name << ": " << arguments;
            if (c.refusal) {
                const std::string message = "ostrel-host: " + output + " " +
                                            Replace(c.refusal, "%F", folder) +
                                            ", and a replacement could not keep that owner; nothing was "
                                            "written\n";
                EXPECT_EQ(answer, "2\n" + message) << c.name << ": " << arguments;
                EXPECT_EQ(ReadWholeFile(file), "theirs") << c.name << ": " << arguments;
                EXPECT_EQ(FolderEntries(folder), entries) << c.name << ": " << arguments;
            } else {
                EXPECT_EQ(answer.substr(0, 2), "0\n") << c.name << ": " << arguments << "\n" << answer;
                EXPECT_NE(ReadWholeFile(file), "theirs") << c.name << ": " << arguments;
                EXPECT_EQ(st.st_gid, c.fileGroup) << c.name << ": " << arguments;
            }
            std::filesystem::remove(dir.File("out.wav"));
        }
    }
}

} // namespace
