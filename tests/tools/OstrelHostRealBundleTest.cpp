// ostrel-host over the shipped bundle: factory presets and preset files reach the plug-in, refused
// ones change nothing, and a rendered file is aligned with its input to the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/PresetDocument.h"
#include "core/PresetFileIdentity.h"
#include "host/rtas/PluginGroup.h"
#include "host/rtas/PluginProcessRTAS.h"
#include "platform/bundle/HostProtocol.h"
#include "platform/rtas/HostStateChunk.h"
#include "plugin/FactoryPresetTable.h"
#include "support/HostileDocuments.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::HostRun;
using ostrel::test::ReadWholeFile;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;

HostRun Host(const std::string& arguments)
{
    return ostrel::test::RunHost(OSTREL_REAL_BUNDLE, arguments);
}

// The document of a state file that ostrel-host wrote: the host's header, the document's length, then
// the document.
PresetDocument StateFileDocument(const std::string& path)
{
    const std::string bytes = ReadWholeFile(path);
    const std::size_t start = HostStateChunk::kHeaderSize + sizeof(std::int32_t);
    PresetDocument document;
    EXPECT_GT(bytes.size(), start) << path;
    if (bytes.size() > start) {
        EXPECT_TRUE(
            PresetDocument::Read(bytes.substr(start).c_str(), kPresetVendor, kPresetProduct, &document));
    }
    return document;
}

// The parameters of a state file that ostrel-host wrote.
std::map<std::string, double> StateFileValues(const std::string& path)
{
    std::map<std::string, double> values;
    for (const auto& param : StateFileDocument(path).params) {
        values[param.name] = param.value;
    }
    return values;
}

// One instance of the plug-in in this process, made and set up as the bundle makes its instances:
// the independent side of every comparison.
class OstrelHostRealBundle : public testing::Test {
protected:
    static std::unique_ptr<PluginProcessRTAS> MakeProcess()
    {
        CEffectProcess::Environment environment;
        environment.sampleRate = 48000;
        environment.maxBlock = 512;
        CEffectProcess::SetNextEnvironment(environment);
        auto process = std::make_unique<PluginProcessRTAS>(MakeFourCC("VMQ7"));
        process->PublishHostControls();
        return process;
    }
    static void SetUpTestSuite() { sProcess = MakeProcess().release(); }
    static void TearDownTestSuite()
    {
        delete sProcess;
        sProcess = nullptr;
    }
    static PluginRTAS& Plugin() { return *sProcess->GetPlugIn(); }
    static int ParamIndex(const char* name)
    {
        for (int i = 0; i < Plugin().NParams(); ++i) {
            if (std::strcmp(Plugin().GetParam(i)->ParamName(), name) == 0) {
                return i;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        return 0;
    }

    static inline PluginProcessRTAS* sProcess = nullptr;
};

// The value a preset's stored value becomes in its parameter: stepped kinds whole, then clamped.
double Recalled(const IParam& param, double stored)
{
    const double value = param.Type() == IParam::kTypeDouble ? stored : std::trunc(stored);
    return std::fmin(std::fmax(value, param.Min()), param.Max());
}
} // namespace

// ostrel-host's version is the one the plug-in built with it reports: in its state's document, and as
// its group's version, the major number; the protocol is the one both speak; the README quotes it.
TEST_F(OstrelHostRealBundle, TheVersionPrintedIsTheOneThePlugInReports)
{
    TempDir dir("version");
    ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("s.vstate"))).exitCode, 0);
    const PresetDocument document = StateFileDocument(dir.File("s.vstate"));
    ASSERT_NE(document.version, "");
    const std::string major = document.version.substr(0, document.version.find('.'));
    const std::string line = "ostrel-host " + document.version + " (host protocol " +
                             std::to_string(OSTREL_HOST_PROTOCOL_VERSION) + ")\n";
    for (const char* arguments : {"--version", "render --version", "info --bundle none --version"}) {
        const HostRun run = ostrel::test::RunHostProgram(arguments, false);
        EXPECT_EQ(run.exitCode, 0) << arguments;
        EXPECT_EQ(run.out, line) << arguments;
    }
    EXPECT_NE(Host("info").out.find("group:    Ostrel " + major + "\n"), std::string::npos);
    // The README shows the line as the program prints it.
    const std::string readme = ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/README.md");
    EXPECT_NE(readme.find("`" + line.substr(0, line.size() - 1) + "`"), std::string::npos) << line;
}

TEST_F(OstrelHostRealBundle, FactoryPresetsArriveWithTheirTableValues)
{
    TempDir dir("presets");
    const auto names = FactoryPresetTable::Names();
    for (int preset = 0; preset < FactoryPresetTable::kNumPresets; ++preset) {
        const std::string file = dir.File(std::to_string(preset) + ".vstate");
        const HostRun run = Host("state save " + ShellQuoted(file) + " --preset '" + names[preset] + "'");
        ASSERT_EQ(run.exitCode, 0) << names[preset] << "\n" << run.out;
        const auto values = StateFileValues(file);
        int compared = 0;
        for (const auto& row : FactoryPresetTable::Rows()) {
            const IParam& param = *Plugin().GetParam(row.index);
            if (!param.IsPresetParam()) {
                continue;
            }
            const auto found = values.find(param.ParamName());
            ASSERT_NE(found, values.end()) << param.ParamName();
            const double expected = Recalled(param, row.values[preset]);
            EXPECT_NEAR(found->second, expected, 1e-5 * std::fmax(1.0, std::fabs(expected)))
                << names[preset] << ": " << param.ParamName();
            ++compared;
        }
        EXPECT_GT(compared, 10) << names[preset];
    }
}

