// The corpus of files that the audio writers themselves wrote (tests/tools/corpus, remade by its
// make-corpus.sh): each renders, bypassed, exactly what its reference reads, with the warnings its
// manifest row names and no other. One entry per row of the manifest.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrintableText.h"
#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/tools/DecodedByMpg123.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::DecodedAudio;
using ostrel::test::TempDir;

const std::string kCorpus = std::string(OSTREL_SOURCE_DIR) + "/tests/tools/corpus/";

// A row of the manifest: the file, who wrote it and how, its reference (what it must render), why that
// reference is not the reference decoder's plain reading of the row's own file ("-" where it is), and
// the warnings expected, after "ostrel-host: warning: ", joined by " | " ("-" for none).
//
// A reference is "DECODER [FILE] [OPERATION...]": what the decoder, "libsndfile" or "mpg123" (the
// gapless MPEG decoder, which reads on past a change of format and past an Info frame's count, into
// whatever stream follows), reads of FILE (the row's own file where none is named), with each operation
// applied in turn:
//   first=N     only the first N frames;
//   silence=F+N the N frames from frame F on made silence (a damaged frame in the undamaged file's
//               reading);
//   insert=F+N  N frames of silence inserted before frame F (a frame the decoder skipped, in its reading
//               of the damaged file).
struct CorpusRow {
    std::string file, writer, version, command, reference, whyNotPlain, warnings;
};

// A row is named by its file in gtest's messages.
void PrintTo(const CorpusRow& row, std::ostream* out)
{
    *out << row.file;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size()) {
        fields.push_back(text.substr(start, at - start));
    }
    fields.push_back(text.substr(start));
    return fields;
}

// What stands before a file's name where a second row names it.
const std::string kNamedAgain = "named again: ";

// The rows, in the manifest's order; a line that is not seven fields, or a second row of a file, becomes
// a row whose file names it (the second after kNamedAgain), which then fails as a file not found.
std::vector<CorpusRow> ReadManifest()
{
    std::vector<CorpusRow> rows;
    std::set<std::string> files;
    std::ifstream manifest(kCorpus + "manifest.tsv");
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = Split(line, "\t");
        rows.push_back(f.size() == 7 ? CorpusRow{f[0], f[1], f[2], f[3], f[4], f[5], f[6]}
                                     : CorpusRow{"malformed manifest line: " + line, "", "", "", "", "", ""});
        if (!files.insert(rows.back().file).second) {
            rows.back().file = kNamedAgain + rows.back().file;
        }
    }
    return rows;
}

// Every frame that libsndfile reads from the file, to where reading stops; no channels where it does not
// open it.
DecodedAudio ReadByLibsndfile(const std::string& path)
{
    DecodedAudio audio;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return audio;
    }
    audio.channels = info.channels;
    audio.rate = info.samplerate;
    std::vector<float> block(std::size_t(1024 * info.channels));
    for (sf_count_t n; (n = sf_readf_float(file, block.data(), 1024)) > 0;) {
        audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + n * info.channels);
    }
    sf_close(file);
    return audio;
}

// A reading and what was wrong in getting it ("" where nothing was).
struct Reading {
    DecodedAudio audio;
    std::string error;
};

// An operation of a reference on the reading's frames F and N (0 where the operation takes one number);
// the error says what of the reading it cannot apply to, the reading then left as it was.
using Operation = std::string (*)(DecodedAudio& audio, std::size_t f, std::size_t n);

std::size_t Frames(const DecodedAudio& audio)
{
    return audio.channels > 0 ? audio.samples.size() / std::size_t(audio.channels) : 0;
}

std::string KeepFirst(DecodedAudio& audio, std::size_t n, std::size_t)
{
    if (n > Frames(audio)) {
        return "it holds " + std::to_string(Frames(audio)) + " frames, not " + std::to_string(n);
    }
    audio.samples.resize(n * std::size_t(audio.channels));
    return "";
}

std::string MakeSilence(DecodedAudio& audio, std::size_t f, std::size_t n)
{
    if (n == 0 || f + n > Frames(audio)) {
        return "it holds " + std::to_string(Frames(audio)) + " frames, not frames " + std::to_string(f) +
               " to " + std::to_string(f + n) + " (less one)";
    }
    const auto from = audio.samples.begin() + std::ptrdiff_t(f * std::size_t(audio.channels));
    std::fill(from, from + std::ptrdiff_t(n * std::size_t(audio.channels)), 0.0f);
    return "";
}

