// What ostrel-host render reads and writes as audio: headers that lie about their sizes.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/TempDir.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/HostRun.h"

namespace {
using ostrel::test::FolderEntries;
using ostrel::test::HostRun;
using ostrel::test::ReadWholeFile;
using ostrel::test::TempDir;
using ostrel::test::WriteWav;

// Long enough to catch a hang, far longer than any of these renders takes.
constexpr int kHangSeconds = 60;

HostRun Host(const std::string& arguments)
{
    return ostrel::test::RunHost(OSTREL_TEST_BUNDLE, arguments, true, kHangSeconds);
}

// The number's bytes, least significant first unless bigEndian.
std::string Number(std::uint64_t value, int bytes, bool bigEndian = false)
{
    std::string text(std::size_t(bytes), '\0');
    for (int k = 0; k < bytes; ++k) {
        text[std::size_t(bigEndian ? bytes - 1 - k : k)] = char((value >> (8 * k)) & 0xFF);
    }
    return text;
}

// A chunk whose size field says declared (the body's size when none is given), padded to an even
// length unless told not to.
std::string Chunk(const char* id, const std::string& body, std::optional<std::uint64_t> declared = {},
                  bool bigEndian = false)
{
    const std::string pad = body.size() % 2 ? std::string(1, '\0') : std::string();
    return id + Number(declared.value_or(body.size()), 4, bigEndian) + body + pad;
}

// A PCM (tag 1) or IEEE float (tag 3) fmt chunk at 48 kHz.
std::string Fmt(int tag, int channels, int bits, bool bigEndian = false)
{
    const int frameBytes = channels * bits / 8;
    return Chunk("fmt ",
                 Number(std::uint64_t(tag), 2, bigEndian) + Number(std::uint64_t(channels), 2, bigEndian) +
                     Number(48000, 4, bigEndian) + Number(48000u * std::uint64_t(frameBytes), 4, bigEndian) +
                     Number(std::uint64_t(frameBytes), 2, bigEndian) + Number(std::uint64_t(bits), 2, bigEndian),
                 {}, bigEndian);
}

// A RIFF file of the chunks, whose RIFF size says declared (the true one when none is given).
std::string Riff(const std::string& chunks, std::optional<std::uint64_t> declared = {}, const char* magic = "RIFF",
                 bool bigEndian = false)
{
    return magic + Number(declared.value_or(4 + chunks.size()), 4, bigEndian) + "WAVE" + chunks;
}

// An RF64 file whose ds64 chunk declares dataBytes and whose data chunk holds data.
std::string Rf64(std::uint64_t dataBytes, const std::string& fmt, const std::string& data)
{
    const std::string ds64 = Number(0, 8) + Number(dataBytes, 8) + Number(0, 8) + Number(0, 4);
    return Riff(Chunk("ds64", ds64) + fmt + Chunk("data", data, 0xFFFFFFFF), 0xFFFFFFFF, "RF64");
}

constexpr int kFrames = 4800;

// kFrames of 8-bit mono, of 32-bit float stereo and of 16-bit big-endian stereo samples.
std::string Bytes8()
{
    std::string bytes(kFrames, '\0');
    for (int i = 0; i < kFrames; ++i) {
        bytes[std::size_t(i)] = char(128 + (i % 64));
    }
    return bytes;
}
std::string Float32()
{
    std::string bytes;
    for (int i = 0; i < 2 * kFrames; ++i) {
        std::uint32_t bits = 0;
        const float sample = 0.25f;
        std::memcpy(&bits, &sample, sizeof bits);
        bytes += Number(bits, 4);
    }
    return bytes;
}
std::string Pcm16BigEndian()
{
    std::string bytes;
    for (int i = 0; i < 2 * kFrames; ++i) {
        bytes += Number(8000, 2, true);
    }
    return bytes;
}

// A mono 16-bit FLAC of kFrames whose header declares frames in place of its own count.
std::string FlacDeclaring(const std::string& path, std::uint64_t frames)
{
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return "";
    }
    const std::vector<float> samples(kFrames, 0.25f);
    sf_writef_float(file, samples.data(), kFrames);
    sf_close(file);
    std::string bytes = ReadWholeFile(path);
    // The STREAMINFO's 36-bit total: the low half of byte 21, then bytes 22 to 25.
    bytes[21] = char((bytes[21] & 0xF0) | ((frames >> 32) & 0x0F));
    for (int k = 0; k < 4; ++k) {
        bytes[std::size_t(22 + k)] = char((frames >> (8 * (3 - k))) & 0xFF);
    }
    return bytes;
}

