// File and colour choosers and the link opener: argument vectors (never a shell), answers, missing
// programs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/x11/DesktopServices.h"
#include "platform/x11/EventLoop.h"
#include "platform/x11/ProcessSpawner.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace {

// Records what would be started; starts nothing.
class RecordingSpawner : public ProcessSpawner {
public:
    pid_t Spawn(const std::vector<std::string>& argv, int outFd, int* error) override
    {
        calls.push_back(argv);
        if (fail) {
            *error = ENOENT;
            return -1;
        }
        if (outFd >= 0) {
            close(outFd); // nothing to write: the reader sees the end at once
        }
        return 4242;
    }
    int Wait(pid_t) override { return 1; }

    std::vector<std::vector<std::string>> calls;
    bool fail = false;
};

TEST(DesktopServicesTest, LinksOpenThroughXdgOpenWithTheTextAsOneArgument)
{
    RecordingSpawner spawner;
    EXPECT_TRUE(OpenLinkWith(spawner, "https://example.org/a b;rm -rf ~"));
    EXPECT_TRUE(OpenLinkWith(spawner, "/tmp/manual.pdf"));
    ASSERT_EQ(spawner.calls.size(), 2u);
    EXPECT_EQ(spawner.calls[0], (std::vector<std::string>{"xdg-open", "https://example.org/a b;rm -rf ~"}));
    EXPECT_EQ(spawner.calls[1], (std::vector<std::string>{"xdg-open", "/tmp/manual.pdf"}));
}

TEST(DesktopServicesTest, EmptyOrOptionLikeLinksOpenNothingAndAnswerFalse)
{
    RecordingSpawner spawner;
    EXPECT_FALSE(OpenLinkWith(spawner, ""));
    EXPECT_FALSE(OpenLinkWith(spawner, "--help"));
    EXPECT_FALSE(OpenLinkWith(spawner, "-x"));
    EXPECT_TRUE(spawner.calls.empty());
    spawner.fail = true;
    EXPECT_FALSE(OpenLinkWith(spawner, "http://example.org"));
}

TEST(DesktopServicesTest, ZenityArgumentsForOpeningAndSaving)
{
    ostrel::test::ScopedEnv home("HOME", "/home/tester");
    FileRequest open;
    open.folder = "~/Presets";
    open.extensions = {"vlp"};
    EXPECT_EQ(ZenityFileChooser::Arguments(open),
              (std::vector<std::string>{"zenity", "--file-selection", "--filename=/home/tester/Presets/",
                                        "--file-filter=*.vlp"}));
    FileRequest save;
    save.save = true;
    save.folder = "/data/";
    save.name = "-odd name.vlp";
    save.extensions = {"vlp"};
    EXPECT_EQ(ZenityFileChooser::Arguments(save),
              (std::vector<std::string>{"zenity", "--file-selection", "--save",
                                        "--filename=/data/-odd name.vlp", "--file-filter=*.vlp"}));
}

TEST(DesktopServicesTest, HomeIsExpandedOnlyAtTheStart)
{
    ostrel::test::ScopedEnv home("HOME", "/h");
    EXPECT_EQ(ExpandHome("~"), "/h");
    EXPECT_EQ(ExpandHome("~/x"), "/h/x");
    EXPECT_EQ(ExpandHome("~user/x"), "~user/x");
    EXPECT_EQ(ExpandHome("/a/~/b"), "/a/~/b");
}

TEST(DesktopServicesTest, WithoutZenityTheDialogAnswersCancelAndAnAlertSaysWhy)
{
    EventLoop loop(EventLoop::Clock::Manual);
    RecordingSpawner spawner;
    spawner.fail = true;
    std::vector<std::string> alerts;
    ZenityFileChooser chooser(loop, spawner, [&](const std::string& text) { alerts.push_back(text); });
    std::string path = "stale";
    EXPECT_FALSE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("zenity"), std::string::npos);
}

// A stand-in zenity on PATH that prints its last argument's path, or fails for "cancel".
class FakeZenity {
public:
    FakeZenity() : mPath("PATH", (mDir.Path() + ":" + std::getenv("PATH")).c_str())
    {
        std::ofstream script(mDir.File("zenity"));
        script << "#!/bin/sh\nfor a; do last=\"$a\"; done\ncase \"$last\" in *cancel*) exit 1;; esac\n"
                  "printf '%s\\n' \"${last#--filename=}\"\n";
        script.close();
        chmod(mDir.File("zenity").c_str(), 0755);
    }

private:
    ostrel::test::TempDir mDir{"zenity"};
    ostrel::test::ScopedEnv mPath;
};

