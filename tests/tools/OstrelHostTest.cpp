// ostrel-host end to end, over the tests' bundle: descriptions, controls, latency-aligned rendering,
// state files, and the messages and exit codes for bad input.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::HostRun;
using ostrel::test::ReadWav;
using ostrel::test::ReadWholeFile;
using ostrel::test::ShellQuoted;
using ostrel::test::WriteWav;

// Each run names the bundle under test through here, so a test gives just the words that follow
// it. They travel as one string that is split as a shell would split it, which is why paths go
// through ShellQuoted and settings with spaces stand in single quotes. A test that needs another
// bundle path, or the help texts, calls RunHost itself.
HostRun Host(const std::string& arguments)
{
    return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments);
}

// The count is of samples, not frames: for interleaved stereo a caller passes twice the frames, as
// in 2 * 5000. The range stays below full scale, 1.0.
std::vector<float> Noise(std::size_t count)
{
    // The seed is fixed, so two calls with the same count give the same samples and a failure
    // repeats on the next run. A random seed would make the exact comparisons below hard to
    // reproduce.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.8f, 0.8f);
    std::vector<float> samples(count);
    for (auto& s : samples) {
        s = uniform(random);
    }
    return samples;
}
} // namespace

TEST(OstrelHost, InfoDescribesGroupTypesAndLatency)
{
    const HostRun run = Host("info");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // For the latency just the label is looked for here; its value, 37 samples, is pinned by the
    // render test below. EXPECT rather than ASSERT lets one run report each text that is absent.
    for (const char* text : {"maker:    Velmorande (VMRD)", "product:  Ostrel", "VMQ7, category 1 (EQ)",
                             "type EFN1: Ostrel, 1 in + side-chain, 1 out",
                             "type EFN2: Ostrel, 2 in + side-chain, 2 out", "latency:"}) {
        EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
    }
}

TEST(OstrelHost, HelpPrintsTheUsageOnStandardOutput)
{
    for (const char* flag : {"--help", "-h", "render --help"}) {
        const HostRun run = ostrel::test::RunHost(OSTREL_TEST_BUNDLE, flag, false);
        EXPECT_EQ(run.exitCode, 0) << flag;
        // With position 0, rfind can match at the very start and nowhere else, so this is a
        // "starts with" test: a warning or blank line printed before the usage fails it.
        EXPECT_EQ(run.out.rfind("usage: ostrel-host info\n", 0), 0u) << flag << "\n" << run.out;
    }
}

// A text with each run of spaces and line ends as one space, as a paragraph reads wherever its lines break.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        const bool space = c == ' ' || c == '\n';
        // A space is kept when the line already has text that does not end in one, so leading
        // blanks vanish and a trailing run leaves one space: "  a \n b\n" becomes "a b ". The test
        // for an empty line comes first because back() needs a character to look at.
        if (!space || (!line.empty() && line.back() != ' ')) {
            line += space ? ' ' : c;
        }
    }
    return line;
}

