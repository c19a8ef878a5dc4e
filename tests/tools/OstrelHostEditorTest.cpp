// ostrel-host editor over the tests' bundle under a private Xvfb: the host's side of the editor
// (rectangle, view, port, the resize message answered on the next turn) and the script language.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "support/CommaLocale.h"
#include "support/CopyFiles.h"
#include "support/ProcMounted.h"
#include "support/ProgramRun.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

// Drives the editor command of ostrel-host with short scripts and judges each run by its exit
// code, its captured output and the files it leaves. SetUp points DISPLAY at the shared X server,
// then Editor() writes the script into the test's own folder and starts the host on it. A run that
// gets through its script ends with 0, while a refused option or a failed line ends with 2 and a
// message. Pixel positions, sizes and parameter names in the scripts belong to the tests' bundle,
// so a change to its layout has to be followed here. The memory test and the last test start the
// program by other helpers but rely on the same folder and display.
class OstrelHostEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no editor is started on
        // whatever display the caller had set.
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        // Kept in a member because the variable has to outlast SetUp: the editors started in the
        // test body inherit it.
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server.Display().c_str());
    }

    // Runs the script's lines in the editor.
    ostrel::test::HostRun Editor(const std::string& script, const std::string& options = "",
                                 int timeLimitSeconds = 0)
    {
        const std::string path = dir.File("script.txt");
        // The unnamed stream is closed at the end of this statement, so the script is complete on
        // disk before the host starts. Each call overwrites the script of the one before.
        std::ofstream(path) << script;
        // The options join the command line as they are, so a caller has to pass any path in them
        // through ShellQuoted.
        return ostrel::test::RunHost(OSTREL_TEST_BUNDLE,
                                     "editor --script " + ShellQuoted(path) + " " + options, true,
                                     timeLimitSeconds);
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        // The search goes on one character after each match, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }

    ostrel::test::TempDir dir{"editor"};
    std::unique_ptr<ostrel::test::ScopedEnv> display;
};