std::string InsertSilence(DecodedAudio& audio, std::size_t f, std::size_t n)
{
    if (n == 0 || f > Frames(audio)) {
        return "it holds " + std::to_string(Frames(audio)) + " frames, none before frame " +
               std::to_string(f);
    }
    audio.samples.insert(audio.samples.begin() + std::ptrdiff_t(f * std::size_t(audio.channels)),
                         n * std::size_t(audio.channels), 0.0f);
    return "";
}

// The operations a reference may name, each with the numbers it takes ("N" or "F+N").
struct OperationRow {
    std::string_view name;
    bool takesTwo;
    Operation apply;
};
constexpr OperationRow kOperations[] = {
    {"first", false, KeepFirst},
    {"silence", true, MakeSilence},
    {"insert", true, InsertSilence},
};

// A whole number of decimal digits alone, as std::from_chars reads it in any locale.
bool ParseCount(std::string_view text, std::size_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Applies the operation the word names ("first=N", "silence=F+N", ...) to the reading; the error names the
// word where it is no operation or the reading has no frames it names, the reading then left as it was.
std::string ApplyOperation(const std::string& word, DecodedAudio& audio)
{
    const std::size_t equals = word.find('=');
    const std::string_view name = std::string_view(word).substr(0, equals);
    const auto row = std::find_if(std::begin(kOperations), std::end(kOperations),
                                  [&](const OperationRow& r) { return r.name == name; });
    if (equals == std::string::npos || row == std::end(kOperations)) {
        return "\"" + word + "\" is no operation of a reference";
    }
    const std::string_view numbers = std::string_view(word).substr(equals + 1);
    const std::size_t plus = row->takesTwo ? numbers.find('+') : std::string_view::npos;
    std::size_t f = 0, n = 0;
    const bool parsed = row->takesTwo
                            ? plus != std::string_view::npos && ParseCount(numbers.substr(0, plus), f) &&
                                  ParseCount(numbers.substr(plus + 1), n)
                            : ParseCount(numbers, f);
    if (!parsed) {
        return "\"" + word + "\" does not give " + (row->takesTwo ? "F+N" : "N") + " in whole numbers";
    }
    const std::string error = row->apply(audio, f, n);
    return error.empty() ? "" : "\"" + word + "\" does not apply: " + error;
}

// What the decoder named reads of the file; an error where it is no decoder the corpus knows.
Reading Decode(const std::string& decoder, const std::string& file)
{
    if (decoder == "mpg123") {
        return {ostrel::test::ReadByMpg123(kCorpus + file), ""};
    }
    if (decoder == "libsndfile") {
        return {ReadByLibsndfile(kCorpus + file), ""};
    }
    return {{}, "\"" + decoder + "\" is no reference decoder (libsndfile or mpg123)"};
}

// The reading that a reference gives of the row's own file (see CorpusRow); the error says what in the
// reference is wrong, or which operation does not apply to the reading.
Reading ReadReference(const CorpusRow& row)
{
    const std::vector<std::string> words = Split(row.reference, " ");
    const bool namesFile = words.size() > 1 && words[1].find('=') == std::string::npos;
    Reading reading = Decode(words[0], namesFile ? words[1] : row.file);
    for (std::size_t i = namesFile ? 2 : 1; i < words.size() && reading.error.empty(); ++i) {
        if (reading.audio.channels == 0) {
            reading.error =
                "the reference decoder does not read the file, so \"" + words[i] + "\" does not apply";
        } else {
            reading.error = ApplyOperation(words[i], reading.audio);
        }
    }
    return reading;
}

// The decoder's own reading of the row's own file, with no operation.
Reading ReadPlainly(const CorpusRow& row)
{
    return Decode(Split(row.reference, " ")[0], row.file);
}

// The standard error the row expects of a render of the input named so.
std::string ExpectedErrors(const CorpusRow& row, const std::string& input)
{
    if (row.warnings == "-") {
        return "";
    }
    std::string errors;
    for (std::string warning : Split(row.warnings, " | ")) {
        for (std::size_t at; (at = warning.find("{in}")) != std::string::npos;) {
            warning.replace(at, 4, PrintableText(input));
        }
        errors += "ostrel-host: warning: " + warning + "\n";
    }
    return errors;
}

// The first interleaved sample at which the two differ, as text; "" where they are the same.
std::string FirstDifference(const std::vector<float>& got, const std::vector<float>& expected)
{
    const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
    if (g == got.end() && e == expected.end()) {
        return "";
    }
    std::ostringstream text;
    text << std::setprecision(9) << "rendered " << got.size() << " samples, the reference " << expected.size()
         << "; the first to differ is sample " << (g - got.begin());
    if (g != got.end() && e != expected.end()) {
        text << " (" << *g << " where the reference has " << *e << ")";
    }
    return text.str();
}

class OstrelHostCorpus : public ::testing::TestWithParam<CorpusRow> {};

TEST_P(OstrelHostCorpus, RendersWhatItsReferenceDecoderReads)
{
    const CorpusRow& row = GetParam();
    SCOPED_TRACE(row.file + ", written by " + row.version + ": " + row.command);
    const std::string in = kCorpus + row.file;
    ASSERT_TRUE(std::filesystem::is_regular_file(in)) << in;
    const Reading reference = ReadReference(row);
    ASSERT_EQ(reference.error, "") << "in the reference " << row.reference;
    const DecodedAudio& expected = reference.audio;
    ASSERT_GT(expected.channels, 0) << "the reference decoder (" << row.reference << ") does not read it";

    TempDir dir("corpus");
    const std::string out = dir.File("out.wav"), errors = dir.File("errors.txt");
    const pid_t pid = ostrel::test::SpawnHost(OSTREL_TEST_BUNDLE, {"render", in, out, "--bypass"}, errors);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::string said = ostrel::test::ReadWholeFile(errors);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said, ExpectedErrors(row, in));

    const DecodedAudio rendered = ReadByLibsndfile(out);
    EXPECT_EQ(rendered.channels, expected.channels);
    EXPECT_EQ(rendered.rate, expected.rate);
    EXPECT_EQ(FirstDifference(rendered.samples, expected.samples), "");
}

