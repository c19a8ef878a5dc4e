// The shipped editor on a system without its font: it still opens and draws, with the nearest font
// installed, and says on standard error, once, which font is missing and which package installs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/platform/raster/FontConfigWithout.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

TEST(OstrelHostEditorFont, AMissingFontIsNamedOnceAndTheEditorStillDraws)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    const ostrel::test::FontConfigWithout config(ostrel::test::kRejectDejaVuSans);
    const ostrel::test::ScopedEnv fonts("FONTCONFIG_FILE", config.File().c_str());
    const ostrel::test::TempDir dir("nofont");
    std::ofstream(dir.File("script.txt")) << "ticks 2\n";
    const auto run =
        ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "editor --script " + ShellQuoted(dir.File("script.txt")) +
                                                      " --screenshot " + ShellQuoted(dir.File("shot.png")));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_GT(std::filesystem::file_size(dir.File("shot.png")), 0u);
    const std::string line =
        "Ostrel: the font DejaVu Sans is not installed (Debian package fonts-dejavu-core): "
        "the editor's texts are drawn with the nearest installed font, ";
    const std::size_t at = run.out.find(line);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Ostrel: the font", at + 1), std::string::npos)
        << "one line, not one per text: " << run.out;
}

} // namespace