TEST_F(OstrelHostEditor, TheFirstOpeningGoesThroughExactlyOneResize)
{
    // The size already holds after 3 ticks; the 30 further ticks give a repeated resize time to
    // show up in the count.
    const auto run = Editor("ticks 3\nexpect-size 300 200\nticks 30\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(Count(run.out, "editor resized to 300 x 200"), 1) << run.out;
}

TEST_F(OstrelHostEditor, WheelInputReachesTheParameterThroughTheRealXPath)
{
    // Gain is read both as the plug-in's parameter and as the host's control, and the two must
    // agree. Mode and Master Bypass show that the wheel moved nothing else; Master Bypass is known
    // only to expect-control.
    const auto run =
        Editor("ticks 2\nwheel 50 50 3\nticks 2\nexpect \"Gain\" -9.6\n"
               "expect-control \"Gain\" -9.6\nexpect \"Mode\" \"a\"\nexpect-control \"Master Bypass\" 0\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(OstrelHostEditor, AGuiScaleChangeWithTheWindowOpenResizesOnTheNextTick)
{
    // The same click switches the scale up and back: 300 x 200 times 1.5 is 450 x 300, then 300 x
    // 200 again.
    const auto run = Editor("ticks 2\nclick 130 50\nticks 1\nticks 1\nexpect-size 450 300\n"
                            "expect \"GUI Scale\" \"150%\"\nclick 130 50\nticks 2\nexpect-size 300 200\n");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // Only the larger size can be counted as one, since the opening itself already reports a
    // resize to 300 x 200.
    EXPECT_EQ(Count(run.out, "editor resized to 450 x 300"), 1) << run.out;
}

// The scale is given as a number or as the menu writes it; one the editor does not have is refused
// with those it has.
TEST_F(OstrelHostEditor, StartsAtTheScaleGiven)
{
    for (const char* scale : {"150", "150%"}) {
        const auto run = Editor("ticks 2\nexpect-size 450 300\n", std::string("--scale ") + scale);
        EXPECT_EQ(run.exitCode, 0) << scale << "\n" << run.out;
    }
    // Each pair holds the scale as given and as the message shows it: 175 gains a percent sign,
    // 33% does not get a second one. The whole output is compared, so a resize line before the
    // refusal would fail the test.
    for (const auto& [scale, shown] : {std::pair{"175", "175%"}, std::pair{"33%", "33%"}}) {
        const auto missing = Editor("", std::string("--scale ") + scale);
        EXPECT_EQ(missing.exitCode, 2) << scale;
        EXPECT_EQ(missing.out, "ostrel-host: the plug-in has no GUI scale of " + std::string(shown) +
                                   "; its scales are 100%, 150%\n");
    }
    const auto twice = Editor("", "--scale 150%%");
    EXPECT_EQ(twice.exitCode, 2);
    // Only the first line is compared, so more text may follow it. Without any newline, npos + 1
    // wraps to 0 and the empty string fails the comparison.
    EXPECT_EQ(twice.out.substr(0, twice.out.find('\n') + 1),
              "ostrel-host: --scale needs a percentage, not 150%%\n");
}

TEST_F(OstrelHostEditor, AFailedLineEndsTheScriptWithItsNumber)
{
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"ticks 1\n# comment\nexpect \"Gain\" 3\n", "line 3: \"Gain\" is"},
        {"expect-size 1 2\n", "line 1: the window is 300 x 200"},
        {"jump 1 2\n", "line 1: unknown command jump"},
        {"expect \"Nope\" 1\n", "line 1: the plug-in has no parameter named \"Nope\"\n"},
        {"expect \"Master Bypass\" 0\n", "no parameter named \"Master Bypass\" (it is a host control: see "},
        {"expect-control \"Nope\" 1\n", "line 1: the host has no control named \"Nope\""},
        {"expect \"Gain\" \"0\"\n", "line 1: \"Gain\" has no display texts: expect its value"},
        {"expect \"Mode\" \"b\"\n", "line 1: \"Mode\" shows \"a\", not \"b\""},
        {"expect-control \"Mode\" 2\n", "line 1: the host control \"Mode\" is 0, not 2"},
        {"expect \"Mode\"\n", "line 1: expect needs \"NAME\" VALUE or \"TEXT\""},
        {"click 1\n", "line 1: click needs X Y"},
    };
    for (const auto& c : cases) {
        const auto run = Editor(c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
    }
}

TEST_F(OstrelHostEditor, TheScriptAnswersTheColourChooser)
{
    // The tests' plug-in asks for a colour when its swatch is clicked and names it in its tooltip.
    const std::string dump = dir.File("controls.json");
    // The second chooser is cancelled, so the tooltip must still hold the first answer's 12 34 56
    // next to one cancellation.
    const auto run = Editor("ticks 2\nclick 240 140\nanswer-color 12 34 56\nticks 1\n"
                            "click 260 160\nanswer-color cancel\nticks 1\n",
                            "--dump " + ShellQuoted(dump));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(ostrel::test::ReadWholeFile(dump).find("\"tooltip\": \"colour 200 12 34 56, 1 cancelled\""),
              std::string::npos)
        << ostrel::test::ReadWholeFile(dump);
    // Too few channels, a channel that is no number, and no argument at all get the same message.
    for (const char* line : {"answer-color 1 2\n", "answer-color 1 2 x\n", "answer-color\n"}) {
        const auto bad = Editor(line);
        EXPECT_EQ(bad.exitCode, 2) << line;
        EXPECT_NE(bad.out.find("line 1: answer-color needs R G B or cancel"), std::string::npos) << bad.out;
    }
    const auto range = Editor("answer-color 0 256 0\n");
    EXPECT_NE(range.out.find("line 1: a colour channel runs from 0 to 255, not 256"), std::string::npos)
        << range.out;
}

TEST_F(OstrelHostEditor, TheInstanceRunsAtTheInputFilesRate)
{
    // The tests' plug-in names its rate in the background's tooltip.
    const std::string in = dir.File("in.wav"), dump = dir.File("controls.json");
    // A rate other than the 48000 Hz of the other inputs here, so that a fixed rate would be
    // noticed.
    ostrel::test::WriteWav(in, 44100, 1, std::vector<float>(4410, 0.25f));
    const auto run =
        Editor("ticks 2\nrender 0.5\n", "--input " + ShellQuoted(in) + " --dump " + ShellQuoted(dump));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(ostrel::test::ReadWholeFile(dump).find("\"tooltip\": \"44100 Hz,"), std::string::npos);
}

TEST_F(OstrelHostEditor, TheHostRunsInTheUsersLocaleAsAHostApplicationDoes)
{
    CommaLocale comma; // only to learn whether the system has the locale
    OSTREL_NEED_COMMA_LOCALE(comma);
    // LC_ALL outranks LANG and the single LC_ variables, so the caller's own locale settings
    // cannot change the result.
    ostrel::test::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    const std::string dump = dir.File("controls.json");
    const auto run = Editor("ticks 2\n", "--dump " + ShellQuoted(dump));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // The tests' plug-in writes a half in the host's locale.
    EXPECT_NE(ostrel::test::ReadWholeFile(dump).find("a half is 0,5\""), std::string::npos);
}

TEST_F(OstrelHostEditor, TheInputIsStreamedWhateverItsLength)
{
    // One second of interleaved stereo: 48000 frames of two samples. Sixty copies make 5,760,000
    // samples, which at four bytes each are the 23 MB noted below.
    std::vector<float> second(2 * 48000);
    for (std::size_t i = 0; i < second.size(); ++i) {
        second[i] = 0.5f * float(std::sin(0.01 * double(i)));
    }
    std::vector<float> longer;
    for (int s = 0; s < 60; ++s) {
        longer.insert(longer.end(), second.begin(), second.end());
    }
    ostrel::test::WriteWav(dir.File("short.wav"), 48000, 2, second);
    ostrel::test::WriteWav(dir.File("long.wav"), 48000, 2, longer); // 23 MB
    // Long enough to wrap around the short file.
    std::ofstream(dir.File("play.txt")) << "ticks 1\nrender 1.5\nticks 1\n";
    // Both runs play the same script, so the length of the input is the only difference between
    // the two peaks.
    const auto peak = [&](const char* file) {
        return ostrel::test::PeakResidentKiB(
            OSTREL_TEST_BUNDLE, {"editor", "--script", dir.File("play.txt"), "--input", dir.File(file)});
    };
    const long shortPeak = peak("short.wav");
    const long longPeak = peak("long.wav");
    // Without these checks a peak of 0 for the long file would give a negative difference and pass
    // the limit below.
    ASSERT_GT(shortPeak, 0);
    ASSERT_GT(longPeak, 0);
    // Holding the input alone would take 23 MB more.
    EXPECT_LT(longPeak - shortPeak, 4 * 1024) << shortPeak << " KiB for 1 s, " << longPeak << " KiB for 60 s";
}

TEST_F(OstrelHostEditor, ScreenshotAndDumpDescribeTheWindow)
{
    const std::string shot = dir.File("shot.png"), dump = dir.File("controls.json");
    const auto run = Editor("ticks 3\nscreenshot " + shot + "\n", "--dump " + ShellQuoted(dump));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string png = ostrel::test::ReadWholeFile(shot);
    // Guards the substr below, which throws when its start lies beyond the end. A PNG file opens
    // with an 8-byte signature that has the letters PNG at bytes 1 to 3.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const std::string json = ostrel::test::ReadWholeFile(dump);
    EXPECT_NE(
        json.find("{\"index\": 1, \"class\": \"(anonymous namespace)::TestKnob\", \"rect\": [20, 20, 80, "
                  "80], \"param\": 1, \"hidden\": false, \"greyed\": false, \"value\": 0.000000"),
        std::string::npos)
        << json;
    EXPECT_EQ(Count(json, "\"index\""), 4);
}

// A screenshot or dump asked for where no file belongs ends the run with what the path is, touches
// nothing there and never waits: a FIFO without a reader once held the run for good. A link is
// followed and stays.
TEST_F(OstrelHostEditor, ScreenshotsAndDumpsGoOnlyWhereAFileBelongs)
{
    using namespace ostrel::test;
    constexpr int kTimeLimitSeconds = 60;
    for (Special kind : kAllSpecials) {
        // The name contains a space, so the path must survive both as the rest of a script line
        // and as a quoted word of the command line.
        const std::string path = MakeSpecial(kind, dir.File(std::string("special ") + SpecialName(kind)));
        ASSERT_FALSE(path.empty()) << SpecialName(kind) << " cannot be made here";
        const std::string refusal = path + " is " + SpecialName(kind) + ", not a file; nothing was written";
        // The same refusal comes by two routes: a script line puts its number in front, an option
        // the program's name.
        const struct {
            std::string script, options, message;
        } ways[] = {
            {"ticks 1\nscreenshot " + path + "\n", "", "line 2: " + refusal},
            {"ticks 1\ndump " + path + "\n", "", "line 2: " + refusal},
            {"ticks 1\n", "--screenshot " + ShellQuoted(path), "ostrel-host: " + refusal},
            {"ticks 1\n", "--dump " + ShellQuoted(path), "ostrel-host: " + refusal},
        };
        for (const auto& way : ways) {
            const auto run = Editor(way.script, way.options, kTimeLimitSeconds);
            EXPECT_EQ(run.exitCode, 2) << way.script << way.options << "\n" << run.out;
            EXPECT_NE(run.out.find(way.message), std::string::npos) << run.out;
            // Checked after every way, because all four use the same path and damage by one would
            // otherwise be blamed on a later one.
            EXPECT_TRUE(IsSpecial(kind, path)) << way.script << way.options;
        }
    }
    const std::string real = dir.File("real.png"), link = dir.File("link.png");
    // The link's target does not exist yet, so the screenshot has to create real.png through the
    // link.
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    const auto run = Editor("ticks 1\nscreenshot " + link + "\n", "", kTimeLimitSeconds);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // is_symlink looks at the link itself, so a link replaced by a plain file would fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(real).substr(1, 3), "PNG");
}

// A script's screenshot or dump is never written over a file the run reads, whatever name leads
// there: the program itself, the bundle's library, the script. The line fails as the check of the
// run's files words it, and every file stays as it was.
TEST_F(OstrelHostEditor, AScriptsScreenshotOrDumpNeverWritesAFileTheRunReads)
{
    using ostrel::test::ReadWholeFile;
    // Copies, run in the folder, so that a write onto them harms no other test.
    const std::string d = std::filesystem::canonical(dir.Path());
    ASSERT_EQ(ostrel::test::CopyFiles(OSTREL_HOST_PROGRAM, d + "/ostrel-host"), "");
    ASSERT_EQ(ostrel::test::CopyFiles(OSTREL_TEST_BUNDLE, d + "/lib.so"), "");
    // A relative link: it resolves inside the folder, which is also the working directory of the
    // runs, so the bare name lib-link.so in the script finds it.
    ASSERT_EQ(symlink("lib.so", (d + "/lib-link.so").c_str()), 0);
    const std::string script = d + "/script.txt";
    // When both sides are given by different names the message shows each with its path; when the
    // names are equal, as for the script, it shows the path once.
    const struct {
        std::string line, message;
    } cases[] = {
        {"screenshot /proc/self/exe",
         "screenshot (/proc/self/exe) and ostrel-host itself (" + d + "/ostrel-host) name the same file"},
        {"dump lib-link.so", "dump (lib-link.so) and --bundle (" + d + "/lib.so) name the same file"},
        {"screenshot " + script, "screenshot and --script name the same file (" + script + ")"},
    };
    ostrel::test::RowsThroughProc rows;
    for (const auto& c : cases) {
        // The row that goes through /proc can be left out on its own; the others still run, and
        // the macro at the end accounts for what was left out.
        if (rows.LeaveOut(c.line, c.line.find("/proc/") != std::string::npos)) {
            continue;
        }
        std::ofstream(script) << "ticks 1\n" << c.line << "\n";
        // Read afresh for each row, so a changed program or library is reported under the line
        // that changed it.
        const std::string before = ReadWholeFile(d + "/ostrel-host") + ReadWholeFile(d + "/lib.so");
        const auto run = ostrel::test::RunProgram(
            {d + "/ostrel-host", "--bundle", d + "/lib.so", "editor", "--script", script}, d);
        EXPECT_EQ(run.exitCode, 2) << c.line << "\n" << run.out;
        EXPECT_NE(run.out.find("line 2: " + c.message + "; nothing was written\n"), std::string::npos)
            << run.out;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binaries in full on a
        // mismatch.
        EXPECT_TRUE(ReadWholeFile(d + "/ostrel-host") + ReadWholeFile(d + "/lib.so") == before) << c.line;
        EXPECT_EQ(ReadWholeFile(script), "ticks 1\n" + c.line + "\n");
    }
    OSTREL_SKIP_IF_ROWS_LEFT_OUT(rows);
}

} // namespace