// gtest's names take letters, digits and underscores alone.
std::string RowName(const ::testing::TestParamInfo<CorpusRow>& info)
{
    std::string name = info.param.file;
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, OstrelHostCorpus, ::testing::ValuesIn(ReadManifest()), RowName);

// Each operation a reference names, on a reading of 2 channels and 4 frames: what it leaves, or that it
// does not apply (an error, the reading left as it was).
TEST(OstrelHostCorpusManifest, AppliesEachOperationOfAReference)
{
    using Samples = std::vector<float>;
    const Samples four = {1, -1, 2, -2, 3, -3, 4, -4};
    const struct {
        std::string word;
        std::optional<Samples> left; // none where the operation does not apply
    } cases[] = {
        {"first=3", Samples{1, -1, 2, -2, 3, -3}},
        {"first=4", four},
        {"first=0", std::vector<float>{}},
        {"first=5", std::nullopt},
        {"silence=1+2", Samples{1, -1, 0, 0, 0, 0, 4, -4}},
        {"silence=3+1", Samples{1, -1, 2, -2, 3, -3, 0, 0}},
        {"silence=3+2", std::nullopt},
        {"silence=1+0", std::nullopt},
        {"insert=1+2", Samples{1, -1, 0, 0, 0, 0, 2, -2, 3, -3, 4, -4}},
        {"insert=0+1", Samples{0, 0, 1, -1, 2, -2, 3, -3, 4, -4}},
        {"insert=4+1", Samples{1, -1, 2, -2, 3, -3, 4, -4, 0, 0}},
        {"insert=5+1", std::nullopt},
        {"insert=2", std::nullopt},
        {"silence=1+-1", std::nullopt},
        {"first=2x", std::nullopt},
        {"last=2", std::nullopt},
        {"first", std::nullopt},
    };
    for (const auto& c : cases) {
        DecodedAudio audio{four, 2, 8000};
        const std::string error = ApplyOperation(c.word, audio);
        EXPECT_EQ(error.empty(), c.left.has_value()) << c.word << ": " << error;
        EXPECT_EQ(audio.samples, c.left.value_or(four)) << c.word;
    }
}