// The usage calls render's files IN and OUT, a WAV file neither: it names each format render reads, in
// the README's words, and the ending of each it writes, which gives that format (as libsndfile reads the
// file back).
TEST(OstrelHost, HelpNamesTheFormatsRenderReadsAndWrites)
{
    const HostRun help = ostrel::test::RunHost(OSTREL_TEST_BUNDLE, "render --help", false);
    ASSERT_EQ(help.exitCode, 0) << help.out;
    EXPECT_NE(help.out.find("ostrel-host render IN OUT ["), std::string::npos) << help.out;
    for (const char* wavOnly : {"IN.wav", "OUT.wav", "SC.wav"}) {
        EXPECT_EQ(help.out.find(wavOnly), std::string::npos) << wavOnly << "\n" << help.out;
    }

    const std::string readLabel = "IN and SC: ", writtenLabel = "OUT: a name ending in ";
    const std::size_t read = help.out.find(readLabel), written = help.out.find(writtenLabel);
    // Both positions feed the substr below, so the test stops here if either label is absent. The
    // list is the text between the two labels, which relies on the IN and SC label standing before
    // the OUT one.
    ASSERT_NE(read, std::string::npos) << help.out;
    ASSERT_NE(written, std::string::npos) << help.out;
    std::string readList =
        OneLine(help.out.substr(read + readLabel.size(), written - read - readLabel.size()));
    // The line end before the OUT label, with any indentation after it, has become one trailing
    // space. Left in, it would become part of the last name and of the text searched for in the
    // README.
    if (!readList.empty() && readList.back() == ' ') {
        readList.pop_back();
    }
    std::vector<std::string> named;
    // Splits at comma and space. For "WAV, RF64" the first pass finds the comma at 3, takes "WAV"
    // and goes on at 5; the second finds no comma, takes the rest and sets the position to the
    // end, which stops the loop. An empty list gives no names.
    for (std::size_t at = 0; at < readList.size();) {
        const std::size_t comma = readList.find(", ", at);
        named.push_back(readList.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? readList.size() : comma + 2;
    }
    // The vectors are compared whole, so the order counts as well as the names. Names with spaces
    // inside, such as "Ogg Vorbis", stay in one piece because the split needs a comma.
    const std::vector<std::string> formats = {
        "WAV",   "RF64", "W64",        "AIFF", "AIFF-C",
        "CAF",   "AU",   "8SVX",       "AVR",  "VOC",
        "WVE",   "NIST", "SDS",        "MAT4", "MAT5",
        "MPC2K", "XI",   "IRCAM",      "PVF",  "PAF",
        "HTK",   "FLAC", "Ogg Vorbis", "Opus", "MPEG audio layers I to III (MP3)"};
    EXPECT_EQ(named, formats) << readList;
    // The README is folded to single spaces just as the help's list was, so the two may break
    // their lines at different places and still match.
    const std::string readme = OneLine(ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/README.md"));
    EXPECT_NE(readme.find(readList), std::string::npos) << readList;

    // Each ending with the format it gives, as libsndfile names the file's major format.
    const struct {
        const char* ending;
        const char* name;
        int format;
    } writes[] = {{".wav", "WAV", SF_FORMAT_WAV}, {".flac", "FLAC", SF_FORMAT_FLAC}};
    std::string endings;
    ostrel::test::TempDir dir("help");
    for (const auto& w : writes) {
        // Builds the text the help must show while each ending is tried out, giving ".wav (WAV) or
        // .flac (FLAC)" after both passes. An ending added to the table is thereby checked in the
        // help and in a real render.
        endings += std::string(endings.empty() ? "" : " or ") + w.ending + " (" + w.name + ")";
        const std::string out = dir.File(std::string("o") + w.ending);
        const HostRun run = Host("render --test-signal " + ShellQuoted(out) + " --rate 8000");
        ASSERT_EQ(run.exitCode, 0) << w.ending << "\n" << run.out;
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << w.ending;
        sf_close(file);
        // libsndfile keeps the container type and the sample encoding in one integer; the mask
        // leaves the container, so the test does not depend on the encoding render picks.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, w.format) << w.ending;
    }
    // One character more than the endings is taken, and it must be the line end. A further ending
    // listed in the help but not in the table above would put something else there and fail.
    EXPECT_EQ(help.out.substr(written + writtenLabel.size(), endings.size() + 1), endings + "\n") << help.out;
}

// The script lines that --help lists and those of the README's table, as (syntax, help) pairs in order.
TEST(OstrelHost, TheReadmeListsTheScriptLinesThatHelpPrints)
{
    const HostRun help = ostrel::test::RunHost(OSTREL_TEST_BUNDLE, "--help", false);
    ASSERT_EQ(help.exitCode, 0);
    const std::size_t section = help.out.find("\nScript lines");
    ASSERT_NE(section, std::string::npos) << help.out;
    std::vector<std::pair<std::string, std::string>> printed, documented;
    // The search starts after the newline that begins the match, so the newline it finds ends the
    // heading line, and one past it is the first script line. Whatever else the heading says is
    // skipped.
    std::istringstream helpLines(help.out.substr(help.out.find('\n', section + 1) + 1));
    for (std::string line; std::getline(helpLines, line);) {
        // Starting at 2 steps over the indentation, so the first double space found is the gap
        // between the columns. The syntax may hold single spaces, but a double one inside it would
        // cut it short.
        const std::size_t gap = line.find("  ", 2);
        // The loop runs to the end of the help, so the script lines must be its last section: a
        // later heading or a blank line would fail this check.
        ASSERT_EQ(line.rfind("  ", 0), 0u) << line;
        ASSERT_NE(gap, std::string::npos) << line;
        printed.emplace_back(line.substr(2, gap - 2), line.substr(line.find_first_not_of(' ', gap)));
    }
    const std::string readme = ReadWholeFile(std::string(OSTREL_SOURCE_DIR) + "/README.md");
    const std::size_t table = readme.find("| line | does |\n|---|---|\n");
    ASSERT_NE(table, std::string::npos);
    // The 10 is the length of the separator row with its line end, so reading starts at the first
    // row of the table's body.
    std::istringstream rows(readme.substr(readme.find("|---|---|\n", table) + 10));
    // The table ends at the first line that does not open a cell with a backtick, or at the end of
    // the README.
    for (std::string row; std::getline(rows, row) && row.rfind("| `", 0) == 0;) {
        const std::size_t close = row.find("` | ");
        ASSERT_NE(close, std::string::npos) << row;
        ASSERT_EQ(row.substr(row.size() - 2), " |") << row;
        // The row "| `a` | b |" has 11 characters and its closing backtick at 4. The syntax is
        // then 1 character from 3, "a", and the help 11 - 4 - 6 = 1 character from 8, "b". The 6
        // covers the four characters between the cells and the two that end the row.
        documented.emplace_back(row.substr(3, close - 3), row.substr(close + 4, row.size() - close - 6));
    }
    // Two empty lists would compare equal, so without this line the test could pass having
    // compared nothing.
    EXPECT_FALSE(printed.empty());
    EXPECT_EQ(documented, printed);
}

TEST(OstrelHost, ControlsAsJsonInIndexOrder)
{
    const HostRun run = Host("controls --json");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Checks that the array opens with the first control, whose index is 1 and not 0. The doubled
    // backslash stands for the JSON escape of a line end inside the name: a raw newline there
    // would not be valid JSON.
    EXPECT_EQ(run.out.rfind(
                  "[\n  {\"index\": 1, \"code\": \"0x62797061\", \"name\": \"Master Bypass\\nMastrByp", 0),
              0u)
        << run.out;
    // The whole object is compared, with its field order and spacing. A list is given as
    // positions: three entries make min 0, max 2 and step 1, and the default is a position too.
    EXPECT_NE(run.out.find(
                  "{\"index\": 2, \"code\": \"0x206C6420\", \"name\": \"Mode\", \"kind\": \"list\", "
                  "\"min\": 0, \"max\": 2, \"step\": 1, \"default\": 0, \"entries\": [\"a\", \"b\", \"c\"]}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(
        run.out.find("\"name\": \"Gain\", \"kind\": \"linear\", \"min\": -24, \"max\": 24, \"step\": 0.1"),
        std::string::npos);
    EXPECT_NE(run.out.find("\"name\": \"Stages\", \"kind\": \"discrete\""), std::string::npos);
}

TEST(OstrelHost, RenderedOutputIsAlignedByTheLatencyToTheSample)
{
    ostrel::test::TempDir dir("host");
    // 5000 stereo frames make 50 whole blocks of 100, while the latency of 37 is not a multiple of
    // the block. The first frame to keep therefore falls inside a block, and the last 37 come out
    // after the input has ended.
    const auto input = Noise(2 * 5000);
    WriteWav(dir.File("in.wav"), 44100, 2, input);
    const HostRun render = Host("render " + ShellQuoted(dir.File("in.wav")) + " " +
                                ShellQuoted(dir.File("out.wav")) + " --block 100");
    ASSERT_EQ(render.exitCode, 0) << render.out;
    EXPECT_NE(render.out.find("latency:     37 samples"), std::string::npos) << render.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    EXPECT_EQ(channels, 2);
    // Both length and values must match exactly, with no tolerance. A shift by one sample, a
    // missing tail or 37 extra frames would each fail, and noise, unlike a constant, makes any
    // shift visible. It also requires the default settings to pass the sound through unchanged.
    EXPECT_EQ(output, input);
}

TEST(OstrelHost, BypassAndBuiltInSignalAreAlignedToo)
{
    ostrel::test::TempDir dir("host");
    const HostRun run = Host("render --test-signal " + ShellQuoted(dir.File("out.wav")) +
                             " --type mono --bypass --rate 8000 --block 64");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    EXPECT_EQ(channels, 1);
    // The built-in signal lasts four seconds at the rate asked for: 4 x 8000 = 32000 samples in
    // the one channel of the mono type.
    EXPECT_EQ(output.size(), 4u * 8000u);
    EXPECT_NE(output[0], 0.0f); // the sweep starts at once: nothing of the latency is left
}

// The summary says "bypassed" whenever the host's bypass is on, by --bypass or by its control set with
// any case of its text, and the output is then the input.
TEST(OstrelHost, TheSummarySaysBypassedWheneverTheBypassIsOn)
{
    ostrel::test::TempDir dir("host");
    WriteWav(dir.File("in.wav"), 48000, 1, std::vector<float>(480, 0.25f));
    // The settings go into the command line as they stand, so the control's name, which has a
    // space, carries its own single quotes. The three spellings of "on" must act like the position
    // 1.
    const struct {
        const char* settings;
        bool bypassed;
    } cases[] = {
        {"--bypass", true},
        {"--set 'Master Bypass=1'", true},
        {"--set 'Master Bypass=On'", true},
        {"--set 'Master Bypass=on'", true},
        {"--set 'Master Bypass=ON'", true},
        {"", false},
        {"--set 'Master Bypass=0'", false},
        {"--set 'Master Bypass=off'", false},
    };
    for (const auto& c : cases) {
        // The gain of 6 dB is what tells the two outcomes apart: bypassed, the output stays at
        // 0.25, and otherwise it is about 0.499. At the default gain both would look alike.
        const HostRun run = Host("render " + ShellQuoted(dir.File("in.wav")) + " " +
                                 ShellQuoted(dir.File("out.wav")) + " --set Gain=6 " + c.settings);
        ASSERT_EQ(run.exitCode, 0) << c.settings << "\n" << run.out;
        const std::string type =
            std::string("type:        EFN1 (1 channel)") + (c.bypassed ? ", bypassed" : "");
        // The line end belongs to the text searched for. Without it, "EFN1 (1 channel)" would also
        // be found in a line that goes on with ", bypassed", and the cases with the bypass off
        // could not fail.
        EXPECT_NE(run.out.find(type + "\n"), std::string::npos) << c.settings << "\n" << run.out;
        int channels = 0;
        const auto output = ReadWav(dir.File("out.wav"), &channels);
        ASSERT_EQ(output.size(), 480u) << c.settings;
        EXPECT_NEAR(output[100], c.bypassed ? 0.25f : 0.25f * std::pow(10.0f, 6.0f / 20.0f), 1e-4)
            << c.settings;
    }
}

// A list's text is matched without regard to case; the value is the entry as the plug-in writes it.
TEST(OstrelHost, AValueTextIsMatchedWithoutRegardToCase)
{
    ostrel::test::TempDir dir("host");
    for (const auto& [setting, listed] :
         {std::pair{"Mode=B", "Mode = b\n"}, std::pair{"Mode=c", "Mode = c\n"}}) {
        const HostRun save =
            Host("state save " + ShellQuoted(dir.File("s.vstate")) + " --set '" + setting + "'");
        ASSERT_EQ(save.exitCode, 0) << setting << "\n" << save.out;
        // The whole output is that one line, so the comparison also shows that parameters left at
        // their defaults are not listed. "Mode=B" is listed as "b", the plug-in's own spelling.
        EXPECT_EQ(Host("state load " + ShellQuoted(dir.File("s.vstate"))).out, listed) << setting;
    }
}

// A number at the end of its range is taken as it is, without a word.
TEST(OstrelHost, SettingsByNameAtTheEndsOfTheirRangeAndErrors)
{
    ostrel::test::TempDir dir("host");
    WriteWav(dir.File("in.wav"), 48000, 1, std::vector<float>(480, 0.25f));
    const std::string files = ShellQuoted(dir.File("in.wav")) + " " + ShellQuoted(dir.File("out.wav"));
    const HostRun louder = Host("render " + files + " --set Gain=24");
    ASSERT_EQ(louder.exitCode, 0) << louder.out;
    EXPECT_EQ(louder.out.find("warning"), std::string::npos) << louder.out;
    int channels = 0;
    const auto output = ReadWav(dir.File("out.wav"), &channels);
    ASSERT_FALSE(output.empty());
    // 24 dB is a factor of about 15.85, so 0.25 becomes about 3.96. That is beyond full scale, so
    // the check also requires that the written file holds values above 1.0 without clipping them.
    EXPECT_NEAR(output[100], 0.25f * std::pow(10.0f, 24.0f / 20.0f), 1e-4);

    // These all exit with 2, the code for input or a command line that is refused; a missing
    // display or a failed write gives 1 in the tests below. Messages are searched for as parts of
    // the output, so a row may give the telling piece alone. The block of 524289 is one more than
    // the largest allowed.
    const struct {
        std::string arguments;
        std::string message;
    } bad[] = {
        {"render " + files + " --set Volume=3", "unknown parameter \"Volume\""},
        {"render " + files + " --set Mode=z", "\"z\" is not a value of Mode"},
        {"render " + ShellQuoted(dir.File("missing.wav")) + " " + ShellQuoted(dir.File("out.wav")),
         "missing.wav does not exist"},
        {"render " + files + " --type stereo", "the input has 1 channel; the stereo type takes 2"},
        {"render " + files + " --rate 44100", "differs from the input's"},
        {"render " + files + " --block 0", "--block needs a positive whole number"},
        {"render " + files + " --block 524289",
         "--block needs a positive whole number up to 524288 (the largest block), not 524289\n"},
        {"render " + files + " -set Mode=b", "ostrel-host: unknown option -set\n"},
        {"render " + files + " -b 64", "ostrel-host: unknown option -b\n"},
        {"info extra", "ostrel-host: info takes no files or other words, not \"extra\""},
        {"controls --json x y", "ostrel-host: controls takes no files or other words, not \"x\""},
        {"render " + files + " --sidechain " + ShellQuoted(dir.File("no-key.wav")),
         dir.File("no-key.wav") + " does not exist"},
        {"render " + files + " --state-in " + ShellQuoted(dir.File("no.vstate")),
         dir.File("no.vstate") + " does not exist"},
        {"render " + files + " --state-out", "option --state-out needs a value"},
        {"render " + files + " --presets x", "unknown option --presets"},
        {"frobnicate", "unknown command \"frobnicate\""},
        // An empty word takes the command's place (an unset "$CMD"), never passed over for the next.
        {"'' info", "unknown command \"\""},
        {"state '' save " + ShellQuoted(dir.File("s.chunk")), "state needs save F or load F"},
    };
    for (const auto& b : bad) {
        const HostRun run = Host(b.arguments);
        EXPECT_EQ(run.exitCode, 2) << b.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(b.message), std::string::npos) << b.arguments << "\n" << run.out;
    }
}

// A forgotten output name must not turn the input into the output: the test signal is asked for by
// name, and any other count of files is refused before anything is opened, naming the words too many.
TEST(OstrelHost, RenderWithoutBothFilesIsRefusedAndWritesNothing)
{
    ostrel::test::TempDir dir("host");
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    WriteWav(in, 48000, 2, Noise(2 * 4800));
    // The input's bytes are kept from before the first run, since the mistake this test is about
    // would overwrite that file.
    const std::string recording = ReadWholeFile(in);
    // With --test-signal a single file is expected, the output. In the last case the first word
    // takes that place, so the second and third are the extra ones, although the same two files
    // would be right without the option. "yes" is extra because --bypass takes no value.
    const struct {
        std::string files;
        std::string extra; // what the refusal names, before "; nothing was written"
    } cases[] = {
        {ShellQuoted(in), ""},
        {"", ""},
        {"--test-signal", ""},
        {ShellQuoted(in) + " " + ShellQuoted(out) + " " + ShellQuoted(dir.File("third.wav")),
         ", not the extra word \"" + dir.File("third.wav") + "\""},
        {ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass yes", ", not the extra word \"yes\""},
        {"--test-signal " + ShellQuoted(in) + " " + ShellQuoted(out) + " x",
         ", not the extra words \"" + out + "\" \"x\""},
    };
    for (const auto& c : cases) {
        const HostRun run = Host("render " + c.files);
        EXPECT_EQ(run.exitCode, 2) << c.files << "\n" << run.out;
        // The whole output is compared, so the refusal is one line with no summary or usage after
        // it. Where the count is too small the extra part is empty, and the sentence goes straight
        // on to "nothing was written".
        EXPECT_EQ(run.out, "ostrel-host: render needs IN OUT, or --test-signal OUT for the "
                           "built-in test signal" +
                               c.extra + "; nothing was written\n")
            << c.files;
        EXPECT_EQ(ReadWholeFile(in), recording) << c.files;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.files;
        EXPECT_FALSE(std::filesystem::exists(dir.File("third.wav"))) << c.files;
    }
    const HostRun signal = Host("render --test-signal " + ShellQuoted(out) + " --rate 8000");
    ASSERT_EQ(signal.exitCode, 0) << signal.out;
    int channels = 0;
    // With no --type the test signal is stereo: 2 channels x 4 seconds x 8000 = 64000 samples.
    EXPECT_EQ(ReadWav(out, &channels).size(), 2u * 4u * 8000u);
    EXPECT_EQ(ReadWholeFile(in), recording);
}

// Each kind of control names what it takes when a --set value is none of it: a list or switch its
// entries by position, since a bare number is a position; a number its range. A number written with a
// decimal comma is told that numbers take a point, and one beyond the range is refused, not clamped.
TEST(OstrelHost, ARefusedSetValueNamesTheValuesTheParameterTakes)
{
    ostrel::test::TempDir dir("host");
    // The tail shared by the refusals for Mode. It lists every entry with its position, so it has
    // to follow the test plug-in's list if that changes.
    const std::string modes = "; its values are, by position:\n  0  a\n  1  b\n  2  c\n";
    const std::string bypass = "; its values are, by position:\n  0  Off\n  1  On\n";
    // The wording depends on the kind of slip. "3,5" would be a number with a point in place of
    // the comma and gets the note; "3,b" would not and gets the plain refusal. "24.5" is a number
    // but beyond the limit, so it is called outside the range rather than not a value.
    const struct {
        const char* setting;
        std::string message;
    } cases[] = {
        {"Master Bypass=maybe", "\"maybe\" is not a value of Master Bypass" + bypass},
        {"Mode=z", "\"z\" is not a value of Mode" + modes},
        {"Gain=loud", "\"loud\" is not a value of Gain; it takes a number from -24 to 24, in dB\n"},
        {"Stages=3dB", "\"3dB\" is not a value of Stages; it takes a whole number from 1 to 5\n"},
        // A fraction is no whole number and no entry, whatever it would round to.
        {"Stages=2.5", "\"2.5\" is not a value of Stages; it takes a whole number from 1 to 5\n"},
        {"Mode=1.5", "\"1.5\" is not a value of Mode" + modes},
        {"Master Bypass=0.5", "\"0.5\" is not a value of Master Bypass" + bypass},
        // A position outside the list is refused as a fraction is, not taken as the nearest.
        {"Mode=3", "\"3\" is not a value of Mode: a bare number is a position, from 0 to 2" + modes},
        {"Mode=-1", "\"-1\" is not a value of Mode: a bare number is a position, from 0 to 2" + modes},
        {"Master Bypass=2",
         "\"2\" is not a value of Master Bypass: a bare number is a position, from 0 to 1" + bypass},
        // Texts are matched without regard to case, and the refusal lists them as they are.
        {"Mode=bb", "\"bb\" is not a value of Mode" + modes},
        {"Master Bypass=onn", "\"onn\" is not a value of Master Bypass" + bypass},
        {"Gain=3,5", "\"3,5\" is not a value of Gain (numbers take a decimal point, not a comma); it takes a "
                     "number from -24 to 24, in dB\n"},
        {"Stages=2,0",
         "\"2,0\" is not a value of Stages (numbers take a decimal point, not a comma); it takes "
         "a whole number from 1 to 5\n"},
        {"Mode=1,0", "\"1,0\" is not a value of Mode (numbers take a decimal point, not a comma)" + modes},
        {"Gain=3,b", "\"3,b\" is not a value of Gain; it takes a number from -24 to 24, in dB\n"},
        // A second sign is a slip, taken for neither.
        {"Gain=+-1", "\"+-1\" is not a value of Gain; it takes a number from -24 to 24, in dB\n"},
        // A number beyond the range is a slip (24.5 for 2.45), not a wish for the nearest end.
        {"Gain=24.5", "\"24.5\" is outside the range of Gain; it takes a number from -24 to 24, in dB\n"},
        {"Gain=-99", "\"-99\" is outside the range of Gain; it takes a number from -24 to 24, in dB\n"},
        {"Stages=0", "\"0\" is outside the range of Stages; it takes a whole number from 1 to 5\n"},
    };
    for (const auto& c : cases) {
        // Saving a state is a cheap way to apply a setting, as it needs no audio files. The file
        // does not exist beforehand, so its absence afterwards shows that the setting was refused
        // before anything was written.
        const HostRun run =
            Host("state save " + ShellQuoted(dir.File("s.vstate")) + " --set '" + c.setting + "'");
        EXPECT_EQ(run.exitCode, 2) << c.setting << "\n" << run.out;
        EXPECT_EQ(run.out, std::string("ostrel-host: ") + c.message) << c.setting;
        EXPECT_FALSE(std::filesystem::exists(dir.File("s.vstate"))) << c.setting;
    }
}

// Every number read from the command line is in the C locale's form whatever the user's; one written
// with a decimal comma is refused saying so.
TEST(OstrelHost, ANumberOptionWithADecimalCommaIsToldNumbersTakeAPoint)
{
    ostrel::test::TempDir dir("host");
    const std::string render = "render --test-signal " + ShellQuoted(dir.File("out.wav"));
    const std::string note = " (numbers take a decimal point, not a comma)\n";
    // The note about the comma is for a text that one decimal point would turn into a number, such
    // as "44,1", even where a whole number is needed. "4,4,1" has two commas and "x,5" is no
    // number either way, so both are refused without it. A percent sign after the number does not
    // hide the comma.
    const struct {
        std::string arguments;
        std::string firstLine;
    } cases[] = {
        {render + " --rate 44,1", "ostrel-host: --rate needs a positive whole number, not 44,1" + note},
        {render + " --block 1,5",
         "ostrel-host: --block needs a positive whole number up to 524288 (the largest block), not 1,5" +
             note},
        {"editor --scale 1,5", "ostrel-host: --scale needs a percentage, not 1,5" + note},
        {"editor --scale 1,5%", "ostrel-host: --scale needs a percentage, not 1,5%" + note},
        {render + " --rate 4,4,1", "ostrel-host: --rate needs a positive whole number, not 4,4,1\n"},
        {render + " --block x,5",
         "ostrel-host: --block needs a positive whole number up to 524288 (the largest block), not x,5\n"},
    };
    for (const auto& c : cases) {
        const HostRun run = Host(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.out;
        // Just the first line is compared, so more may follow it. Without any line end, find gives
        // npos, adding 1 wraps to 0 and the text is empty, which fails the comparison rather than
        // passing it.
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), c.firstLine) << c.arguments;
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.wav"))) << c.arguments;
    }
}

// The editor without a display says why it has none: DISPLAY not set, or set but empty.
TEST(OstrelHost, TheEditorWithoutADisplaySaysSoLikeEveryOtherRefusal)
{
    const struct {
        const char* display; // nullptr: unset
        const char* message;
    } cases[] = {
        {nullptr, "ostrel-host: no X display: DISPLAY is not set\n"},
        {"", "ostrel-host: no X display: DISPLAY is empty\n"},
    };
    for (const auto& c : cases) {
        // This has to stand before the run, since a program receives its environment when it
        // starts. Being declared inside the loop, it lasts for one case.
        const ostrel::test::ScopedEnv display("DISPLAY", c.display);
        const HostRun run = Host("editor");
        // The code is 1 and not 2, because the command line is in order and the surroundings are
        // what is lacking.
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(run.out, c.message);
    }
}

// A script that cannot be read is bad input like any other file given, refused before a window opens.
TEST(OstrelHost, AnUnreadableScriptIsRefusedAsBadInput)
{
    // Without a display, an attempt to open the window would end with code 1 and the message about
    // DISPLAY. Getting 2 and the script's message below therefore shows that the script is read
    // first, and the test needs no X server.
    const ostrel::test::ScopedEnv noDisplay("DISPLAY", nullptr);
    ostrel::test::TempDir dir("script");
    const std::string missing = dir.Path() + "/none.txt";
    const HostRun run = Host("editor --script " + ShellQuoted(missing));
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_EQ(run.out, "ostrel-host: cannot read the script " + missing + "\n");
}

// The bundle folder stands for the library inside it; a folder without one is refused with what to give.
TEST(OstrelHost, TheBundleIsGivenAsItsLibraryOrItsFolder)
{
    const std::filesystem::path library = OSTREL_TEST_BUNDLE;
    // Three steps up from the library: the folder that holds it, then Contents, then the bundle.
    // The assertion after this stops the test if the build lays the bundle out differently.
    const std::filesystem::path folder = library.parent_path().parent_path().parent_path();
    ASSERT_EQ(folder.filename(), "TestOstrel.bundle");
    const HostRun byLibrary = Host("info");
    ASSERT_EQ(byLibrary.exitCode, 0) << byLibrary.out;
    // The same folder with and without a slash at its end, as shell completion adds one. The
    // output must equal the library's in full, so the form of the path may not show in it.
    for (const std::string& given : {folder.string(), folder.string() + "/"}) {
        const HostRun byFolder = ostrel::test::RunHost(given, "info");
        EXPECT_EQ(byFolder.exitCode, 0) << given << "\n" << byFolder.out;
        EXPECT_EQ(byFolder.out, byLibrary.out) << given;
    }
    ostrel::test::TempDir empty("bundle");
    // Contents does hold the library further down, but has no Contents folder of its own. It must
    // be refused just like the empty folder: the lookup goes by the fixed layout and does not
    // search.
    const std::string inside = library.parent_path().parent_path().string(); // .../Contents
    for (const std::string& given : {empty.Path(), inside}) {
        const HostRun run = ostrel::test::RunHost(given, "info");
        EXPECT_EQ(run.exitCode, 2) << given << "\n" << run.out;
        EXPECT_NE(run.out.find("ostrel-host: " + given + " is a folder without Contents/"), std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("give the library, PATH/Ostrel.so, or the bundle folder"), std::string::npos)
            << run.out;
    }
}

TEST(OstrelHost, BundleExportsOnlyItsEntryPointsAndKnowsItsFolder)
{
    // RTLD_NOW resolves all symbols at once, so an undefined one fails here, with dlerror naming
    // it, and not at a later call. RTLD_LOCAL keeps the bundle's symbols from serving libraries
    // loaded afterwards.
    void* library = dlopen(OSTREL_TEST_BUNDLE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto bundleRef = reinterpret_cast<const char* (*)()>(dlsym(library, "CProcessGroupGetBundleRef"));
    ASSERT_NE(bundleRef, nullptr);
    // The text is copied into a string while the library is still loaded, as the pointer may refer
    // to memory that goes away with dlclose.
    const std::string folder = bundleRef();
    EXPECT_EQ(folder.substr(folder.size() - std::string("/TestOstrel.bundle").size()), "/TestOstrel.bundle");
    EXPECT_NE(dlsym(library, "_PI_GetRoutineDescriptor"), nullptr);
    // For this name and the next, a null result is the pass: dlsym finds exported symbols, so null
    // means the function is hidden from whoever loads the bundle. The next one is a C++ member
    // function and has to be asked for by its mangled name.
    EXPECT_EQ(dlsym(library, "CreatePluginInstance"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN10PluginRTAS17AttachHostProcessEP16ProcessInterface"), nullptr);
    dlclose(library);
}

TEST(OstrelHost, StateFilesRoundTrip)
{
    ostrel::test::TempDir dir("host");
    ASSERT_EQ(
        Host("state save " + ShellQuoted(dir.File("s.vstate")) + " --set Mode=c --set Stages=4").exitCode, 0);
    // Loads the state and saves it again in one run, so that the two files can be compared byte
    // for byte below. Anything that varies between runs, such as a time, would break that
    // equality.
    const HostRun load = Host("state load " + ShellQuoted(dir.File("s.vstate")) + " --save " +
                              ShellQuoted(dir.File("again.vstate")));
    ASSERT_EQ(load.exitCode, 0) << load.out;
    EXPECT_EQ(load.out, "Mode = c\nStages = 4\n");
    EXPECT_EQ(ReadWholeFile(dir.File("s.vstate")), ReadWholeFile(dir.File("again.vstate")));
    // A saved state as the start of another: the settings after it win.
    ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("t.vstate")) + " --state-in " +
                   ShellQuoted(dir.File("s.vstate")) + " --set Stages=2")
                  .exitCode,
              0);
    EXPECT_EQ(Host("state load " + ShellQuoted(dir.File("t.vstate"))).out, "Mode = c\nStages = 2\n");

    // Setting the bypass is allowed here and ends with 0, but it gets a remark, because the saved
    // file cannot bring it back.
    const HostRun bypassed =
        Host("state save " + ShellQuoted(dir.File("b.vstate")) + " --set 'Master Bypass=1'");
    EXPECT_EQ(bypassed.exitCode, 0) << bypassed.out;
    EXPECT_NE(bypassed.out.find("Master Bypass is the host's control; the state does not hold it"),
              std::string::npos)
        << bypassed.out;

    const std::string good = ReadWholeFile(dir.File("s.vstate"));
    // Three kinds of damage: a file whose last 20 bytes are gone, one cut off after its first 30,
    // and one of the right length with nothing of a state in it. The last shows that the length
    // alone does not make a file acceptable.
    const std::pair<const char*, std::string> damaged[] = {
        {"truncated.vstate", good.substr(0, good.size() - 20)},
        {"short.vstate", good.substr(0, 30)},
        {"foreign.vstate", std::string(good.size(), 'x')},
    };
    for (const auto& [name, bytes] : damaged) {
        // The stream is a temporary and is closed at the end of this statement, so the bytes are
        // on disk before the program below opens the file.
        std::ofstream(dir.File(name), std::ios::binary) << bytes;
        const HostRun run = Host("state load " + ShellQuoted(dir.File(name)));
        EXPECT_EQ(run.exitCode, 2) << name << "\n" << run.out;
    }
}

TEST(OstrelHost, AFailedStateWriteKeepsTheEarlierFile)
{
    ostrel::test::TempDir dir("host");
    const std::string path = dir.File("s.vstate");
    ASSERT_EQ(Host("state save " + ShellQuoted(path) + " --set Mode=b").exitCode, 0);
    const std::string before = ReadWholeFile(path);
    // The limit set below is 64 bytes. A state no larger than that would be written whole, and the
    // run would succeed instead of failing part-way.
    ASSERT_GT(before.size(), 64u);
    // Declared outside the braces so that the result outlives the limit, which ends with the inner
    // block before the checks are made.
    HostRun run;
    {
        FileSizeLimit limit(64); // the program inherits it: its write stops part-way
        ASSERT_TRUE(limit.Active());
        run = Host("state save " + ShellQuoted(path) + " --set Mode=c");
    }
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out, "ostrel-host: cannot write " + path + ": File too large; it was left as it was\n");
    // The replacement was cut off after at most 64 bytes, yet the file must still hold the whole
    // earlier state. Writing straight into the old file would have lost it.
    EXPECT_EQ(ReadWholeFile(path), before);
}