// A factory preset's name is matched without regard to case, as a list's texts are: any case of a name
// gives that preset's state, and the summary names the preset as the plug-in does. No two factory names
// differ in case alone, so that none of them is ambiguous.
TEST_F(OstrelHostRealBundle, APresetNameIsMatchedWhateverItsCase)
{
    const auto names = FactoryPresetTable::Names();
    auto lower = [](std::string text) {
        for (char& c : text) {
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        }
        return text;
    };
    for (int i = 0; i < FactoryPresetTable::kNumPresets; ++i) {
        for (int j = i + 1; j < FactoryPresetTable::kNumPresets; ++j) {
            EXPECT_NE(lower(names[i]), lower(names[j])) << names[i] << " and " << names[j];
        }
    }
    TempDir dir("preset-case");
    auto render = [&](const std::string& preset, const std::string& state) {
        return Host("render --test-signal " + ShellQuoted(dir.File("o.wav")) + " --rate 8000 --state-out " +
                    ShellQuoted(dir.File(state)) + " --preset '" + preset + "'");
    };
    ASSERT_EQ(render("Lead Vocal", "exact.vstate").exitCode, 0);
    const std::string expected = ReadWholeFile(dir.File("exact.vstate"));
    for (const char* given : {"lead vocal", "LEAD VOCAL", "lEAD vOCAL", "Lead vocal"}) {
        const HostRun run = render(given, "case.vstate");
        EXPECT_EQ(run.exitCode, 0) << given << "\n" << run.out;
        EXPECT_NE(run.out.find("\npreset:      Lead Vocal\n"), std::string::npos) << given << "\n" << run.out;
        EXPECT_EQ(ReadWholeFile(dir.File("case.vstate")), expected) << given;
    }
}

// state load lists the parameters whose values differ from the plug-in's own defaults, the same list
// whatever default the user saved: a saved default changes what a new instance starts from, not what
// a state is compared with.
TEST_F(OstrelHostRealBundle, StateLoadListsTheSameChangesWhateverDefaultTheUserSaved)
{
    TempDir dir("changes");
    const std::string home = dir.File("home");
    const ostrel::test::ScopedEnv env("XDG_DATA_HOME", home.c_str());
    const std::string factory = dir.File("factory.vstate"), lead = dir.File("lead.vstate");
    ASSERT_EQ(Host("state save " + ShellQuoted(factory)).exitCode, 0);
    ASSERT_EQ(Host("state save " + ShellQuoted(lead) + " --preset 'Lead Vocal'").exitCode, 0);
    // The names the listing must hold, from the plug-in's own parameter defaults.
    std::vector<std::string> expected;
    for (const auto& [name, value] : StateFileValues(lead)) {
        const IParam& param = *Plugin().GetParam(ParamIndex(name.c_str()));
        if (std::fabs(value - param.Default()) > 1e-6 * std::fmax(1.0, param.Max() - param.Min())) {
            expected.push_back(name);
        }
    }
    std::sort(expected.begin(), expected.end());
    ASSERT_GT(expected.size(), 10u);
    auto checkListings = [&](const char* when) {
        const HostRun fromFactory = Host("state load " + ShellQuoted(factory));
        EXPECT_EQ(fromFactory.exitCode, 0) << when << "\n" << fromFactory.out;
        EXPECT_EQ(fromFactory.out, "") << when;
        const HostRun fromLead = Host("state load " + ShellQuoted(lead));
        EXPECT_EQ(fromLead.exitCode, 0) << when << "\n" << fromLead.out;
        std::vector<std::string> listed;
        for (std::size_t at = 0; at < fromLead.out.size(); at = fromLead.out.find('\n', at) + 1) {
            listed.push_back(fromLead.out.substr(at, fromLead.out.find(" = ", at) - at));
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, expected) << when;
    };
    checkListings("without a user default");

    // The user's default, as the editor's Save as Default writes it: every preset parameter of the
    // Kick Drum preset, saved by an instance of the plug-in's own.
    const auto process = MakeProcess();
    PluginRTAS& plugin = *process->GetPlugIn();
    const int kick = 0;
    ASSERT_EQ(std::string(FactoryPresetTable::Names()[kick]), "Kick Drum");
    for (const auto& row : FactoryPresetTable::Rows()) {
        IParam& param = *plugin.GetParam(row.index);
        if (param.IsPresetParam()) {
            param.SetValue(Recalled(param, row.values[kick]));
        }
    }
    const std::string folder = home + "/" + kPresetProduct + "/RTAS/";
    std::filesystem::create_directories(folder);
    StrBuf saveFolder(folder.c_str());
    StrBuf name("Kick Drum");
    ASSERT_TRUE(plugin.SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &saveFolder,
                                         StrBuf(kDefaultPresetFileName), StrBuf(kPresetExtension), &name,
                                         false, false, nullptr));
    // The default is in effect: a new instance starts from it.
    ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("now.vstate"))).exitCode, 0);
    ASSERT_NE(StateFileValues(dir.File("now.vstate")), StateFileValues(factory));
    checkListings("with a user default");
}

// Get, set, get: a state the bundle wrote, loaded into a fresh instance and written again, comes back
// byte for byte, for the defaults and every factory preset. Loading sends every value to its host
// control and the host hands it back, so this is where a value could drift by its control's encoding.
TEST_F(OstrelHostRealBundle, StatesSurviveARoundTripByteForByte)
{
    TempDir dir("roundtrip");
    const auto names = FactoryPresetTable::Names();
    for (int preset = -1; preset < FactoryPresetTable::kNumPresets; ++preset) {
        const std::string label = preset < 0 ? "defaults" : names[preset];
        const std::string first = dir.File("first.vstate");
        const std::string again = dir.File("again.vstate");
        const std::string choice = preset < 0 ? "" : " --preset '" + label + "'";
        ASSERT_EQ(Host("state save " + ShellQuoted(first) + choice).exitCode, 0) << label;
        ASSERT_EQ(Host("state load " + ShellQuoted(first) + " --save " + ShellQuoted(again)).exitCode, 0)
            << label;
        const std::string written = ReadWholeFile(first);
        EXPECT_EQ(ReadWholeFile(again), written) << label;
        EXPECT_EQ(written.find("-0.000000"), std::string::npos) << label;
        if (label == "Kick Drum") {
            EXPECT_NE(written.find("name=\"Filter0 HF F\" val=\"5572.600000\""), std::string::npos)
                << written;
        }
    }
}