int FramesOf(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return -1;
    }
    sf_close(file);
    return int(info.frames);
}

std::vector<std::string> WarningLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        if (line.find("warning") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The frames a header declares beyond the file are a file cut short, whatever the number: the
// render takes what the file holds, with one warning, and ends (the test bundle's latency is added
// to the counts, which must not overflow). A header declaring no audio gives an empty output and a
// warning; sizes that only misstate the whole file change nothing.
TEST(OstrelHostAudio, LyingHeadersRenderWhatTheFileHolds)
{
    TempDir dir("lying");
    const std::string cutShort = " holds fewer frames than its header declares (";
    const std::string cutShortEnd = "; cut short?); only those were rendered";
    const std::string noAudio = " holds no audio; the output is empty";
    const std::string floatFmt = Fmt(3, 2, 32), byteFmt = Fmt(1, 1, 8);
    const std::string floats = Float32(), bytes = Bytes8();
    const std::string riffBody = floatFmt + Chunk("data", floats);
    const struct {
        const char* name;
        std::string file;
        int frames;
        std::string warning; // after the input's name; "" for none
    } cases[] = {
        {"riff-larger.wav", Riff(riffBody, 1000000000), kFrames, ""},
        {"riff-smaller.wav", Riff(riffBody, 100), kFrames, ""},
        {"riff-unknown.wav", Riff(riffBody, 0xFFFFFFFF), kFrames, ""},
        // A streamed file's data size, which says the size was not known.
        {"data-unknown.wav", Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF)), kFrames, ""},
        {"data-beyond.wav", Riff(floatFmt + Chunk("data", floats, 0xFFFFFFF0)), kFrames,
         cutShort + "4800 of 536870910" + cutShortEnd},
        {"data-empty.wav", Riff(floatFmt + Chunk("data", "")), 0, noAudio},
        {"data-zero-then-bytes.wav", Riff(floatFmt + Chunk("data", floats, 0)), 0, noAudio},
        {"ds64-2^63-1.wav", Rf64(0x7FFFFFFFFFFFFFFF, byteFmt, bytes), kFrames,
         cutShort + "4800 of 9223372036854775807" + cutShortEnd},
        {"ds64-2^64-1.wav", Rf64(0xFFFFFFFFFFFFFFFF, byteFmt, bytes), kFrames,
         cutShort + "4800 of 18446744073709551615" + cutShortEnd},
        {"ds64-0.wav", Rf64(0, floatFmt, floats), 0, noAudio},
        {"ds64-true.wav", Rf64(floats.size(), floatFmt, floats), kFrames, ""},
        {"rifx.wav", Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), {}, true), {}, "RIFX", true),
         kFrames, ""},
        {"rifx-beyond.wav",
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 0xFFFFFFF0, true), {}, "RIFX", true), kFrames,
         cutShort + "4800 of 1073741820" + cutShortEnd},
        // Odd sizes: a chunk of 3 bytes and its pad byte before the data, and odd data.
        {"odd-chunks.wav", Riff(byteFmt + Chunk("note", "abc") + Chunk("data", bytes.substr(1))), kFrames - 1, ""},
        // FLAC's 36-bit count: all ones, and 0, which says the length was not known.
        {"flac-beyond.flac", "", kFrames, cutShort + "4800 of 68719476735" + cutShortEnd},
        {"flac-unknown.flac", "", kFrames, ""},
    };
    for (const auto& c : cases) {
        const std::string in = dir.File(c.name), out = dir.File("out.wav");
        if (c.file.empty()) {
            const bool unknown = c.warning.empty();
            const std::string flac = FlacDeclaring(in, unknown ? 0 : (std::uint64_t(1) << 36) - 1);
            ASSERT_FALSE(flac.empty());
            std::ofstream(in, std::ios::binary | std::ios::trunc) << flac;
        } else {
            std::ofstream(in, std::ios::binary) << c.file;
        }
        std::filesystem::remove(out);
        const HostRun run = Host("render " + in + " " + out);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        EXPECT_EQ(FramesOf(out), c.frames) << c.name;
        const auto warnings = WarningLines(run.out);
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << c.name << "\n" << run.out;
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{"ostrel-host: warning: " + in + c.warning}) << c.name;
        }
    }
}

} // namespace