namespace {
// A small disk for one test: a tmpfs of the given size when this process may mount one (said by
// Kind()), else a limit on the size of files the programs it starts may write.
class SmallDisk {
public:
    // The folder must exist already, as a mount needs a place to go. A successful mount hides what
    // the folder held, so files meant for the small disk have to be made after this object.
    SmallDisk(const std::string& folder, std::size_t bytes) : mFolder(folder)
    {
        const std::string options = "size=" + std::to_string(bytes);
        // Mounting needs a privilege that a test run often lacks, so a failure here is no error
        // but selects the other way. The two differ: the tmpfs limits the sum of all files on it,
        // the file size limit each file by itself.
        mMounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (!mMounted) {
            mLimit = std::make_unique<FileSizeLimit>(bytes);
        }
    }
    ~SmallDisk()
    {
        // Just what was mounted here is unmounted. The object has to go before the TempDir that
        // holds the folder, which declaring it later ensures, since a mounted folder cannot be
        // removed.
        if (mMounted) {
            umount(mFolder.c_str());
        }
    }
    const char* Kind() const { return mMounted ? "a full tmpfs" : "a file size limit"; }
    bool Mounted() const { return mMounted; }
    // False when neither way took effect. Tests assert this first, because without any limit the
    // long render would simply succeed and the failure would be hard to explain.
    bool Ready() const { return mMounted || (mLimit && mLimit->Active()); }

private:
    std::string mFolder;
    bool mMounted = false;
    // Null while the tmpfs is in use. Otherwise it holds the limit for as long as this object
    // lives, which includes runs made to prepare files.
    std::unique_ptr<FileSizeLimit> mLimit;
};

} // namespace

