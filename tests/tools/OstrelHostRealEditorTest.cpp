// The shipped plug-in's editor in ostrel-host under a private Xvfb: a user's session through the real
// X input path, checked by parameters, window size and the control dump; screenshots are kept in the
// build's test-artifacts folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "support/CopyFiles.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::ShellQuoted;

class OstrelHostRealEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& server = ostrel::test::SharedXvfb();
        ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
        display = std::make_unique<ostrel::test::ScopedEnv>("DISPLAY", server.Display().c_str());
        std::filesystem::create_directories(kArtifacts);
    }

    // Runs the script in the editor; a run that hangs is stopped after a minute (exit code
    // kHostTimedOut).
    ostrel::test::HostRun Editor(const std::string& script, const std::string& options = "")
    {
        const std::string path = dir.File("script.txt");
        std::ofstream(path) << script;
        return ostrel::test::RunHost(OSTREL_REAL_BUNDLE,
                                     "editor --script " + ShellQuoted(path) + " " + options, true,
                                     kTimeLimitSeconds);
    }
    // The dump's entry of the control bound to the parameter, as text.
    static std::string EntryOfParam(const std::string& dump, int param)
    {
        // Entries hold no braces of their own: the entry is what the nearest pair around the key encloses.
        const std::size_t at = dump.find("\"param\": " + std::to_string(param) + ",");
        if (at == std::string::npos)
            return std::string();
        const std::size_t open = dump.rfind('{', at);
        const std::size_t close = dump.find('}', at);
        if (open == std::string::npos || close == std::string::npos || dump.find('}', open) < at)
            return std::string();
        return dump.substr(open, close - open + 1);
    }

    // The dump's entry of the control at the index, as text; empty for an index it lacks.
    static std::string EntryOfIndex(const std::string& dump, int index)
    {
        const std::size_t at = dump.find("{\"index\": " + std::to_string(index) + ",");
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('}', at) - at + 1);
    }
    static bool HiddenIn(const std::string& dump, int index)
    {
        return EntryOfIndex(dump, index).find("\"hidden\": true") != std::string::npos;
    }
    // The parameters whose host controls take whole steps (discrete and list controls), from
    // "controls --json", one control a line.
    static std::set<int> SteppedParams(const std::string& controlsJson)
    {
        std::set<int> params;
        std::istringstream lines(controlsJson);
        for (std::string line; std::getline(lines, line);) {
            int control = 0;
            const bool stepped = line.find("\"kind\": \"discrete\"") != std::string::npos ||
                                 line.find("\"kind\": \"list\"") != std::string::npos;
            // Parameter i is host control i + 2.
            if (stepped && std::sscanf(line.c_str(), " {\"index\": %d,", &control) == 1)
                params.insert(control - 2);
        }
        return params;
    }
    // The knobs of the dump (one control a line) bound to one of the parameters.
    static std::set<int> KnobsOf(const std::string& dump, const std::set<int>& params)
    {
        std::set<int> knobs;
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t param = line.find("\"param\": ");
            int index = 0, p = 0;
            if (line.find("\"IKnobMultiControlText_New\"") != std::string::npos &&
                param != std::string::npos && std::sscanf(line.c_str(), " {\"index\": %d,", &index) == 1 &&
                std::sscanf(line.c_str() + param, "\"param\": %d", &p) == 1 && params.count(p))
                knobs.insert(index);
        }
        return knobs;
    }

    static constexpr int kTimeLimitSeconds = 60;
    static inline const std::string kArtifacts = std::string(OSTREL_BINARY_DIR) + "/test-artifacts";
    ostrel::test::TempDir dir{"real-editor"};
    std::unique_ptr<ostrel::test::ScopedEnv> display;
};