// The same with values no control can hold exactly: random values within each range, written by an
// instance in this process, read by the bundle and written again unchanged.
TEST_F(OstrelHostRealBundle, RandomValuesSurviveARoundTripByteForByte)
{
    TempDir dir("roundtrip");
    std::mt19937 random(20260416);
    for (int round = 0; round < 3; ++round) {
        auto process = MakeProcess();
        PluginRTAS& plug = *process->GetPlugIn();
        for (int i = 0; i < plug.NParams(); ++i) {
            IParam& param = *plug.GetParam(i);
            if (!param.IsPresetParam()) {
                continue;
            }
            std::uniform_real_distribution<double> within(param.Min(), param.Max());
            const double value = within(random);
            param.SetValue(param.Type() == IParam::kTypeDouble ? value : std::round(value));
            plug.ParamChanged(i);
        }
        int size = 0;
        ASSERT_EQ(process->StateChunkSize(PluginGroup::kPluginCode, &size), 0);
        std::string bytes(std::size_t(size), '\0');
        HostStateChunk chunk(reinterpret_cast<unsigned char*>(bytes.data()), size);
        chunk.SetChunkId(PluginGroup::kPluginCode);
        ASSERT_EQ(process->WriteStateChunk(PluginGroup::kPluginCode, &chunk), 0);
        const std::string first = dir.File("random.vstate");
        const std::string again = dir.File("again.vstate");
        std::ofstream(first, std::ios::binary) << bytes;
        ASSERT_EQ(Host("state load " + ShellQuoted(first) + " --save " + ShellQuoted(again)).exitCode, 0)
            << round;
        const std::size_t document = HostStateChunk::kHeaderSize;
        EXPECT_EQ(ReadWholeFile(again).substr(document), bytes.substr(document)) << round;
    }
}

TEST_F(OstrelHostRealBundle, PresetFileSavedByThePlugInRoundTripsAfterThePresetAndBeforeSettings)
{
    TempDir dir("presets");
    // The plug-in's own save, from an instance whose values differ from every factory preset.
    const std::pair<const char*, double> moved[] = {
        {"Limit0 Off/On", 1}, {"Limit0 Ceiling", -3.5}, {"Comp0 Threshold", -21.3}, {"Saturation Mode", 2}};
    std::vector<double> saved(std::size_t(Plugin().NParams()));
    for (const auto& [name, value] : moved) {
        Plugin().GetParam(ParamIndex(name))->SetValue(value);
    }
    for (int i = 0; i < Plugin().NParams(); ++i) {
        saved[std::size_t(i)] = Plugin().GetParam(i)->Value();
    }
    StrBuf folder((dir.Path() + "/").c_str());
    StrBuf presetName("My Drums");
    ASSERT_TRUE(Plugin().SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &folder,
                                           StrBuf("mine"), StrBuf(kPresetExtension), &presetName, false,
                                           false, nullptr));
    const std::string preset = dir.File("mine.vlp");

    const HostRun run =
        Host("state save " + ShellQuoted(dir.File("s.vstate")) + " --preset 'Kick Drum' --preset-file " +
             ShellQuoted(preset) + " --set 'Comp0 Ratio=3'");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto values = StateFileValues(dir.File("s.vstate"));
    const int ratio = ParamIndex("Comp0 Ratio");
    for (int i = 0; i < Plugin().NParams(); ++i) {
        const IParam& param = *Plugin().GetParam(i);
        if (!param.IsPresetParam() || i == ratio) {
            continue;
        }
        ASSERT_EQ(values.count(param.ParamName()), 1u) << param.ParamName();
        EXPECT_NEAR(values.at(param.ParamName()), saved[std::size_t(i)], 1e-5) << param.ParamName();
    }
    EXPECT_NEAR(values.at("Comp0 Ratio"), 3.0, 1e-9);

    const HostRun render = Host("render --test-signal " + ShellQuoted(dir.File("out.wav")) +
                                " --rate 8000 --preset-file " + ShellQuoted(preset));
    ASSERT_EQ(render.exitCode, 0) << render.out;
    EXPECT_NE(render.out.find("preset:      My Drums (" + preset + ")"), std::string::npos) << render.out;
}

TEST_F(OstrelHostRealBundle, UnknownPresetsAndRefusedFilesFailAndWriteNothing)
{
    TempDir dir("presets");
    StrBuf folder((dir.Path() + "/").c_str());
    StrBuf presetName("Good");
    ASSERT_TRUE(Plugin().SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &folder,
                                           StrBuf("good"), StrBuf(kPresetExtension), &presetName, false,
                                           false, nullptr));
    const std::string good = ReadWholeFile(dir.File("good.vlp"));
    std::string foreign = good;
    foreign.replace(foreign.find(kPresetProduct), std::strlen(kPresetProduct), "Other");
    std::ofstream(dir.File("broken.vlp"), std::ios::binary) << good.substr(0, good.size() / 2);
    std::ofstream(dir.File("foreign.vlp"), std::ios::binary) << foreign;
    std::ofstream(dir.File("wav.vlp"), std::ios::binary) << "RIFF\0\0\0\0WAVE";
    // Larger than any preset: a song, and a preset's beginning followed by too much.
    ostrel::test::WriteWav(dir.File("song.wav"), 48000, 2, std::vector<float>(2 * 240000, 0.25f));
    std::ofstream(dir.File("big.vlp"), std::ios::binary) << good << std::string(1u << 20, ' ');

    const std::string out = dir.File("s.vstate");
    const struct {
        std::string arguments;
        std::string message;
    } bad[] = {
        {"state save " + ShellQuoted(out) + " --preset 'Kick drums'",
         "no preset is named \"Kick drums\"; the plug-in's presets are:"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("broken.vlp")),
         "is not a preset file of this plug-in"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("foreign.vlp")),
         "is not a preset file of this plug-in"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("wav.vlp")),
         "is not a preset file of this plug-in"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("song.wav")),
         "ostrel-host: " + dir.File("song.wav") +
             " is not a preset file of this plug-in; nothing was loaded\n"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("big.vlp")),
         "ostrel-host: " + dir.File("big.vlp") + " is too large; nothing was loaded\n"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.Path()),
         "is not a regular file"},
        {"state save " + ShellQuoted(out) + " --preset-file /dev/null", "is not a regular file"},
        {"state save " + ShellQuoted(out) + " --preset-file " + ShellQuoted(dir.File("missing.vlp")),
         "missing.vlp does not exist"},
        {"render --test-signal " + ShellQuoted(dir.File("o.wav")) + " --preset-file " +
             ShellQuoted(dir.File("foreign.vlp")),
         "nothing was loaded"},
        {"state load " + ShellQuoted(dir.File("good.vlp")) + " --preset 'Kick Drum'",
         "state load does not take --preset; it goes with render, editor and state save"},
    };
    for (const auto& b : bad) {
        const HostRun run = Host(b.arguments);
        EXPECT_EQ(run.exitCode, 2) << b.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(b.message), std::string::npos) << b.arguments << "\n" << run.out;
    }
    EXPECT_NE(Host(bad[0].arguments).out.find("\n  Analog fresh up"), std::string::npos);
    EXPECT_FALSE(std::ifstream(out).good());
    EXPECT_FALSE(std::ifstream(dir.File("o.wav")).good());
}

