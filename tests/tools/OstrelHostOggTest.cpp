// What ostrel-host renders of damaged Ogg Vorbis and Opus files, which libsndfile reads on past a lost
// page without a gap: the frames after it at their own time, after silence of those lost, and each
// damaged place named, never "cut short"; bytes after the last page that are no audio named.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "tests/tools/HostRun.h"
#include "tests/tools/MpegTagBytes.h"
#include "tests/tools/OggStreams.h"

namespace {

using ostrel::test::HostRun;
using ostrel::test::OggPageAt;
using ostrel::test::OggPagesOf;
using ostrel::test::ReadByLibsndfile;
using ostrel::test::RunTestHost;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;
using ostrel::test::WarningLines;

constexpr int kRate = 48000;
constexpr int kChannels = 2;

std::string WrittenOgg(const TempDir& dir, int coding, int rate = kRate)
{
    return ostrel::test::WrittenOgg(dir.File("written.ogg"), coding, rate);
}

// Seconds with three decimals, as a warning gives them.
std::string Seconds(std::size_t frame, int rate)
{
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, double(frame) / rate, std::chars_format::fixed, 3);
    return std::string(text, end.ptr);
}

// The first frame at which two readings differ; the shorter's length where one begins the other.
std::size_t FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto [left, right] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return std::size_t(left - a.begin()) / kChannels;
}

// A damaged copy of a stream written by libsndfile, and how its loss shows against libsndfile's
// readings of it and of the undamaged file, the oracles: where a page is lost in the middle, libsndfile's
// reading of the damaged file leaves frames out from where it first differs; where the first page of
// audio is lost, it lacks the first frames; where the last page is, the last.
enum class Loss { kMiddle, kFirst, kLast, kBeforeLast };

struct OggDamageRow {
    const char* name = "";
    int coding = SF_FORMAT_VORBIS;
    std::vector<std::pair<int, int>> changed = {}; // (page, byte of it) inverted
    Loss loss = Loss::kMiddle;
    int rate = kRate; // which an Opus stream of 8 kHz is decoded at, its granule positions at 48 kHz
};

void PrintTo(const OggDamageRow& row, std::ostream* out)
{
    *out << row.name;
}

const OggDamageRow kOggDamageRows[] = {
    {"vorbis_page_data", SF_FORMAT_VORBIS, {{5, 300}}},
    {"vorbis_page_sync", SF_FORMAT_VORBIS, {{5, 0}}},
    {"vorbis_page_granule_position", SF_FORMAT_VORBIS, {{7, 9}}},
    {"vorbis_two_pages_in_a_row", SF_FORMAT_VORBIS, {{5, 300}, {6, 300}}},
    {"vorbis_the_first_page_of_audio", SF_FORMAT_VORBIS, {{2, 300}}, Loss::kFirst},
    {"vorbis_the_last_page", SF_FORMAT_VORBIS, {{-1, 100}}, Loss::kLast},
    {"vorbis_the_last_page_sync", SF_FORMAT_VORBIS, {{-1, 0}}, Loss::kLast},
    {"vorbis_the_page_before_the_last", SF_FORMAT_VORBIS, {{-2, 100}}, Loss::kBeforeLast},
    {"opus_page_data", SF_FORMAT_OPUS, {{4, 300}}},
    {"opus_page_sync", SF_FORMAT_OPUS, {{4, 1}}},
    {"opus_the_last_page", SF_FORMAT_OPUS, {{-1, 100}}, Loss::kLast},
    {"opus_the_last_page_sync", SF_FORMAT_OPUS, {{-1, 2}}, Loss::kLast},
    {"opus_at_8_khz_page_data", SF_FORMAT_OPUS, {{3, 100}}, Loss::kMiddle, 8000},
};

class DamagedOgg : public ::testing::TestWithParam<OggDamageRow> {};