TEST_F(OstrelHostRealEditor, AUserSessionThroughTheWindow)
{
    const std::string a = kArtifacts + "/";
    const std::string script =
        "ticks 10\n"
        "expect-size 836 740\n"
        "screenshot " +
        a +
        "editor-100.png\n"
        // Comp1 holds routing position 9 and starts off: its on/off button switches it on and shows it.
        "click 800 503\n"
        "ticks 2\n"
        "expect \"Comp0 Off/On\" 1\n"
        "expect \"Module Display Mode\" \"Comp1\"\n"
        // The module display chooser brings the second compressor's panel.
        "click 330 267\n"
        "menu Comp2\n"
        "ticks 2\n"
        "expect \"Module Display Mode\" \"Comp2\"\n"
        "screenshot " +
        a +
        "editor-comp2.png\n"
        // The theme chooser.
        "click 186 15\n"
        "menu Red\n"
        "ticks 4\n"
        "expect \"Theme\" \"Red\"\n"
        "screenshot " +
        a +
        "editor-red.png\n"
        // The same place right after the choice: a new click, not a double click.
        "click 186 15\n"
        "menu Default\n"
        // A factory preset from the preset browser.
        "click 300 15\n"
        "menu Factory/Kick Drum\n"
        "ticks 2\n"
        "expect \"Filter0 HF F\" 5572.6\n"
        // The second equaliser's types, whole numbers, show their texts as the first's lists do.
        "expect \"Filter1 HF Type\" \"high shelf\"\n"
        "expect-control \"Filter1 LF Type\" \"low shelf\"\n"
        // The first equaliser's HF gain knob, dragged up from the preset's value.
        "dump " +
        dir.File("preset.json") +
        "\n"
        "drag 136 150 136 120\n"
        "ticks 2\n"
        // The clip ceiling knob (at its top by default), dragged down.
        "drag 532 297 532 337\n"
        "ticks 2\n"
        // The Info menu's switches and the GUI scale: the menu does not tell the host, whose controls
        // keep the old values, while the plug-in's parameters change and the window follows on the
        // next ticks.
        "click 40 15\n"
        "menu Enable EQ Component Tolerances\n"
        "ticks 2\n"
        "expect \"EQ Component Tolerances Off/On\" 1\n"
        "expect-control \"EQ Component Tolerances Off/On\" 0\n"
        // The same place right after the choice: a new click, which opens the menu again.
        "click 40 15\n"
        "menu GUI Scale/150%\n"
        "ticks 3\n"
        "expect \"GUI Scale\" \"150%\"\n"
        "expect-control \"GUI Scale\" \"100%\"\n"
        "expect-size 1254 1110\n"
        "ticks 5\n"
        "screenshot " +
        a +
        "editor-150.png\n"
        "dump " +
        dir.File("dump.json") + "\n";
    const auto run = Editor(script);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string dump = ostrel::test::ReadWholeFile(dir.File("dump.json"));
    // The routing chooser of the first position at 150 %: (740, 167) scaled, each coordinate truncated.
    EXPECT_NE(EntryOfParam(dump, 25).find("\"rect\": [1110, 250, "), std::string::npos)
        << EntryOfParam(dump, 25);
    // The HF gain moved off the preset's value.
    const std::string preset = ostrel::test::ReadWholeFile(dir.File("preset.json"));
    EXPECT_NE(EntryOfParam(dump, 52).substr(EntryOfParam(dump, 52).find("\"value\"")),
              EntryOfParam(preset, 52).substr(EntryOfParam(preset, 52).find("\"value\"")));
    // The knob moved off the preset's value: its control no longer shows the default frame.
    const std::string ceiling = EntryOfParam(dump, 15);
    EXPECT_NE(ceiling, "");
    EXPECT_EQ(ceiling.find("\"value\": 1.000000"), std::string::npos) << ceiling;
    for (const char* shot : {"editor-100.png", "editor-comp2.png", "editor-red.png", "editor-150.png"})
        EXPECT_GT(std::filesystem::file_size(a + shot), 10000u) << shot;
}