// A bare number for a list or a switch is its entry's position, counted from 0, unless another
// entry's text begins with that number: then it is refused as ambiguous, naming both readings, as is
// a number that names no position; the refusal lists the entries by position and nothing is written.
TEST_F(OstrelHostRealBundle, ABareNumberForAListIsItsPositionUnlessAnotherEntryIsNumberedSo)
{
    TempDir dir("positions");
    const std::string state = dir.File("s.vstate");
    const std::string os = "; its values are, by position:\n  0  off\n  1  2x\n  2  4x\n";
    const struct {
        const char* name;
        const char* given;
        int position;        // the value the state holds; -1 when refused
        std::string refusal; // the refusal's words after "ostrel-host: ", or their first line
    } cases[] = {
        {"OS Off/2x/4x", "0", 0, ""},
        {"OS Off/2x/4x", "1", 1, ""},
        {"OS Off/2x/4x", "2x", 1, ""},
        {"OS Off/2x/4x", "4X", 2, ""},
        {"OS Off/2x/4x", "2", -1,
         "\"2\" is ambiguous for OS Off/2x/4x: it is position 2 (\"4x\") "
         "and the number of \"2x\" (position 1); give the entry's text" +
             os},
        {"OS Off/2x/4x", "4", -1,
         "\"4\" is ambiguous for OS Off/2x/4x: it is position 4 (none: the positions run from 0 to 2) "
         "and the number of \"4x\" (position 2); give the entry's text" +
             os},
        {"OS Off/2x/4x", "3", -1,
         "\"3\" is not a value of OS Off/2x/4x: a bare number is a position, from 0 to 2" + os},
        {"Filter0 HP Slope 6-48dB", "1", 1, ""},
        {"Filter0 HP Slope 6-48dB", "12dB", 1, ""},
        {"Filter0 HP Slope 6-48dB", "5", 5, ""},
        {"Filter0 HP Slope 6-48dB", "12", -1,
         "\"12\" is ambiguous for Filter0 HP Slope 6-48dB: it is position 12 "
         "(none: the positions run from 0 to 5) and the number of \"12dB\" (position 1); "
         "give the entry's text; its values are, by position:\n"},
        {"Filter0 HP Slope 6-48dB", "6", -1,
         "\"6\" is ambiguous for Filter0 HP Slope 6-48dB: it is position 6 "
         "(none: the positions run from 0 to 5) and the number of \"6dB\" (position 0); "
         "give the entry's text; its values are, by position:\n"},
        {"GUI Scale", "6", 6, ""},
        {"GUI Scale", "75%", 1, ""},
        {"GUI Scale", "100", -1,
         "\"100\" is ambiguous for GUI Scale: it is position 100 (none: the positions run from 0 to 6) "
         "and the number of \"100%\" (position 2); give the entry's text; its values are, by position:\n"},
        {"Limit0 Off/On", "1", 1, ""},
        {"Limit0 Off/On", "on", 1, ""},
        {"Limit0 Off/On", "2", -1,
         "\"2\" is not a value of Limit0 Off/On: a bare number is a position, from 0 to 1; "
         "its values are, by position:\n  0  off\n  1  on\n"},
        {"Pos0", "12", 12, ""},
        {"Pos0", "13", -1,
         "\"13\" is not a value of Pos0: a bare number is a position, from 0 to 12; "
         "its values are, by position:\n   0  Input Meter\n"},
        {"Meter Mode", "1", 1, ""},
        {"Saturation Mode", "3", 3, ""},
        // Entries are given whole, as the control names them.
        {"Parloud Lite Mode", "parloud lite fast", 1, ""},
        {"Parloud Lite Mode", "fast", -1,
         "\"fast\" is not a value of Parloud Lite Mode; its values are, by position:\n  0  Parloud Lite "
         "off\n"},
    };
    for (const auto& c : cases) {
        const std::string setting = std::string(c.name) + "=" + c.given;
        const HostRun run = Host("state save " + ShellQuoted(state) + " --set '" + setting + "'");
        if (c.position < 0) {
            EXPECT_EQ(run.exitCode, 2) << setting << "\n" << run.out;
            EXPECT_EQ(run.out.substr(0, std::string("ostrel-host: ").size() + c.refusal.size()),
                      "ostrel-host: " + c.refusal)
                << setting;
            EXPECT_FALSE(std::filesystem::exists(state)) << setting;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << setting << "\n" << run.out;
        EXPECT_EQ(StateFileValues(state)[c.name], c.position) << setting;
        std::filesystem::remove(state);
    }

    // A position and the entry's text render and store the same.
    ostrel::test::WriteWav(dir.File("in.wav"), 48000, 2, std::vector<float>(2 * 4800, 0.25f));
    for (const char* given : {"1", "2x"}) {
        const HostRun run = Host("render " + ShellQuoted(dir.File("in.wav")) + " " +
                                 ShellQuoted(dir.File(std::string(given) + ".wav")) + " --state-out " +
                                 ShellQuoted(dir.File(std::string(given) + ".vstate")) +
                                 " --set 'OS Off/2x/4x=" + given + "' --set 'Limit0 Off/On=1'");
        ASSERT_EQ(run.exitCode, 0) << given << "\n" << run.out;
    }
    EXPECT_EQ(ReadWholeFile(dir.File("1.wav")), ReadWholeFile(dir.File("2x.wav")));
    EXPECT_EQ(ReadWholeFile(dir.File("1.vstate")), ReadWholeFile(dir.File("2x.vstate")));
    EXPECT_EQ(StateFileValues(dir.File("1.vstate"))["OS Off/2x/4x"], 1);
    EXPECT_EQ(StateFileValues(dir.File("1.vstate"))["Limit0 Off/On"], 1);
}

// Every --set that the README shows does what it says there: the host takes it, or, where the README
// shows it refused, refuses it with exit code 2.
TEST_F(OstrelHostRealBundle, EverySetTheReadmeShowsDoesWhatItSays)
{
    TempDir dir("readme");
    const std::string readme = ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/README.md");
    const std::vector<std::string> refused = {"OS Off/2x/4x=2", "Filter0 HP Slope 6-48dB=12",
                                              "Limit0 Ceiling=1"};
    std::vector<std::string> shown;
    const std::string option = "--set \"";
    for (std::size_t at = 0; (at = readme.find(option, at)) != std::string::npos;) {
        at += option.size();
        shown.push_back(readme.substr(at, readme.find('"', at) - at));
    }
    for (const std::string& setting : refused) {
        EXPECT_NE(std::find(shown.begin(), shown.end(), setting), shown.end()) << setting;
    }
    ASSERT_GT(shown.size(), refused.size());
    for (const std::string& setting : shown) {
        const bool taken = std::find(refused.begin(), refused.end(), setting) == refused.end();
        const HostRun run =
            Host("state save " + ShellQuoted(dir.File("s.vstate")) + " --set " + ShellQuoted(setting));
        EXPECT_EQ(run.exitCode, taken ? 0 : 2) << setting << "\n" << run.out;
    }
}

// The equalisers' type controls show and take their texts: the first equaliser's are lists, the
// second's whole-number parameters that the host gets as discrete controls from 0 to 1, with the
// same texts, by text and by position as a list's.
TEST_F(OstrelHostRealBundle, EveryEqualiserTypeControlShowsAndTakesItsTexts)
{
    const struct {
        std::string name;
        const char* kind;
        std::string texts[2];
    } rows[] = {
        // In control order, as state load lists them.
        {"Filter0 HF Type", "list", {"high shelf", "bell"}},
        {"Filter0 LF Type", "list", {"low shelf", "bell"}},
        {"Filter1 HF Type", "discrete", {"high shelf", "bell"}},
        {"Filter1 LF Type", "discrete", {"low shelf", "bell"}},
    };
    const HostRun controls = Host("controls --json");
    ASSERT_EQ(controls.exitCode, 0) << controls.out;
    std::string byText, byPosition, listed;
    for (const auto& row : rows) {
        const std::string json = "\"name\": \"" + row.name + "\", \"kind\": \"" + row.kind +
                                 "\", \"min\": 0, \"max\": 1, \"step\": 1, \"default\": 0, \"entries\": [\"" +
                                 row.texts[0] + "\", \"" + row.texts[1] + "\"]}";
        EXPECT_NE(controls.out.find(json), std::string::npos) << json;
        byText += " --set '" + row.name + "=" + row.texts[1] + "'";
        byPosition += " --set '" + row.name + "=1'";
        listed += row.name + " = " + row.texts[1] + "\n";
    }
    TempDir dir("types");
    for (const std::string& settings : {byText, byPosition}) {
        const HostRun save = Host("state save " + ShellQuoted(dir.File("s.vstate")) + settings);
        ASSERT_EQ(save.exitCode, 0) << settings << "\n" << save.out;
        EXPECT_EQ(Host("state load " + ShellQuoted(dir.File("s.vstate"))).out, listed) << settings;
    }
}

namespace {
constexpr int kRate = 48000;
constexpr int kFrames = 3 * kRate + 123;
// Where each click's peak is looked for, and how far from every click nothing may come near one.
constexpr int kClickReach = 64;
// Clicks at irregular places on both channels (not on block boundaries) over a low tone. The
// limiter's look-ahead delay glides to its length within its first 0.2 s, so the clicks start
// after that.
const std::vector<int> kClicks = {15013, 20011, 48000, 70001, 99999, 120345, kFrames - 2000};

struct ClickRender {
    HostRun run;
    std::vector<float> input, output; // interleaved stereo
    float Out(int channel, int frame) const { return output[std::size_t(2 * frame + channel)]; }
};

ClickRender RenderClicks(const TempDir& dir, const std::string& settings)
{
    ClickRender r;
    r.input.assign(std::size_t(2 * kFrames), 0.0f);
    for (int s = 0; s < kFrames; ++s) {
        const float tone = float(0.01 * std::sin(2.0 * M_PI * 440.0 * s / kRate));
        r.input[std::size_t(2 * s)] = tone;
        r.input[std::size_t(2 * s + 1)] = -tone;
    }
    for (std::size_t k = 0; k < kClicks.size(); ++k) {
        r.input[std::size_t(2 * kClicks[k])] = 0.5f;
        r.input[std::size_t(2 * kClicks[k] + 1)] = k % 2 ? 0.4f : -0.4f;
    }
    ostrel::test::WriteWav(dir.File("in.wav"), kRate, 2, r.input);
    r.run = Host("render " + ShellQuoted(dir.File("in.wav")) + " " + ShellQuoted(dir.File("out.wav")) + " " +
                 settings);
    int channels = 0;
    r.output = ostrel::test::ReadWav(dir.File("out.wav"), &channels);
    EXPECT_EQ(channels, 2);
    return r;
}

// Nothing away from the clicks comes near a click's height.
void ExpectOnlyTheClicks(const ClickRender& r)
{
    for (int c = 0; c < 2; ++c) {
        for (int s = 0; s < kFrames; ++s) {
            const bool nearClick = std::any_of(kClicks.begin(), kClicks.end(),
                                               [&](int click) { return std::abs(s - click) <= kClickReach; });
            if (!nearClick) {
                ASSERT_LT(std::fabs(r.Out(c, s)), 0.1f) << "channel " << c << " frame " << s;
            }
        }
    }
}

int PeakNear(const ClickRender& r, int channel, int click)
{
    int peak = click - kClickReach;
    for (int s = click - kClickReach; s <= click + kClickReach; ++s) {
        if (std::fabs(r.Out(channel, s)) > std::fabs(r.Out(channel, peak))) {
            peak = s;
        }
    }
    return peak;
}

// The click's centre of energy, in frames.
double CentreNear(const ClickRender& r, int channel, int click)
{
    double sum = 0, weighted = 0;
    for (int s = click - 8; s <= click + 8; ++s) {
        const double e = double(r.Out(channel, s)) * r.Out(channel, s);
        sum += e;
        weighted += e * s;
    }
    return weighted / sum;
}
} // namespace

TEST_F(OstrelHostRealBundle, RenderedFileIsAlignedWithItsInputAtTwiceOversamplingWithTheLimiter)
{
    TempDir dir("render");
    const ClickRender r = RenderClicks(dir, "--set 'OS Off/2x/4x=2x' --set 'Limit0 Off/On=on'");
    ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
    ASSERT_EQ(r.output.size(), r.input.size());

    // The latency that the plug-in reports for the same settings, asked in this process.
    const auto process = MakeProcess();
    process->HostSetControlValue(ParamIndex("OS Off/2x/4x") + PluginRTAS::kFirstParamControl, 1);
    process->HostSetControlValue(ParamIndex("Limit0 Off/On") + PluginRTAS::kFirstParamControl, 1);
    std::vector<float> silence(512 * 3, 0.0f), sink(512 * 2);
    float* in[3] = {silence.data(), silence.data() + 512, silence.data() + 1024};
    float* out[2] = {sink.data(), sink.data() + 512};
    ASSERT_EQ(process->RenderAudio(in, out, 512), kStatusOK);
    int latency = 0;
    process->HostLatency(&latency);
    EXPECT_GT(latency, 130);
    EXPECT_NE(r.run.out.find("latency:     " + std::to_string(latency) + " samples (compensated)"),
              std::string::npos)
        << r.run.out;

    ExpectOnlyTheClicks(r);
    // At 2x the limiter delays by 261 oversampled samples, 130.5 at the host rate, of which the
    // latency counts the whole 130: every click comes out centred half a sample late, never more.
    for (int c = 0; c < 2; ++c) {
        for (int click : kClicks) {
            EXPECT_NEAR(CentreNear(r, c, click), click + 0.5, 0.05) << "channel " << c;
            const int peak = PeakNear(r, c, click);
            EXPECT_TRUE(peak == click || peak == click + 1) << "channel " << c << " click " << click;
            EXPECT_GT(std::fabs(r.Out(c, peak)), 0.15f) << "channel " << c;
        }
    }
}

TEST_F(OstrelHostRealBundle, ClicksKeepTheirSamplesThroughTheLimiterOrTheOversampling)
{
    for (const char* settings :
         {"--set 'Limit0 Off/On=on'", "--set 'OS Off/2x/4x=2x'", "--set 'OS Off/2x/4x=4x'"}) {
        TempDir dir("render");
        const ClickRender r = RenderClicks(dir, settings);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.out;
        ASSERT_EQ(r.output.size(), r.input.size()) << settings;
        ExpectOnlyTheClicks(r);
        for (int c = 0; c < 2; ++c) {
            for (int click : kClicks) {
                EXPECT_EQ(PeakNear(r, c, click), click) << settings << ", channel " << c;
                EXPECT_NEAR(CentreNear(r, c, click), click, 0.05) << settings << ", channel " << c;
            }
        }
    }
}

namespace {
// The readers a document reaches: a state the host loads, a preset file given to it, and the default
// preset file that every new instance loads.
enum class DocumentReader { kStateLoad, kPresetFile, kDefaultPreset };

const char* ReaderName(DocumentReader reader)
{
    switch (reader) {
    case DocumentReader::kStateLoad:
        return "StateLoad";
    case DocumentReader::kPresetFile:
        return "PresetFile";
    case DocumentReader::kDefaultPreset:
        return "DefaultPreset";
    }
    return "Unknown";
}

// Shown in a failure's and ctest's line by its name.
void PrintTo(DocumentReader reader, std::ostream* out)
{
    *out << ReaderName(reader);
}

struct DocumentReaderName {
    std::string operator()(const testing::TestParamInfo<DocumentReader>& info) const
    {
        return ReaderName(info.param);
    }
};

class OstrelHostRealBundleHostile : public OstrelHostRealBundle,
                                    public testing::WithParamInterface<DocumentReader> {};
} // namespace

// Each reader refuses every damaged or hostile variant of a good document and changes nothing, and
// takes every variant within its limits as it takes the good document.
TEST_P(OstrelHostRealBundleHostile, DocumentsAreRefusedAndChangeNothing)
{
    TempDir dir("hostile");
    const std::string good = dir.File("good.vstate");
    ASSERT_EQ(Host("state save " + ShellQuoted(good) + " --set 'Limit0 Off/On=on'").exitCode, 0);
    const std::string goodState = ReadWholeFile(good);
    const std::size_t documentStart = HostStateChunk::kHeaderSize + sizeof(std::int32_t);
    const std::string goodDocument = goodState.substr(documentStart);
    const int limit = ParamIndex("Limit0 Off/On");
    Plugin().GetParam(limit)->SetValue(1.0);
    StrBuf folder((dir.Path() + "/").c_str());
    StrBuf name("Limited");
    ASSERT_TRUE(Plugin().SavePresetXMLFile(kPresetVendor, kPresetProduct, kPresetVersion, &folder,
                                           StrBuf("good"), StrBuf(kPresetExtension), &name, false, false,
                                           nullptr));
    Plugin().GetParam(limit)->SetValue(0.0);
    const std::string goodPreset = ReadWholeFile(dir.File("good.vlp"));
    const std::string home = dir.File("home");
    const std::string defaultFolder = home + "/" + kPresetProduct + "/RTAS";
    std::filesystem::create_directories(defaultFolder);
    ostrel::test::ScopedEnv env("XDG_DATA_HOME", home.c_str());

    const auto variants =
        ostrel::test::HostileVariants(GetParam() == DocumentReader::kStateLoad ? goodDocument : goodPreset);
    for (const auto& doc : variants) {
        SCOPED_TRACE(doc.what);
        switch (GetParam()) {
        case DocumentReader::kStateLoad: {
            // The host's header of the good file with the variant's length and text.
            std::string state = goodState.substr(0, HostStateChunk::kHeaderSize);
            const std::int32_t length = std::int32_t(doc.text.size());
            state.append(reinterpret_cast<const char*>(&length), sizeof length);
            state += doc.text;
            const std::int32_t total = std::int32_t(state.size());
            std::memcpy(state.data() + HostStateChunk::kTotalSizeOffset, &total, sizeof total);
            std::ofstream(dir.File("v.vstate"), std::ios::binary | std::ios::trunc) << state;
            const HostRun load = Host("state load " + ShellQuoted(dir.File("v.vstate")));
            EXPECT_EQ(load.exitCode, doc.acceptable ? 0 : 2) << load.out;
            EXPECT_EQ(load.out.find("Limit0 Off/On = on") != std::string::npos, doc.acceptable) << load.out;
            break;
        }
        case DocumentReader::kPresetFile: {
            std::ofstream(dir.File("v.vlp"), std::ios::binary | std::ios::trunc) << doc.text;
            std::remove(dir.File("p.vstate").c_str());
            const HostRun preset = Host("state save " + ShellQuoted(dir.File("p.vstate")) +
                                        " --preset-file " + ShellQuoted(dir.File("v.vlp")));
            EXPECT_EQ(preset.exitCode, doc.acceptable ? 0 : 2) << preset.out;
            if (doc.acceptable) {
                EXPECT_EQ(StateFileValues(dir.File("p.vstate"))["Limit0 Off/On"], 1.0);
            } else {
                EXPECT_NE(preset.out.find("nothing was loaded"), std::string::npos) << preset.out;
            }
            break;
        }
        case DocumentReader::kDefaultPreset: {
            // The same text as the default preset file, which every new instance loads.
            std::ofstream(defaultFolder + "/default" + kPresetExtension, std::ios::binary | std::ios::trunc)
                << doc.text;
            const HostRun info = Host("info");
            EXPECT_EQ(info.exitCode, 0) << info.out;
            ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("d.vstate"))).exitCode, 0);
            EXPECT_EQ(StateFileValues(dir.File("d.vstate"))["Limit0 Off/On"], doc.acceptable ? 1.0 : 0.0);
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, OstrelHostRealBundleHostile,
                         testing::Values(DocumentReader::kStateLoad, DocumentReader::kPresetFile,
                                         DocumentReader::kDefaultPreset),
                         DocumentReaderName());

// Another plug-in's state, the same bytes under another chunk id, is refused as such.
TEST_F(OstrelHostRealBundle, AnotherPlugInsStateIsRefused)
{
    TempDir dir("foreign");
    const std::string good = dir.File("good.vstate");
    ASSERT_EQ(Host("state save " + ShellQuoted(good) + " --set 'Limit0 Off/On=on'").exitCode, 0);
    std::string foreign = ReadWholeFile(good);
    std::memcpy(foreign.data() + HostStateChunk::kChunkIdOffset, "XXXX", 4);
    std::ofstream(dir.File("foreign.vstate"), std::ios::binary) << foreign;
    const HostRun other = Host("state load " + ShellQuoted(dir.File("foreign.vstate")));
    EXPECT_EQ(other.exitCode, 2) << other.out;
    EXPECT_NE(other.out.find("holds the state of another plug-in"), std::string::npos) << other.out;
}

TEST_F(OstrelHostRealBundle, TinyAndHugeBlocksAtTwiceOversamplingGiveTheSameAlignedOutput)
{
    TempDir dir("blocks");
    constexpr int kFrames = 48000;
    std::vector<float> input(2 * kFrames);
    for (int s = 0; s < kFrames; ++s) {
        input[std::size_t(2 * s)] = float(0.3 * std::sin(2.0 * M_PI * 330.0 * s / kRate));
        input[std::size_t(2 * s + 1)] = float(0.3 * std::sin(2.0 * M_PI * 550.0 * s / kRate));
    }
    input[2 * 3] = 0.9f; // a click in the first block, which a lost start would lose
    ostrel::test::WriteWav(dir.File("in.wav"), kRate, 2, input);
    std::vector<float> outputs[2];
    const int blocks[2] = {64, 100000};
    for (int k = 0; k < 2; ++k) {
        const HostRun run =
            Host("render " + ShellQuoted(dir.File("in.wav")) + " " + ShellQuoted(dir.File("out.wav")) +
                 " --set 'OS Off/2x/4x=2x' --block " + std::to_string(blocks[k]));
        ASSERT_EQ(run.exitCode, 0) << run.out;
        int channels = 0;
        outputs[k] = ostrel::test::ReadWav(dir.File("out.wav"), &channels);
        ASSERT_EQ(outputs[k].size(), input.size()) << "block " << blocks[k];
        // The click comes out at its own place, and the tone with it from the first frames on.
        EXPECT_GT(outputs[k][2 * 3], 0.6f) << "block " << blocks[k];
        EXPECT_NEAR(outputs[k][2 * 500 + 1], input[2 * 500 + 1], 0.02f) << "block " << blocks[k];
    }
    float worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (std::fabs(outputs[0][i] - outputs[1][i]) > worst) {
            worst = std::fabs(outputs[0][i] - outputs[1][i]);
            at = i;
        }
    }
    // The same frames in the same places; the oversampling's transforms, run over other pieces,
    // may round a sample differently far below anything audible (-180 dB).
    EXPECT_LE(worst, 1e-9f) << "at " << at;
}