// The decoder's reading that a reference names, with its operations in turn; a reference that names no
// decoder the corpus knows, or an operation that does not apply, is an error that names it.
TEST(OstrelHostCorpusManifest, ReadsWhatAReferenceNames)
{
    const DecodedAudio whole = ReadByLibsndfile(kCorpus + "flac.flac");
    ASSERT_EQ(whole.channels, 1);
    ASSERT_EQ(whole.samples.size(), 2000u);
    const auto row = [](const std::string& file, const std::string& reference) {
        return CorpusRow{file, "", "", "", reference, "-", "-"};
    };
    const Reading plain = ReadReference(row("flac.flac", "libsndfile"));
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.audio.samples, whole.samples);

    const Reading cut = ReadReference(row("cut-flac.flac", "libsndfile flac.flac first=700 insert=100+3"));
    EXPECT_EQ(cut.error, "");
    std::vector<float> expected(whole.samples.begin(), whole.samples.begin() + 700);
    expected.insert(expected.begin() + 100, 3, 0.0f);
    EXPECT_EQ(cut.audio.samples, expected);

    // Operations apply in the order given: the insert's frames are silenced, not the file's own.
    const Reading inOrder = ReadReference(row("flac.flac", "libsndfile insert=10+5 silence=10+5 first=15"));
    EXPECT_EQ(inOrder.error, "");
    expected.assign(whole.samples.begin(), whole.samples.begin() + 10);
    expected.resize(15, 0.0f);
    EXPECT_EQ(inOrder.audio.samples, expected);

    EXPECT_NE(ReadReference(row("flac.flac", "flac")).error.find("\"flac\" is no reference decoder"),
              std::string::npos);
    EXPECT_NE(ReadReference(row("flac.flac", "libsndfile first=2001")).error.find("\"first=2001\""),
              std::string::npos);
    EXPECT_NE(ReadReference(row("flac.flac", "mpg123 first=1")).error.find("does not read the file"),
              std::string::npos);
}

// Whether two readings are the same audio: channels, rate and every sample.
bool SameAudio(const DecodedAudio& a, const DecodedAudio& b)
{
    return a.channels == b.channels && a.rate == b.rate && a.samples == b.samples;
}

// A row says why what it must render is not its reference decoder's plain reading of its own file
// exactly where it is not: a departure without a reason would pass unexplained, and a reason where there
// is none would hide the next one.
TEST(OstrelHostCorpusManifest, SaysWhyExactlyWhereTheReferenceIsNotThePlainReading)
{
    for (const CorpusRow& row : ReadManifest()) {
        const Reading reference = ReadReference(row), plain = ReadPlainly(row);
        const bool isPlain = reference.error.empty() && plain.error.empty() && reference.audio.channels > 0 &&
                             SameAudio(reference.audio, plain.audio);
        if (isPlain && row.whyNotPlain != "-") {
            ADD_FAILURE() << row.file << ": its reference (" << row.reference
                          << ") is the decoder's plain reading of it, yet the row says why not: "
                          << row.whyNotPlain;
        } else if (!isPlain && row.whyNotPlain == "-") {
            ADD_FAILURE() << row.file << ": its reference (" << row.reference
                          << ") is not the decoder's plain reading of it, and the row does not say why";
        }
    }
}

// The manifest names every file of the corpus, each once, and only files that are there: a file
// without its row would never be rendered. A failure names each file amiss.
TEST(OstrelHostCorpusManifest, NamesEveryFileOnce)
{
    const std::vector<CorpusRow> rows = ReadManifest();
    ASSERT_FALSE(rows.empty()) << "no rows in " << kCorpus << "manifest.tsv";
    std::set<std::string> named;
    for (const CorpusRow& row : rows) {
        if (row.file.starts_with(kNamedAgain)) {
            ADD_FAILURE() << "the manifest names " << row.file.substr(kNamedAgain.size()) << " twice";
        } else {
            named.insert(row.file);
        }
    }
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        if (name != "manifest.tsv" && name != "make-corpus.sh") {
            present.insert(name);
            EXPECT_TRUE(named.count(name)) << "the manifest has no row for " << name;
        }
    }
    for (const std::string& name : named) {
        EXPECT_TRUE(present.count(name)) << "the manifest names " << name << ", which is not in " << kCorpus;
    }
}

} // namespace