TEST_F(OstrelHostRealEditor, ADeEssersOverlayFollowsItsRatioAsTheKnobShowsIt)
{
    // The compression overlay and bar, then the expansion overlay and bar, of each de-esser's panel.
    const int lower[2][4] = {{256, 287, 257, 288}, {258, 290, 259, 291}};
    // Typing into the ratio knob's value entry, which a right click opens.
    const auto type = [](const char* ratio) {
        return std::string("click 310 690 right\nticks 2\ntype ") + ratio + "\nkey Return\nticks 2\n";
    };
    // The plug-in stores 1 as "1.000000", so the state gives back exactly 1.
    const std::string state = dir.File("ratio-one.state");
    const auto saved =
        ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "state save " + ShellQuoted(state) +
                                                      " --set \"Dees0 Ratio=1\" --set \"Dees1 Ratio=1\"");
    ASSERT_EQ(saved.exitCode, 0) << saved.out;
    // Steps on a de-esser's panel, then which pair it shows.
    struct Look {
        std::string steps;
        int deesser;
        bool expansion;
    };
    const struct {
        const char* name;
        std::string options;
        std::vector<Look> looks;
    } sessions[] = {
        // A host's 31-bit form of 1 is 0.9999999992, shown "1.0".
        {"set by the host",
         "--set \"Dees0 Ratio=1\" --set \"Dees1 Ratio=1\"",
         {{"", 0, false}, {"", 1, false}}},
        {"loaded with the state, then typed",
         "--state-in " + ShellQuoted(state),
         {{"", 0, false},
          {type("0.94"), 0, true},
          {type("1"), 0, false},
          {"", 1, false},
          {type("0.94"), 1, true},
          {type("1"), 1, false}}},
    };
    for (const auto& session : sessions) {
        SCOPED_TRACE(session.name);
        std::string script = "ticks 3\n";
        int shown = 0;
        for (std::size_t i = 0; i < session.looks.size(); ++i) {
            if (session.looks[i].deesser != shown) {
                // The module display chooser brings the second de-esser's panel.
                script += "click 330 267\nmenu Deesser2\nticks 2\n";
                shown = 1;
            }
            script +=
                session.looks[i].steps + "dump " + dir.File("look" + std::to_string(i) + ".json") + "\n";
        }
        const auto run = Editor(script, session.options + " --set \"Module Display Mode=Deesser1\"");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        for (std::size_t i = 0; i < session.looks.size(); ++i) {
            const Look& look = session.looks[i];
            const std::string dump =
                ostrel::test::ReadWholeFile(dir.File("look" + std::to_string(i) + ".json"));
            for (int k = 0; k < 4; ++k) {
                const bool expansionControl = k >= 2;
                EXPECT_EQ(HiddenIn(dump, lower[look.deesser][k]), expansionControl != look.expansion)
                    << "look " << i << ", de-esser " << look.deesser + 1 << ", control "
                    << lower[look.deesser][k];
            }
        }
    }
}

TEST_F(OstrelHostRealEditor, ASlowDragOrAFewWheelStepsTurnAnIntegerKnob)
{
    // Each knob of a parameter of whole steps, on its panel: a 32 pixel drag up in eight moves of 4
    // asks for 32 / height / gearing of the range, three control-wheel steps for 0.15. The parameter
    // takes the value rounded to its step at once; the knob keeps its own position.
    const struct {
        const char* name;
        int control;
        int x, y; // the knob's centre
        std::string options;
        const char* afterDrag;
        const char* dragPosition;
        const char* afterWheel;
        const char* wheelPosition;
    } knobs[] = {
        // 64 pixels high with gearing 4: 0.125 of 1 to 5 is 1.5 stages, shown as 2; 0.15 is 1.6.
        {"Saturation Stages", 322, 333, 465,
         "--set \"Module Display Mode=Sat\" --set \"Saturation Mode=warm\"", "2", "0.125000", "2",
         "0.150000"},
    };
    std::set<int> listed;
    std::string anyDump;
    for (const auto& knob : knobs) {
        SCOPED_TRACE(knob.name);
        listed.insert(knob.control);
        const std::string dragged = dir.File("dragged.json"), wheeled = dir.File("wheeled.json");
        const auto drag = [&](int fromY, int toY) {
            return "drag " + std::to_string(knob.x) + " " + std::to_string(fromY) + " " +
                   std::to_string(knob.x) + " " + std::to_string(toY) + "\nticks 2\n";
        };
        const std::string expect = std::string("expect \"") + knob.name + "\" ";
        const auto run = Editor(
            "ticks 3\n" + drag(knob.y, knob.y - 32) + expect + knob.afterDrag + "\ndump " + dragged + "\n" +
                // Back to the bottom, then the wheel.
                drag(knob.y, knob.y + 32) + "wheel " + std::to_string(knob.x) + " " + std::to_string(knob.y) +
                " 3 ctrl\nticks 2\n" + expect + knob.afterWheel + "\ndump " + wheeled + "\n",
            knob.options);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        anyDump = ostrel::test::ReadWholeFile(dragged);
        const std::string afterDrag = EntryOfIndex(anyDump, knob.control);
        const std::string afterWheel = EntryOfIndex(ostrel::test::ReadWholeFile(wheeled), knob.control);
        EXPECT_NE(afterDrag.find(std::string("\"value\": ") + knob.dragPosition), std::string::npos)
            << afterDrag;
        EXPECT_NE(afterWheel.find(std::string("\"value\": ") + knob.wheelPosition), std::string::npos)
            << afterWheel;
    }
    // The table holds every knob of the editor whose parameter has whole steps (a discrete or list
    // control at the host).
    const auto controls = ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "controls --json", false);
    ASSERT_EQ(controls.exitCode, 0);
    EXPECT_EQ(KnobsOf(anyDump, SteppedParams(controls.out)), listed);
}