// The rendered file is libsndfile's reading of the damaged one with the frames lost put back as silence
// where it first departs from its reading of the undamaged one, which keeps every frame after them at
// its own time and the file at its length; where the last page follows the damage, whose time libsndfile
// cannot know, the frames lost are left out. One warning names the place: the damaged page's first
// byte, the time and the frames.
TEST_P(DamagedOgg, KeepsTheFramesAfterALostPageAtTheirTime)
{
    const OggDamageRow& row = GetParam();
    TempDir dir("damagedogg");
    const std::string whole = WrittenOgg(dir, row.coding, row.rate);
    ASSERT_FALSE(whole.empty()) << sf_strerror(nullptr);
    const std::vector<OggPageAt> pages = OggPagesOf(whole);
    ASSERT_GT(pages.size(), 5u);
    ASSERT_EQ(pages.back().at + pages.back().bytes, whole.size());
    std::string damaged = whole;
    std::optional<std::size_t> firstDamaged;
    for (const auto& [page, byte] : row.changed) {
        const OggPageAt& at = pages[std::size_t(page >= 0 ? page : int(pages.size()) + page)];
        damaged[at.at + std::size_t(byte)] ^= 0x55;
        firstDamaged = std::min(firstDamaged.value_or(at.at), at.at);
    }
    const std::string wholePath = dir.File("whole.ogg"), in = dir.File(std::string(row.name) + ".ogg");
    std::ofstream(wholePath, std::ios::binary) << whole;
    std::ofstream(in, std::ios::binary) << damaged;
    const std::optional<std::vector<float>> all = ReadByLibsndfile(wholePath), read = ReadByLibsndfile(in);
    ASSERT_TRUE(all && read);
    ASSERT_LT(read->size(), all->size());
    const std::size_t lost = (all->size() - read->size()) / kChannels;
    // Where the loss starts in libsndfile's reading of the damaged file, and what renders.
    std::size_t from = 0;
    std::vector<float> expected = *read;
    const std::vector<float> silence(lost * kChannels, 0.0f);
    switch (row.loss) {
    case Loss::kMiddle:
        from = FirstDifference(*all, *read);
        expected.insert(expected.begin() + std::ptrdiff_t(from * kChannels), silence.begin(), silence.end());
        break;
    case Loss::kFirst:
        ASSERT_TRUE(std::equal(read->begin(), read->end(), all->end() - std::ptrdiff_t(read->size())));
        expected.insert(expected.begin(), silence.begin(), silence.end());
        break;
    case Loss::kLast:
        ASSERT_TRUE(std::equal(read->begin(), read->end(), all->begin()));
        from = read->size() / kChannels;
        expected.insert(expected.end(), silence.begin(), silence.end());
        break;
    case Loss::kBeforeLast:
        from = FirstDifference(*all, *read);
        break;
    }
    const std::string out = dir.File("out.wav");
    const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(WarningLines(run.out),
              std::vector<std::string>{"ostrel-host: warning: " + in + " is damaged at byte " +
                                       std::to_string(*firstDamaged) + ": the " + std::to_string(lost) +
                                       " frames from " + Seconds(from, row.rate) + " s on were " +
                                       (row.loss == Loss::kBeforeLast ? "left out" : "rendered as silence")});
    int channels = 0;
    EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected);
    EXPECT_EQ(expected.size(), row.loss == Loss::kBeforeLast ? read->size() : all->size());
}

INSTANTIATE_TEST_SUITE_P(OstrelHostOgg, DamagedOgg, ::testing::ValuesIn(kOggDamageRows),
                         [](const ::testing::TestParamInfo<OggDamageRow>& info) {
                             return std::string(info.param.name);
                         });

// Two pages lost apart are two places, each kept as silence at its own time: libsndfile's reading of the
// file damaged at both, with the frames it lost at the second put back where it first departs from its
// reading of the file damaged at the first alone, and those lost at the first where that departs from
// its reading of the whole file (at the start, where the first page of audio is lost). The frames lost
// at the first move the second place on in time.
TEST(OstrelHostOgg, TwoLostPagesAreEachKeptAtTheirTime)
{
    TempDir dir("twoholes");
    const std::string whole = WrittenOgg(dir, SF_FORMAT_VORBIS);
    ASSERT_FALSE(whole.empty()) << sf_strerror(nullptr);
    const std::vector<OggPageAt> pages = OggPagesOf(whole);
    ASSERT_GT(pages.size(), 10u);
    ASSERT_GT(pages[9].bytes, 300u);
    const std::string wholePath = dir.File("whole.ogg");
    std::ofstream(wholePath, std::ios::binary) << whole;
    const std::optional<std::vector<float>> all = ReadByLibsndfile(wholePath);
    ASSERT_TRUE(all);
    const struct {
        std::size_t page; // damaged first, the second being page 9
        bool atStart;     // the first page of audio
    } cases[] = {{5, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("the first lost page " + std::to_string(c.page));
        std::string first = whole;
        first[pages[c.page].at + 300] ^= 0x55;
        std::string both = first;
        both[pages[9].at + 300] ^= 0x55;
        const std::string firstPath = dir.File("first.ogg"), in = dir.File("both.ogg"),
                          out = dir.File("out.wav");
        std::ofstream(firstPath, std::ios::binary | std::ios::trunc) << first;
        std::ofstream(in, std::ios::binary | std::ios::trunc) << both;
        const std::optional<std::vector<float>> firstRead = ReadByLibsndfile(firstPath),
                                                read = ReadByLibsndfile(in);
        ASSERT_TRUE(firstRead && read);
        ASSERT_LT(read->size(), firstRead->size());
        ASSERT_LT(firstRead->size(), all->size());
        const std::size_t lostFirst = (all->size() - firstRead->size()) / kChannels,
                          lostSecond = (firstRead->size() - read->size()) / kChannels;
        const std::size_t fromFirst = c.atStart ? 0 : FirstDifference(*all, *firstRead),
                          fromSecond = FirstDifference(*firstRead, *read);
        std::vector<float> expected = *read;
        expected.insert(expected.begin() + std::ptrdiff_t(fromSecond * kChannels), lostSecond * kChannels,
                        0.0f);
        expected.insert(expected.begin() + std::ptrdiff_t(fromFirst * kChannels), lostFirst * kChannels,
                        0.0f);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto place = [&in](std::size_t byte, std::size_t frames, std::size_t from) {
            return "ostrel-host: warning: " + in + " is damaged at byte " + std::to_string(byte) + ": the " +
                   std::to_string(frames) + " frames from " + Seconds(from, kRate) +
                   " s on were rendered as silence";
        };
        EXPECT_EQ(WarningLines(run.out),
                  (std::vector<std::string>{place(pages[c.page].at, lostFirst, fromFirst),
                                            place(pages[9].at, lostSecond, fromSecond + lostFirst)}));
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected);
        EXPECT_EQ(expected.size(), all->size());
    }
}