namespace {
// Signals whose first frame already counts: what the instance does before it settles shows there.
struct StartSignal {
    const char* name;
    std::vector<float> (*make)(int frames); // interleaved stereo
};

std::vector<float> ImpulseAtStart(int frames)
{
    std::vector<float> samples(std::size_t(2 * frames), 0.0f);
    samples[0] = samples[1] = 0.5f; // -6 dBFS
    return samples;
}

// Tones and noise, other ones on each channel, at full level from the first frame.
std::vector<float> MixFromStart(int frames)
{
    std::mt19937 noise(7);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    std::vector<float> samples(std::size_t(2 * frames));
    for (int s = 0; s < frames; ++s) {
        const double t = double(s) / kRate;
        samples[std::size_t(2 * s)] =
            float(0.3 * std::sin(2 * M_PI * 110 * t) + 0.2 * std::sin(2 * M_PI * 2750 * t)) + uniform(noise);
        samples[std::size_t(2 * s + 1)] =
            float(0.3 * std::cos(2 * M_PI * 190 * t) + 0.2 * std::sin(2 * M_PI * 9100 * t)) + uniform(noise);
    }
    return samples;
}

// Every module whose state carries from one frame to the next, switched on and set to work on the
// mix: a gate that holds and releases through the silence before the input, compressors, de-essers
// and limiters past their thresholds, the loudness matcher's powers and the saturation's stages.
constexpr const char* kStatefulModules =
    " --set 'Gate0 Off/On=on' --set 'Gate1 Off/On=on' --set 'Gate1 Threshold=-20'"
    " --set 'Comp0 Off/On=on' --set 'Comp0 Threshold=-30' --set 'Comp1 Off/On=on' --set 'Comp1 Threshold=-20'"
    " --set 'Dees0 Off/On=on' --set 'Dees0 Threshold=-40' --set 'Dees1 Off/On=on' --set 'Dees1 Threshold=-40'"
    " --set 'Limit0 Off/On=on' --set 'Limit0 Gain=12' --set 'Limit1 Off/On=on'"
    " --set 'Parloud Lite Mode=1' --set 'Saturation Off/On=on' --set 'Saturation Odd Harmonics=50'";

// The gate, a compressor and the loudness matcher, whose states at the input's first frame depend on
// how long the silence before it was (a hold and release shorter than a lead-in), and a limiter, whose
// delay takes the latency at 4x past 512 frames, where the lead-in is rounded up.
constexpr const char* kGateCompressorMatcher =
    " --set 'Gate0 Off/On=on' --set 'Gate0 Threshold=-20' --set 'Gate0 Hold=5' --set 'Gate0 Release=10'"
    " --set 'Comp0 Off/On=on' --set 'Comp0 Threshold=-30' --set 'Parloud Lite Mode=1' --set 'Limit0 "
    "Off/On=on'";

// A signal through a strip setting.
struct StartCase {
    const char* id; // the test's name for it
    StartSignal signal;
    const char* strip; // the render's --set options
    const char* stripName;
    // Digests of the output at the default block (OutputDigest) at 1x, 2x and 4x, made when the
    // lead-in was the latency rounded up to whole 512 frames; none (0) for a row that compares the
    // other blocks with the default one instead.
    std::uint64_t digests[3] = {};
};

// FNV-1a over the samples' bytes: any change of any sample changes it.
std::uint64_t OutputDigest(const std::vector<float>& samples)
{
    std::uint64_t digest = 0xcbf29ce484222325ull;
    for (const float sample : samples) {
        unsigned char bytes[sizeof sample];
        std::memcpy(bytes, &sample, sizeof sample);
        for (const unsigned char byte : bytes) {
            digest = (digest ^ byte) * 0x100000001b3ull;
        }
    }
    return digest;
}
constexpr int kStartFrames = 2000;
const StartCase kStartCases[] = {
    {"ImpulsePlainStrip", {"impulse", ImpulseAtStart}, "", "the plain strip"},
    {"MixPlainStrip", {"mix", MixFromStart}, "", "the plain strip"},
    {"MixStatefulModules", {"mix", MixFromStart}, kStatefulModules, "every stateful module"},
    // The lead-in is as long as it always was at the default block: the output is what it was.
    {"MixGateCompressorMatcher",
     {"mix", MixFromStart},
     kGateCompressorMatcher,
     "the gate, compressor, matcher and limiter",
     {0x3d88d5ce8df3a91bull, 0x61b0653ce7a5aa32ull, 0x4cd9ab6e9e899e77ull}},
};
constexpr const char* kStartFactors[] = {"Off", "2x", "4x"};

// A case of kStartCases at a factor of kStartFactors, by their positions.
using StartCaseAtFactor = std::tuple<int, int>;

struct StartCaseName {
    std::string operator()(const testing::TestParamInfo<StartCaseAtFactor>& info) const
    {
        const char* factor = kStartFactors[std::get<1>(info.param)];
        return std::string(kStartCases[std::get<0>(info.param)].id) + "_" +
               (factor[0] == 'O' ? "1x" : factor);
    }
};

class OstrelHostRealBundleStart : public OstrelHostRealBundle,
                                  public testing::WithParamInterface<StartCaseAtFactor> {};
} // namespace