TEST_F(OstrelHostRealEditor, PresetFilesAndDialogsThroughTheWindow)
{
    const std::string file = dir.File("mine");
    const std::string script =
        "ticks 10\n"
        "click 300 15\n"
        "menu Save Preset...\n"
        "answer-file " +
        file +
        "\n"
        "ticks 2\n"
        // Comp1 on, then the saved preset back: it is off again.
        "click 800 503\n"
        "ticks 2\n"
        "expect \"Comp0 Off/On\" 1\n"
        "click 296 10\n"
        "menu Load Preset...\n"
        "answer-file " +
        file +
        ".vlp\n"
        "ticks 2\n"
        "expect \"Comp0 Off/On\" 0\n"
        // Saving under the same name without the extension asks first; "No" keeps the file.
        "click 800 503\n"
        "ticks 2\n"
        "click 300 15\n"
        "menu Save Preset...\n"
        "answer-file " +
        file +
        "\n"
        "answer-alert 7\n"
        "ticks 2\n"
        "click 296 10\n"
        "menu Load Preset...\n"
        "answer-file " +
        file +
        ".vlp\n"
        "ticks 2\n"
        "expect \"Comp0 Off/On\" 0\n"
        // The About box answers its one button.
        "click 40 15\n"
        "menu About ...\n"
        "answer-alert 1\n"
        "ticks 2\n";
    const auto run = Editor(script);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(file + ".vlp"));
    EXPECT_FALSE(std::filesystem::exists(file));
}

