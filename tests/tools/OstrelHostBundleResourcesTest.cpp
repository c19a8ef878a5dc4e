// A plug-in bundle that lacks its resource folder still opens its editor in ostrel-host, and says on
// standard error, once, which folder is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/CopyFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

TEST(OstrelHostBundleResources, AMissingResourceFolderIsNamedOnceOnStandardError)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    const ostrel::test::TempDir dir("noresources");
    const ostrel::test::ScopedEnv data("XDG_DATA_HOME", dir.Path().c_str());
    // The shipped library in a bundle of its own: Contents/<arch>/Ostrel.so and nothing else.
    const std::filesystem::path library(OSTREL_REAL_BUNDLE);
    const std::filesystem::path bundle = std::filesystem::path(dir.Path()) / "Bare.bundle";
    const std::filesystem::path arch = bundle / "Contents" / library.parent_path().filename();
    std::filesystem::create_directories(arch);
    ASSERT_EQ(ostrel::test::CopyFiles(library, arch / library.filename()), "");
    std::ofstream(dir.File("script.txt")) << "ticks 2\n";
    const auto run = ostrel::test::RunHost((arch / library.filename()).string(),
                                           "editor --script " + ShellQuoted(dir.File("script.txt")));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const std::string line = "Ostrel: the plug-in bundle has no folder " +
                             std::filesystem::canonical(bundle).string() + "/Contents/Resources:";
    const std::size_t at = run.out.find(line);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(line, at + 1), std::string::npos) << "one line, not one per image: " << run.out;
}

} // namespace