TEST(DesktopServicesTest, ZenityAnswersAreReadFromItsOutputWhileTheLoopRuns)
{
    FakeZenity fake;
    EventLoop loop(EventLoop::Clock::Manual);
    int turns = 0;
    loop.SetTurnHook([&] { ++turns; });
    ZenityFileChooser chooser(loop, DefaultSpawner(), {});
    FileRequest request;
    request.folder = "/tmp/some folder";
    request.name = "preset one.vlp";
    std::string path;
    EXPECT_TRUE(chooser.Choose(request, &path));
    EXPECT_EQ(path, "/tmp/some folder/preset one.vlp");
    EXPECT_GT(turns, 0);
    request.name = "cancel";
    EXPECT_FALSE(chooser.Choose(request, &path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(DefaultSpawner().Running(), 0u);
}

TEST(DesktopServicesTest, ScriptedChooserAnswersFromItsQueueOrWaitsInTheLoop)
{
    EventLoop loop(EventLoop::Clock::Manual);
    ScriptedFileChooser chooser(loop);
    chooser.Answer(std::string("/p/a.vlp"));
    chooser.Answer(std::nullopt);
    std::string path;
    EXPECT_TRUE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "/p/a.vlp");
    EXPECT_FALSE(chooser.Choose(FileRequest{}, &path));
    int turns = 0;
    loop.SetTurnHook([&] {
        if (++turns == 3) {
            EXPECT_TRUE(chooser.Waiting());
            chooser.Answer(std::string("/late.vlp"));
        }
    });
    EXPECT_TRUE(chooser.Choose(FileRequest{}, &path));
    EXPECT_EQ(path, "/late.vlp");
    EXPECT_EQ(chooser.Requests().size(), 3u);
}

TEST(DesktopServicesTest, ZenityColourAnswersAreReadAndAnythingElseRefused)
{
    const std::pair<const char*, std::optional<RgbColor>> cases[] = {
        {"rgb(12,34,56)", RgbColor{12, 34, 56}},
        {"rgba(0,128,255,0.5)", RgbColor{0, 128, 255}},
        {"#0a0B0c", RgbColor{10, 11, 12}},
        {"rgb(256,0,0)", std::nullopt},
        {"rgb(-1,0,0)", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"rgb(1,2,3) trailing", std::nullopt},
        {"#12345", std::nullopt},
        {"#12345g", std::nullopt},
        {"", std::nullopt},
        {"red", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        RgbColor color{7, 7, 7};
        EXPECT_EQ(ZenityColorChooser::ParseColor(text, &color), expected.has_value()) << text;
        EXPECT_EQ(color, expected.value_or(RgbColor{7, 7, 7})) << text;
    }
}

TEST(DesktopServicesTest, TheColourChooserRunsZenityWithThePromptAndTheStartingColour)
{
    ostrel::test::TempDir dir("zenity");
    ostrel::test::ScopedEnv path("PATH", (dir.Path() + ":" + std::getenv("PATH")).c_str());
    {
        std::ofstream script(dir.File("zenity"));
        script << R"(#!/bin/sh
printf '%s\n' "$@" > "$0.args"
case "$2" in *Cancel*) exit 1;; esac
echo 'rgba(1,2,3,0.25)'
)";
    }
    chmod(dir.File("zenity").c_str(), 0755);
    EventLoop loop(EventLoop::Clock::Manual);
    ZenityColorChooser chooser(loop, DefaultSpawner());
    RgbColor color{200, 100, 50};
    EXPECT_TRUE(chooser.Choose("Select Color", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    std::ifstream args(dir.File("zenity.args"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(args, line);) {
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"--color-selection", "--title=Select Color",
                                               "--color=rgb(200,100,50)"}));
    EXPECT_FALSE(chooser.Choose("Cancel", &color));
    EXPECT_EQ(color, (RgbColor{1, 2, 3}));
    EXPECT_EQ(DefaultSpawner().Running(), 0u);
}

TEST(ProcessSpawnerTest, FinishedChildrenAreReapedWithoutSignalHandlers)
{
    PosixSpawner spawner;
    int error = 0;
    const pid_t pid = spawner.Spawn({"true"}, -1, &error);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(spawner.Wait(pid), 0);
    ASSERT_GT(spawner.Spawn({"true"}, -1, &error), 0);
    for (int i = 0; i < 200 && spawner.Running() > 0; ++i) {
        usleep(5000);
        spawner.ReapFinished();
    }
    EXPECT_EQ(spawner.Running(), 0u);
    EXPECT_EQ(spawner.Spawn({}, -1, &error), -1);
}

} // namespace