// The whole lines a file holds once it holds at least count of them; what it holds when the bound
// passes first. The desktop's opener runs on its own and may end after the host does.
// The path in a file URL, as RFC 3986 writes it: each byte but a letter or digit of ASCII, "-._~"
// and "/" as %XX.
std::string UrlPath(const std::string& path)
{
    std::string url;
    char escaped[4];
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x80 && std::isalnum(byte)) || std::strchr("-._~/", c)) {
            url += c;
        } else {
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

std::string WaitForLines(const std::string& path, long count)
{
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string text = ostrel::test::ReadWholeFile(path);
    while (std::count(text.begin(), text.end(), '\n') < count && std::chrono::steady_clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = ostrel::test::ReadWholeFile(path);
    }
    return text;
}

TEST_F(OstrelHostRealEditor, TheInfoMenuOpensTheManualAndTheChangeLogInTheBundle)
{
    namespace fs = std::filesystem;
    // A copy of the bundle in a folder whose name a URL must encode.
    const fs::path shipped = fs::path(OSTREL_REAL_BUNDLE).parent_path().parent_path().parent_path();
    const std::string folder = dir.File("my plug-ins #1 \xC3\xBC");
    const std::string bundle = folder + "/Ostrel.bundle";
    fs::create_directories(folder);
    ASSERT_EQ(ostrel::test::CopyFiles(shipped, bundle), "");
    const std::string library =
        bundle + "/Contents/" + fs::path(OSTREL_REAL_BUNDLE).parent_path().filename().string() + "/Ostrel.so";
    // The desktop's opener, as the plug-in finds it on PATH, writes down what it was asked to open.
    const ostrel::test::TempDir onPath("bin", ostrel::test::PlainTempBase());
    const std::string bin = onPath.Path(), opened = dir.File("opened.txt");
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " +
                                            ostrel::test::ShellQuoted(opened) + "\n";
    fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
    ostrel::test::ScopedEnv path("PATH", (bin + ":" + std::getenv("PATH")).c_str());

    // One run per item: each opener is waited for on its own, so the order in which two of them
    // would end cannot matter, and each item is seen to open its own page.
    const std::string resources =
        UrlPath(dir.Path()) + "/my%20plug-ins%20%231%20%C3%BC/Ostrel.bundle/Contents/Resources/";
    const struct {
        const char* lines;
        const char* page;
    } items[] = {
        {"click 40 15\nmenu Open Manual ...\n", "manual.html"},
        {"click 60 20\nmenu Check Version ...\n", "changes.html"},
    };
    for (const auto& item : items) {
        fs::remove(opened);
        const std::string script = dir.File("links.txt");
        std::ofstream(script) << "ticks 10\n" << item.lines << "ticks 2\n";
        const auto run = ostrel::test::RunHost(library, "editor --script " + ShellQuoted(script));
        ASSERT_EQ(run.exitCode, 0) << item.lines << run.out;
        EXPECT_EQ(WaitForLines(opened, 1), "file://" + resources + item.page + "\n") << item.lines;
    }

    const std::string manual = ostrel::test::ReadWholeFile(bundle + "/Contents/Resources/manual.html");
    EXPECT_NE(manual.find("<h1>Ostrel</h1>"), std::string::npos);
    EXPECT_NE(ostrel::test::ReadWholeFile(bundle + "/Contents/Resources/changes.html")
                  .find("<h1>Ostrel change log</h1>"),
              std::string::npos);
    // Every image the manual shows lies beside it.
    for (std::size_t at = manual.find("src=\""); at != std::string::npos;
         at = manual.find("src=\"", at + 1)) {
        const std::string image = manual.substr(at + 5, manual.find('"', at + 5) - at - 5);
        EXPECT_TRUE(fs::is_regular_file(bundle + "/Contents/Resources/" + image)) << image;
    }
}

TEST_F(OstrelHostRealEditor, OwnWindowAndInputRun)
{
    const std::string in = dir.File("in.wav");
    std::vector<float> tone(2 * 4800);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.25f * float(i % 96 < 48 ? 1 : -1);
    ostrel::test::WriteWav(in, 48000, 2, tone);
    const auto run = Editor("ticks 5\nrender 0.1\nticks 5\nexpect-size 836 740\n",
                            "--own-window --input " + ShellQuoted(in));
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(OstrelHostRealEditor, AtTwiceTheSizeOnALargerScreen)
{
    ostrel::test::XvfbServer large(1800, 1600);
    ASSERT_TRUE(large.Running()) << "Xvfb: " << large.Error();
    ostrel::test::ScopedEnv onLarge("DISPLAY", large.Display().c_str());
    const auto run = Editor("ticks 10\nexpect-size 1672 1480\nscreenshot " + kArtifacts + "/editor-200.png\n",
                            "--scale 200");
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

TEST_F(OstrelHostRealEditor, TheFirstOpeningAtAStoredScaleSizesTheWindow)
{
    const auto run = Editor("ticks 3\nexpect-size 627 555\nticks 3\n", "--scale 75");
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

// Every kind of popup the editor has, each opened and then dismissed, by Escape or by a click on
// BYPASS outside it: nothing it offers changes, the dismissing click switches nothing, and the menu
// is gone: the loudness-mode chooser opens next and is the first open menu ("menu" chooses from the
// first, so a menu left open makes the choice fail).
struct Dismissal {
    const char* name;
    const char* line;
};

void PrintTo(const Dismissal& d, std::ostream* out)
{
    *out << d.name;
}

class OstrelHostRealEditorDismissal : public OstrelHostRealEditor,
                                      public ::testing::WithParamInterface<Dismissal> {};

TEST_P(OstrelHostRealEditorDismissal, EveryPopupClosesAndChangesNothing)
{
    const struct {
        const char* opens;
        const char* unchanged;
    } popups[] = {
        {"click 186 15", "expect \"Theme\" \"Default\""},         // theme chooser
        {"click 330 267", "expect \"Module Display Mode\" 4"},    // module chooser
        {"click 29 636", "expect \"Filter0 HP Slope 6-48dB\" 0"}, // slope chooser
        {"click 389 136", "expect \"Meter Mode\" 4"},             // meter-mode label
        {"click 765 183 right", "expect \"Pos0\" 0"},             // routing menu
        {"click 40 15", "ticks 2\nexpect-size 836 740\nexpect \"Toggle Tooltips\" 1\n"
                        "expect \"EQ Component Tolerances Off/On\" 0"}, // Info menu
        {"click 300 15", "expect \"Filter0 HF F\" 12000"},              // preset menu
    };
    std::string script = "ticks 10\n";
    for (const auto& popup : popups) {
        script += std::string(popup.opens) + "\n" + GetParam().line + "\nticks 2\n" + popup.unchanged +
                  "\nexpect \"ByPass Off/On\" 0\nclick 789 51\nmenu Parloud Lite off\n";
    }
    const auto run = Editor(script);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(EscapeAndOutsideClick, OstrelHostRealEditorDismissal,
                         ::testing::Values(Dismissal{"Escape", "menu cancel"},
                                           Dismissal{"ClickOnBypass", "click 680 285"}),
                         [](const ::testing::TestParamInfo<Dismissal>& info) {
                             return std::string(info.param.name);
                         });

// A script that ends, or fails, while a menu, an alert or the file dialog is open ends that loop and
// exits as any other: 0, or 2 with the failed line's number.
struct OpenModal {
    const char* name;
    const char* opens;
    bool fails;
};

void PrintTo(const OpenModal& c, std::ostream* out)
{
    *out << c.name;
}

class OstrelHostRealEditorScriptEnd : public OstrelHostRealEditor,
                                      public ::testing::WithParamInterface<OpenModal> {};

TEST_P(OstrelHostRealEditorScriptEnd, ExitsWithTheScriptsOwnCode)
{
    const OpenModal& c = GetParam();
    // The opening lines are lines 2 and 3; "ticks" is line 4.
    std::string script = std::string("ticks 10\n") + c.opens + "ticks 2\n";
    if (c.fails) {
        script += "expect \"ByPass Off/On\" 1\n";
    }
    const auto run = Editor(script);
    ASSERT_NE(run.exitCode, ostrel::test::kHostTimedOut) << "the run hung:\n" << run.out;
    EXPECT_EQ(run.exitCode, c.fails ? 2 : 0) << run.out;
    if (c.fails) {
        EXPECT_NE(run.out.find("line 5: \"ByPass Off/On\" is 0"), std::string::npos) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MenuAlertAndFileDialog, OstrelHostRealEditorScriptEnd,
    ::testing::Values(OpenModal{"MenuEnds", "click 186 15\nticks 1\n", false},
                      OpenModal{"MenuFails", "click 186 15\nticks 1\n", true},
                      OpenModal{"AlertEnds", "click 40 15\nmenu About ...\n", false},
                      OpenModal{"AlertFails", "click 40 15\nmenu About ...\n", true},
                      OpenModal{"FileDialogEnds", "click 300 15\nmenu Load Preset...\n", false},
                      OpenModal{"FileDialogFails", "click 300 15\nmenu Load Preset...\n", true}),
    [](const ::testing::TestParamInfo<OpenModal>& info) { return std::string(info.param.name); });

TEST_F(OstrelHostRealEditor, RoundTripsLeaveTheWindowAsItWas)
{
    struct RoundTrip {
        const char* name;
        const char* steps; // from a photographed state back to the same picture
    };
    const RoundTrip trips[] = {
        // The pointer rests on the preset browser until its tooltip shows, then leaves.
        {"tooltip", "move 320 15\nticks 100\nmove 400 700\nticks 5\n"},
        {"fader-hover", "move 682 600\nticks 5\nmove 400 700\nticks 5\n"},
        // The second click lands elsewhere on the chooser, so it is no double-click.
        {"module-panel", "click 330 267\nmenu Sat\nticks 5\nclick 345 265\nmenu Comp1\nticks 5\n"},
        // The meter mode the editor already shows (VU by default).
        {"meter-mode", "click 389 134\nmenu VU\nticks 5\n"},
        // As a hand does it: the pointer waits on the knob long enough for its tooltip, turns it to
        // -36 and double-clicks it back to its default.
        {"vu-calibration",
         "move 502 219\nticks 100\ndrag 502 219 502 420\nticks 5\nexpect \"VU Reference\" -36\n"
         "dblclick 502 210\nticks 5\nexpect \"VU Reference\" -18\nmove 400 700\nticks 5\n"},
    };
    // Before the first photograph the pointer crosses the input fader R (whose value box comes and
    // goes), so that the picture is one that redraws of parts of the window have made.
    const std::string start = "ticks 10\nmove 582 600\nticks 2\nmove 400 700\nticks 2\n";
    for (const RoundTrip& trip : trips) {
        const std::string before = kArtifacts + "/round-trip-" + trip.name + "-before.png";
        const std::string after = kArtifacts + "/round-trip-" + trip.name + "-after.png";
        const auto run =
            Editor(start + "screenshot " + before + "\n" + trip.steps + "screenshot " + after + "\n");
        ASSERT_EQ(run.exitCode, 0) << trip.name << ": " << run.out;
        const std::string first = ostrel::test::ReadWholeFile(before);
        ASSERT_GT(first.size(), 10000u) << trip.name;
        EXPECT_TRUE(first == ostrel::test::ReadWholeFile(after))
            << trip.name << ": compare " << before << " and " << after;
    }
}

// The README's way to a preset file without a display of one's own: its script, run as given, saves a
// file that --preset-file then loads with the values of the preset the editor showed.
TEST_F(OstrelHostRealEditor, TheReadmesSavePresetScriptWritesAPresetFileTheHostLoads)
{
    const std::string readme = ostrel::test::ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/README.md");
    const std::size_t line = readme.find("printf '", readme.find("Save Preset..."));
    ASSERT_NE(line, std::string::npos);
    const std::size_t open = line + std::string("printf '").size();
    std::string script = readme.substr(open, readme.find('\'', open) - open);
    const std::string preset = dir.File("my.vlp");
    for (std::size_t at; (at = script.find("\\n")) != std::string::npos;) {
        script.replace(at, 2, "\n");
    }
    ASSERT_NE(script.find("%s"), std::string::npos) << script;
    script.replace(script.find("%s"), 2, preset);
    const auto run = Editor(script, "--preset 'Lead Vocal'");
    ASSERT_EQ(run.exitCode, 0) << script << run.out;
    // The parameters that differ from their defaults, in the state the settings make.
    const auto changed = [&](const std::string& settings) {
        const std::string state = dir.File("s.vstate");
        const auto save =
            ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "state save " + ShellQuoted(state) + " " + settings);
        EXPECT_EQ(save.exitCode, 0) << settings << "\n" << save.out;
        return ostrel::test::RunHost(OSTREL_REAL_BUNDLE, "state load " + ShellQuoted(state)).out;
    };
    const std::string fromPreset = changed("--preset 'Lead Vocal'");
    EXPECT_NE(fromPreset.find(" = "), std::string::npos) << fromPreset;
    EXPECT_EQ(changed("--preset-file " + ShellQuoted(preset)), fromPreset);
}

// The About box and the file dialog are modal to the application: while one waits, a click on
// BYPASS and a wheel turn on the clip ceiling knob change nothing; once it is answered both work.
struct ModalWaitCase {
    const char* name;
    const char* opens;
    const char* answers;
};

void PrintTo(const ModalWaitCase& c, std::ostream* out)
{
    *out << c.name;
}

class OstrelHostRealEditorModal : public OstrelHostRealEditor,
                                  public ::testing::WithParamInterface<ModalWaitCase> {};

TEST_P(OstrelHostRealEditorModal, TheEditorTakesNoInputWhileItWaits)
{
    const ModalWaitCase& c = GetParam();
    const std::string input = "click 680 285\nwheel 532 297 -3\nticks 2\n";
    const std::string script = std::string("ticks 10\n") + c.opens + input +
                               "expect \"ByPass Off/On\" 0\n"
                               "expect \"Clip Ceiling\" -0.1\n" +
                               c.answers + input +
                               "expect \"ByPass Off/On\" 1\n"
                               "expect \"Clip Ceiling\" -1.9\n";
    const auto run = Editor(script);
    EXPECT_EQ(run.exitCode, 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    AboutBoxAndFileDialog, OstrelHostRealEditorModal,
    ::testing::Values(ModalWaitCase{"AboutBox", "click 40 15\nmenu About ...\n", "answer-alert 1\n"},
                      ModalWaitCase{"FileDialog", "click 300 15\nmenu Load Preset...\n",
                                    "answer-file cancel\n"}),
    [](const ::testing::TestParamInfo<ModalWaitCase>& info) { return std::string(info.param.name); });

} // namespace