// A Vorbis stream whose one page of audio, its last, has a damaged capture pattern: libsndfile finds no
// audio in it, and the host finds the page by its serial and page numbers, so the stream keeps its
// length, all of it silence, named as damage. (libsndfile refuses such an Opus stream.)
TEST(OstrelHostOgg, AStreamsOnlyPageOfAudioDamagedIsSilenceOfItsLength)
{
    TempDir dir("oggonepage");
    const std::string whole =
        ostrel::test::WrittenOgg(dir.File("written.ogg"), SF_FORMAT_VORBIS, kRate, 2000);
    ASSERT_FALSE(whole.empty()) << sf_strerror(nullptr);
    const std::vector<OggPageAt> pages = OggPagesOf(whole);
    ASSERT_EQ(pages.size(), 3u); // the headers' two pages, and one of audio
    const std::string wholePath = dir.File("whole.ogg"), in = dir.File("damaged.ogg");
    std::ofstream(wholePath, std::ios::binary) << whole;
    std::string damaged = whole;
    damaged[pages[2].at + 1] ^= 0x55;
    std::ofstream(in, std::ios::binary) << damaged;
    const std::optional<std::vector<float>> all = ReadByLibsndfile(wholePath);
    ASSERT_TRUE(all && !all->empty());
    const std::string out = dir.File("out.wav");
    const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(WarningLines(run.out),
              std::vector<std::string>{"ostrel-host: warning: " + in + " is damaged at byte " +
                                       std::to_string(pages[2].at) + ": the " +
                                       std::to_string(all->size() / kChannels) +
                                       " frames from 0.000 s on were rendered as silence"});
    int channels = 0;
    EXPECT_EQ(ostrel::test::ReadWav(out, &channels), std::vector<float>(all->size(), 0.0f));
}

// The bytes with the one at at inverted in part.
std::string WithByteChanged(std::string bytes, std::size_t at)
{
    bytes[at] ^= 0x55;
    return bytes;
}

// An undamaged file renders libsndfile's reading, with no word; so does one cut short, which loses the
// page it is cut in and what follows (libsndfile's length ends before them). Bytes after the last page
// are named, unless they are tags.
TEST(OstrelHostOgg, WholeAndCutFilesAndBytesAfterTheLastPage)
{
    TempDir dir("oggends");
    for (const int coding : {SF_FORMAT_VORBIS, SF_FORMAT_OPUS}) {
        const std::string whole = WrittenOgg(dir, coding);
        ASSERT_FALSE(whole.empty()) << sf_strerror(nullptr);
        const std::vector<OggPageAt> pages = OggPagesOf(whole);
        ASSERT_GT(pages.size(), 6u);
        const std::string notAudio = " were not read as audio, as no page of the stream follows";
        const struct {
            std::string name, file, warning;
        } cases[] = {
            {"whole", whole, ""},
            {"cut", whole.substr(0, pages[5].at + 100), ""},
            {"three-stray-bytes", whole + "abc",
             ": the 3 bytes after byte " + std::to_string(whole.size()) + notAudio},
            {"one-stray-byte", whole + "x",
             ": the 1 byte after byte " + std::to_string(whole.size()) +
                 " was not read as audio, as no page of the stream follows"},
            {"zeros", whole + std::string(128, '\0'),
             ": the 128 bytes after byte " + std::to_string(whole.size()) + notAudio},
            {"an-id3v1-tag", whole + ostrel::test::Id3v1(), ""},
            // A last page whose granule position is damaged past what its packets can add makes no
            // hole of a length it cannot have: its frames' time is not known, and it ends the file as a
            // page cut short does.
            {"a-last-page-of-a-damaged-granule-position", WithByteChanged(whole, pages.back().at + 13), ""},
        };
        for (const auto& c : cases) {
            const std::string name = (coding == SF_FORMAT_VORBIS ? "vorbis " : "opus ") + c.name;
            const std::string in = dir.File(c.name + ".ogg"), out = dir.File("out.wav");
            std::ofstream(in, std::ios::binary | std::ios::trunc) << c.file;
            const std::optional<std::vector<float>> read = ReadByLibsndfile(in);
            ASSERT_TRUE(read) << name;
            const HostRun run =
                RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
            ASSERT_EQ(run.exitCode, 0) << name << "\n" << run.out;
            EXPECT_EQ(WarningLines(run.out),
                      c.warning.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{"ostrel-host: warning: " + in + c.warning})
                << name;
            int channels = 0;
            EXPECT_EQ(ostrel::test::ReadWav(out, &channels), *read) << name;
        }
    }
}

} // namespace
