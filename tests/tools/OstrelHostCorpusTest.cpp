// The corpus of files that the audio writers themselves wrote (tests/tools/corpus, remade by its
// make-corpus.sh): each renders, bypassed, exactly as its reference decoder reads it, with the
// warnings its manifest row names and no other. One entry per row of the manifest.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/PrintableText.h"
#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/tools/DecodedByMpg123.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::TempDir;

const std::string kCorpus = std::string(OSTREL_SOURCE_DIR) + "/tests/tools/corpus/";

// A row of the manifest: the file, who wrote it and how, the reference decoder ("libsndfile" or
// "mpg123", the gapless MPEG decoder up to a change of format), and what it reads: the row's file, or
// another one named after it that holds the samples the row's file should render, and for libsndfile
// the count of its first frames where the row's file holds no more; then the warnings expected, after
// "ostrel-host: warning: ", joined by " | " ("-" for none).
struct CorpusRow {
    std::string file, writer, version, command, reference, warnings;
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

// The rows, in the manifest's order; a line that is not six fields becomes a row whose file names it,
// which then fails as a file not found.
std::vector<CorpusRow> ReadManifest()
{
    std::vector<CorpusRow> rows;
    std::ifstream manifest(kCorpus + "manifest.tsv");
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = Split(line, "\t");
        rows.push_back(f.size() == 6 ? CorpusRow{f[0], f[1], f[2], f[3], f[4], f[5]}
                                     : CorpusRow{"malformed manifest line: " + line, "", "", "", "", ""});
    }
    return rows;
}

using ostrel::test::DecodedAudio;

// Up to maxFrames frames (all where negative) that libsndfile reads from the file, to where reading
// stops; no channels where it does not open it.
DecodedAudio ReadByLibsndfile(const std::string& path, sf_count_t maxFrames = -1)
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
    for (sf_count_t read = 0, n; maxFrames < 0 || read < maxFrames; read += n) {
        const sf_count_t wanted = maxFrames < 0 ? 1024 : std::min<sf_count_t>(1024, maxFrames - read);
        if ((n = sf_readf_float(file, block.data(), wanted)) <= 0) {
            break;
        }
        audio.samples.insert(audio.samples.end(), block.begin(), block.begin() + n * info.channels);
    }
    sf_close(file);
    return audio;
}

// What the row's reference decoder reads.
DecodedAudio Reference(const CorpusRow& row)
{
    const std::vector<std::string> words = Split(row.reference, " ");
    const std::string file = kCorpus + (words.size() > 1 ? words[1] : row.file);
    if (words[0] == "mpg123") {
        return ostrel::test::ReadByMpg123(file);
    }
    return ReadByLibsndfile(file, words.size() > 2 ? std::stoll(words[2]) : -1);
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
    const DecodedAudio expected = Reference(row);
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

// The manifest names every file of the corpus, each once, and only files that are there: a file
// without its row would never be rendered.
TEST(OstrelHostCorpusManifest, NamesEveryFileOnce)
{
    const std::vector<CorpusRow> rows = ReadManifest();
    ASSERT_FALSE(rows.empty()) << "no rows in " << kCorpus << "manifest.tsv";
    std::multiset<std::string> named;
    for (const CorpusRow& row : rows) {
        named.insert(row.file);
    }
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
        const std::string name = entry.path().filename().string();
        if (name != "manifest.tsv" && name != "make-corpus.sh") {
            present.insert(name);
        }
    }
    EXPECT_EQ(named, std::multiset<std::string>(present.begin(), present.end()));
}

} // namespace