// Whatever block the host renders in, the file comes out the same from its first frame on, up to the
// rounding of the oversampling's transforms run over other pieces: the silence before the input is
// as long at every block size. At the default block it is as long as it always was, so a render there
// gives the output stored for it. One case at one factor each.
TEST_P(OstrelHostRealBundleStart, EveryBlockSizeGivesTheSameOutputFromTheFirstFrame)
{
    TempDir dir("start");
    const StartCase& c = kStartCases[std::get<0>(GetParam())];
    const std::size_t f = std::size_t(std::get<1>(GetParam()));
    const char* factor = kStartFactors[f];
    // One piece of the input's length, the largest block, and blocks that cut it anywhere.
    const int blocks[] = {1, 2, 3, 7, 37, 64, 4096, 524288};
    constexpr int kReferenceBlock = 512;
    auto render = [&](const std::string& in, int block) {
        const std::string out = dir.File("out.wav");
        const HostRun run = Host("render " + ShellQuoted(in) + " " + ShellQuoted(out) + c.strip +
                                 " --set 'OS Off/2x/4x=" + factor + "' --block " + std::to_string(block));
        EXPECT_EQ(run.exitCode, 0) << run.out;
        int channels = 0;
        return ostrel::test::ReadWav(out, &channels);
    };
    const std::string in = dir.File(std::string(c.signal.name) + ".wav");
    const std::vector<float> input = c.signal.make(kStartFrames);
    ostrel::test::WriteWav(in, kRate, 2, input);
    SCOPED_TRACE(std::string(c.signal.name) + " through " + c.stripName + " at " + factor);
    const std::vector<float> reference = render(in, kReferenceBlock);
    ASSERT_EQ(reference.size(), input.size());
    if (c.digests[f]) {
        EXPECT_EQ(OutputDigest(reference), c.digests[f]) << "0x" << std::hex << OutputDigest(reference);
        return;
    }
    // Renders that all lost their start would match one another.
    const auto start = reference.begin() + 2 * 64;
    ASSERT_GT(*std::max_element(reference.begin(), start), 0.1f);
    for (const int block : blocks) {
        const std::vector<float> output = render(in, block);
        ASSERT_EQ(output.size(), reference.size()) << "block " << block;
        std::size_t worst = 0;
        for (std::size_t i = 0; i < output.size(); ++i) {
            if (std::fabs(output[i] - reference[i]) > std::fabs(output[worst] - reference[worst])) {
                worst = i;
            }
        }
        EXPECT_LE(std::fabs(output[worst] - reference[worst]), 1e-6f)
            << "block " << block << ", frame " << worst / 2 << " of channel " << worst % 2;
    }
}

INSTANTIATE_TEST_SUITE_P(CasesAtFactors, OstrelHostRealBundleStart,
                         testing::Combine(testing::Range(0, int(std::size(kStartCases))),
                                          testing::Range(0, int(std::size(kStartFactors)))),
                         StartCaseName());