TEST(OstrelHost, SpecialMissingAndHostileFilesAreRefusedWithWhatIsWrong)
{
    ostrel::test::TempDir dir("host");
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0); // no writer: opening it to read would block
    WriteWav(dir.File("in.wav"), 48000, 1, std::vector<float>(480, 0.25f));
    WriteWav(dir.File("slow.wav"), 4000, 1, std::vector<float>(480, 0.25f));
    {
        // A state's own beginning, then more than any state holds.
        ASSERT_EQ(Host("state save " + ShellQuoted(dir.File("big.vstate"))).exitCode, 0);
        // Opened for appending, so the valid start stays and 1 MiB follows it. The file can then
        // be refused for its size, and not because its beginning is foreign.
        std::ofstream(dir.File("big.vstate"), std::ios::binary | std::ios::app) << std::string(1u << 20, 'x');
    }
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    const std::string files = ShellQuoted(in) + " " + ShellQuoted(out);
    // The files that are not regular are tried at each place that reads one: the state to load,
    // --state-in, the render input and the side-chain. The rates lie on both sides of the accepted
    // 8000 to 768000 Hz, and one comes from a file's header while the others come from --rate.
    const struct {
        std::string arguments;
        std::string message;
    } bad[] = {
        {"state load " + ShellQuoted(dir.Path()), dir.Path() + " is not a regular file"},
        {"state load " + ShellQuoted(dir.File("fifo")), "fifo is not a regular file"},
        {"state load /dev/zero", "/dev/zero is not a regular file"},
        {"state load " + ShellQuoted(dir.File("big.vstate")), "big.vstate is too large"},
        {"render " + files + " --state-in " + ShellQuoted(dir.File("fifo")), "fifo is not a regular file"},
        {"render " + ShellQuoted(dir.File("fifo")) + " " + ShellQuoted(out), "fifo is not a regular file"},
        {"render /dev/zero " + ShellQuoted(out), "/dev/zero is not a regular file"},
        {"render " + ShellQuoted(dir.Path()) + " " + ShellQuoted(out), "is not a regular file"},
        {"render " + files + " --sidechain " + ShellQuoted(dir.File("fifo")), "fifo is not a regular file"},
        {"render " + ShellQuoted(dir.File("slow.wav")) + " " + ShellQuoted(out),
         "a sample rate of 4000 Hz is outside the 8000 to 768000"},
        {"render --test-signal " + ShellQuoted(out) + " --rate 2", "a sample rate of 2 Hz is outside"},
        {"render --test-signal " + ShellQuoted(out) + " --rate 800000",
         "a sample rate of 800000 Hz is outside"},
    };
    for (const auto& b : bad) {
        const HostRun run = Host(b.arguments);
        EXPECT_EQ(run.exitCode, 2) << b.arguments << "\n" << run.out;
        EXPECT_NE(run.out.find(b.message), std::string::npos) << b.arguments << "\n" << run.out;
        // No case may create the output, not even an empty one. All cases share this path, so a
        // file left by one would make the later ones fail as well.
        EXPECT_FALSE(std::ifstream(out).good()) << b.arguments;
    }
}

TEST(OstrelHost, OutputsThatAreNotFilesAreRefusedAndLinksAreFollowed)
{
    using namespace ostrel::test;
    TempDir dir("host");
    const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
    WriteWav(in, 48000, 1, std::vector<float>(480, 0.25f));
    for (Special kind : kAllSpecials) {
        // The path to use is the one returned, and an empty one means that the kind could not be
        // made. The test then stops rather than passing over that kind unseen.
        const std::string path = MakeSpecial(kind, dir.File(std::string("special ") + SpecialName(kind)));
        ASSERT_FALSE(path.empty()) << SpecialName(kind) << " cannot be made here";
        // Each special file is tried as the sound output, as the state written beside a good sound
        // output, and as the state of a plain save.
        for (const std::string& arguments :
             {"render " + ShellQuoted(in) + " " + ShellQuoted(path),
              "render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --state-out " + ShellQuoted(path),
              "state save " + ShellQuoted(path)}) {
            const HostRun run = Host(arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out;
            EXPECT_NE(run.out.find(path + " is " + SpecialName(kind) + ", not a file; nothing was written"),
                      std::string::npos)
                << arguments << "\n"
                << run.out;
            // The special file must still be what it was. Writing a new file and renaming it over
            // the path would replace it with a regular one.
            EXPECT_TRUE(IsSpecial(kind, path)) << arguments;
            // This matters most for the second command, where the sound output is a fine path and
            // the state's is not: both must be checked before either is written.
            EXPECT_FALSE(std::filesystem::exists(out)) << arguments;
        }
    }

    TempDir elsewhere("elsewhere");
    const std::string wavLink = dir.File("linked.wav"), stateLink = dir.File("linked.vstate");
    // The links point into another folder at names that do not exist yet. Following them therefore
    // means creating the target there, and not taking a link without a target for an error.
    ASSERT_EQ(symlink(elsewhere.File("real.wav").c_str(), wavLink.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.File("real.vstate").c_str(), stateLink.c_str()), 0);
    const HostRun render = Host("render " + ShellQuoted(in) + " " + ShellQuoted(wavLink) + " --state-out " +
                                ShellQuoted(stateLink) + " --set Mode=b");
    ASSERT_EQ(render.exitCode, 0) << render.out;
    // The link must remain a link. Renaming a finished file over it would leave a regular file
    // here and nothing in the other folder, which the two reads below would show.
    EXPECT_TRUE(std::filesystem::is_symlink(wavLink));
    EXPECT_TRUE(std::filesystem::is_symlink(stateLink));
    int channels = 0;
    EXPECT_EQ(ReadWav(elsewhere.File("real.wav"), &channels).size(), 480u);
    EXPECT_EQ(Host("state load " + ShellQuoted(elsewhere.File("real.vstate"))).out, "Mode = b\n");
}

// A render that fills the disk keeps an earlier output as it was and says so; where there was none, it
// says that nothing was written, and leaves nothing.
TEST(OstrelHost, ARenderOntoAFullDiskKeepsTheEarlierFile)
{
    ostrel::test::TempDir dir("host");
    WriteWav(dir.File("short.wav"), 48000, 2, std::vector<float>(2 * 1000, 0.25f));
    WriteWav(dir.File("long.wav"), 48000, 2, Noise(2 * 48000));
    for (const bool earlier : {true, false}) {
        const std::string disk = dir.File(earlier ? "disk" : "empty disk");
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        const std::string out = disk + "/out.wav";
        // The short render is 2000 samples of 4 bytes, about 8 KB with its header, and the long
        // one 96000 samples or 384000 bytes against the 65536 allowed. Declared inside the loop,
        // the disk is released before the next round makes its own.
        SmallDisk small(disk, 64 * 1024); // the earlier file fits, the new one does not
        ASSERT_TRUE(small.Ready());
        std::string before;
        if (earlier) {
            ASSERT_EQ(Host("render " + ShellQuoted(dir.File("short.wav")) + " " + ShellQuoted(out)).exitCode,
                      0);
            before = ReadWholeFile(out);
            // More than 8000 bytes means that all 2000 samples are there along with a header, so
            // the file kept below is a complete render and not a stump.
            EXPECT_GT(before.size(), 8000u);
        }
        const HostRun full = Host("render " + ShellQuoted(dir.File("long.wav")) + " " + ShellQuoted(out));
        // A full disk gives 1, as the failed state write does: the request was sound, but carrying
        // it out failed.
        EXPECT_EQ(full.exitCode, 1) << small.Kind() << "\n" << full.out;
        // The disk is named because it is full, and only then.
        const std::string reason = small.Mounted() ? "No space left on device" : "File too large";
        const std::string outcome = earlier ? "it was left as it was" : "nothing was written";
        EXPECT_EQ(full.out,
                  "ostrel-host: could not write all of " + out + ": " + reason + "; " + outcome + "\n")
            << small.Kind();
        std::vector<std::string> files;
        // The folder has to be listed while the small disk is still in place, since unmounting a
        // tmpfs takes its files with it.
        for (const auto& entry : std::filesystem::directory_iterator(disk)) {
            files.push_back(entry.path().filename());
        }
        EXPECT_EQ(files, earlier ? std::vector<std::string>{"out.wav"} : std::vector<std::string>{})
            << small.Kind() << ": no temporary file is left behind";
        if (earlier) {
            EXPECT_EQ(ReadWholeFile(out), before) << small.Kind();
        }
    }
}

TEST(OstrelHost, MemoryStaysFlatWhateverTheFileLength)
{
    ostrel::test::TempDir dir("host");
    // One second of stereo at 48000 Hz, repeated sixty times below. Both files then hold the same
    // kind of sound, and length is the one thing that differs between the runs.
    const std::vector<float> second = Noise(2 * 48000);
    std::vector<float> longer;
    for (int s = 0; s < 60; ++s) {
        longer.insert(longer.end(), second.begin(), second.end());
    }
    WriteWav(dir.File("short.wav"), 48000, 2, second);
    WriteWav(dir.File("long.wav"), 48000, 2, longer); // 23 MB
    // The arguments are given here as separate words, so the paths go in without ShellQuoted;
    // quotes would become part of the names.
    const long shortPeak = ostrel::test::PeakResidentKiB(
        OSTREL_TEST_BUNDLE, {"render", dir.File("short.wav"), dir.File("a.wav")});
    const long longPeak = ostrel::test::PeakResidentKiB(OSTREL_TEST_BUNDLE,
                                                        {"render", dir.File("long.wav"), dir.File("b.wav")});
    // A peak of zero or less would mean that nothing was measured, and the difference below could
    // then pass without saying anything about memory.
    ASSERT_GT(shortPeak, 0);
    ASSERT_GT(longPeak, 0);
    // Holding the input alone would take 23 MB more.
    EXPECT_LT(longPeak - shortPeak, 4 * 1024) << shortPeak << " KiB for 1 s, " << longPeak << " KiB for 60 s";
}
