// What ostrel-host render reads and writes as audio: headers that lie about their sizes, the output's
// format by its name, FLAC clipped to full scale, renders longer than a WAV holds, and outputs that
// hold nothing but the audio and the format (the same bytes for the same render).
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <locale>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/ScopedEnv.h"
#include "support/ShellQuoted.h"
#include "support/TempDir.h"
#include "support/XvfbServer.h"
#include "tests/core/FileSizeLimit.h"
#include "tests/tools/ContainerBytes.h"
#include "tests/tools/DecodedByMpg123.h"
#include "tests/tools/FlacStreams.h"
#include "tests/tools/HostRun.h"
#include "tests/tools/MpegTagBytes.h"

namespace {
using ostrel::test::Chunk;
using ostrel::test::DecodedByMpg123;
using ostrel::test::EmptyId3Tags;
using ostrel::test::FolderEntries;
using ostrel::test::HostRun;
using ostrel::test::Id3;
using ostrel::test::Id3WithFooter;
using ostrel::test::kHangSeconds;
using ostrel::test::Number;
using ostrel::test::ReadWholeFile;
using ostrel::test::RunTestHost;
using ostrel::test::ShellQuoted;
using ostrel::test::TempDir;
using ostrel::test::VocBlock;
using ostrel::test::WarningLines;
using ostrel::test::WriteWav;

// Renders the samples, as a mono 48 kHz float WAV in the folder, through the host's bypass to out.
HostRun RenderBypassed(const TempDir& dir, const std::vector<float>& samples, const std::string& out)
{
    const std::string in = dir.File("in.wav");
    WriteWav(in, 48000, 1, samples);
    return RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
}

// A PCM (tag 1) or IEEE float (tag 3) fmt chunk at 48 kHz.
std::string Fmt(int tag, int channels, int bits, bool bigEndian = false)
{
    const int frameBytes = channels * bits / 8;
    return Chunk("fmt ",
                 Number(std::uint64_t(tag), 2, bigEndian) + Number(std::uint64_t(channels), 2, bigEndian) +
                     Number(48000, 4, bigEndian) + Number(48000u * std::uint64_t(frameBytes), 4, bigEndian) +
                     Number(std::uint64_t(frameBytes), 2, bigEndian) +
                     Number(std::uint64_t(bits), 2, bigEndian),
                 {}, bigEndian);
}

// A RIFF file of the chunks, whose RIFF size says declared (the true one when none is given).
std::string Riff(const std::string& chunks, std::optional<std::uint64_t> declared = {},
                 const char* magic = "RIFF", bool bigEndian = false)
{
    return magic + Number(declared.value_or(4 + chunks.size()), 4, bigEndian) + "WAVE" + chunks;
}

// A ds64 chunk, of 36 bytes, that declares riffBytes for the whole file and dataBytes for its data.
constexpr std::size_t kDs64Bytes = 36;
std::string Ds64(std::uint64_t dataBytes, std::uint64_t riffBytes)
{
    return Chunk("ds64", Number(riffBytes, 8) + Number(dataBytes, 8) + Number(0, 8) + Number(0, 4));
}

// An RF64 file whose ds64 chunk, before the chunks, declares dataBytes and the whole file's size (its
// true one unless riffBytes is given).
std::string Rf64Of(std::uint64_t dataBytes, const std::string& chunks,
                   std::optional<std::uint64_t> riffBytes = {})
{
    return Riff(Ds64(dataBytes, riffBytes.value_or(4 + kDs64Bytes + chunks.size())) + chunks, 0xFFFFFFFF,
                "RF64");
}

// An RF64 file whose ds64 chunk declares dataBytes and whose data chunk holds data.
std::string Rf64(std::uint64_t dataBytes, const std::string& fmt, const std::string& data,
                 std::optional<std::uint64_t> riffBytes = {})
{
    return Rf64Of(dataBytes, fmt + Chunk("data", data, 0xFFFFFFFF), riffBytes);
}

// The file with the bytes over its own from at on, as a writer leaves a size.
std::string Put(std::string file, std::size_t at, const std::string& bytes)
{
    return file.replace(at, bytes.size(), bytes);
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

// Samples that look like a run of chunks to the file's end, as many bytes as asked (a multiple of the
// period): a square wave whose every period is an id of four printable bytes (then 0xFF to idBytes) and
// a size of sizeBytes, all ones, which says that the chunk runs to the end.
std::string LikeChunks(std::size_t bytes, int idBytes, int sizeBytes)
{
    const std::string period = "@@@@" + std::string(std::size_t(idBytes - 4 + sizeBytes), '\xFF');
    std::string samples;
    while (samples.size() < bytes) {
        samples += period;
    }
    return samples;
}

// The first half of a file's bytes, as a copy cut short leaves them.
std::string Half(const std::string& file)
{
    return file.substr(0, file.size() / 2);
}

// An AIFF file, or an AIFF-C one (its version chunk and the compression NONE), of kFrames 16-bit
// stereo samples (or the bytes of samples given), whose COMM chunk declares frames and whose SSND chunk
// declares ssndSize (the true ones when none is given) and puts offset bytes before the samples.
std::string Aiff(bool aifc, std::optional<std::uint64_t> frames = {},
                 std::optional<std::uint64_t> ssndSize = {}, std::uint64_t offset = 0,
                 const std::string& samples = Pcm16BigEndian())
{
    const std::string rate48k("\x40\x0E\xBB\x80\0\0\0\0\0\0", 10); // 80-bit extended
    std::string comm =
        Number(2, 2, true) + Number(frames.value_or(kFrames), 4, true) + Number(16, 2, true) + rate48k;
    if (aifc) {
        comm += "NONE" + std::string(2, '\0'); // and an empty name, padded
    }
    const std::string chunks =
        (aifc ? Chunk("FVER", Number(0xA2805140, 4, true), {}, true) : std::string()) +
        Chunk("COMM", comm, {}, true) +
        Chunk("SSND", Number(offset, 4, true) + Number(0, 4) + std::string(offset, '\0') + samples, ssndSize,
              true);
    return "FORM" + Number(4 + chunks.size(), 4, true) + (aifc ? "AIFC" : "AIFF") + chunks;
}

// A W64 chunk: a GUID whose first bytes are the id (the rest as the format has them, that of "fmt ",
// "data" and most others unless given), a 64-bit size that counts its own 24 bytes, and padding to 8
// bytes.
const std::string kW64Guid("\xf3\xac\xd3\x11\x8c\xd1\x00\xc0\x4f\x8e\xdb\x8a", 12);
const std::string kW64ListGuid("\x2f\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00", 12);
std::string W64Chunk(const char* id, const std::string& body, std::optional<std::uint64_t> declared = {},
                     const std::string& guid = kW64Guid)
{
    return id + guid + Number(declared.value_or(24 + body.size()), 8) + body +
           std::string((8 - body.size() % 8) % 8, '\0');
}

// The 12 bytes of a GUID after its name, with their byte at flipped in its lowest bit.
std::string OneByteOff(std::string guid, std::size_t at)
{
    guid[at] = char(guid[at] ^ 1);
    return guid;
}

// A W64 file of kFrames 8-bit mono samples (or the bytes of samples given), whose data chunk's size says
// declared, with the chunks before between the fmt chunk and the data.
std::string W64(std::optional<std::uint64_t> declared = {}, const std::string& samples = Bytes8(),
                const std::string& before = "")
{
    const std::string chunks =
        W64Chunk("fmt ", Fmt(1, 1, 8).substr(8)) + before + W64Chunk("data", samples, declared);
    const std::string riffGuid("\x2e\x91\xcf\x11\xa5\xd6\x28\xdb\x04\xc1\x00\x00", 12);
    return "riff" + riffGuid + Number(40 + chunks.size(), 8) + "wave" + kW64Guid + chunks;
}

// A CAF file of kFrames 16-bit big-endian stereo samples (or the bytes of samples given), whose data
// chunk's size says declared, with the chunks before after the desc chunk and the chunks after after the
// data.
std::string Caf(std::optional<std::uint64_t> declared = {}, const std::string& before = "",
                const std::string& after = "", const std::string& samples = Pcm16BigEndian())
{
    const std::string desc = Number(0x40E7700000000000, 8, true) + "lpcm" + Number(0, 4, true) +
                             Number(4, 4, true) + Number(1, 4, true) + Number(2, 4, true) +
                             Number(16, 4, true);
    return "caff" + Number(1, 2, true) + Number(0, 2, true) + "desc" + Number(desc.size(), 8, true) + desc +
           before + "data" + Number(declared.value_or(4 + samples.size()), 8, true) + Number(0, 4) + samples +
           after;
}

// An AU file (big-endian .snd, or little-endian dns.) of kFrames 8-bit mono samples, whose header's
// data size says declared.
std::string Au(std::uint64_t declared, const char* magic = ".snd", bool bigEndian = true)
{
    return magic + Number(24, 4, bigEndian) + Number(declared, 4, bigEndian) + Number(2, 4, bigEndian) +
           Number(48000, 4, bigEndian) + Number(1, 4, bigEndian) + Bytes8();
}

// An 8SVX file of kFrames 8-bit samples (Bytes8, or the bytes given), or a 16SV one of 2 kFrames 16-bit
// samples, whose BODY chunk declares bodySize (the true one when none is given).
std::string Svx(bool sixteen, std::optional<std::uint64_t> bodySize = {}, const std::string& bytes = Bytes8())
{
    const std::uint64_t frames = sixteen ? 2 * kFrames : kFrames;
    const std::string vhdr = Number(frames, 4, true) + Number(0, 8, true) + Number(48000, 2, true) +
                             Number(1, 1) + Number(0, 1) + Number(0x10000, 4, true);
    const std::string chunks =
        Chunk("VHDR", vhdr, {}, true) + Chunk("BODY", sixteen ? Pcm16BigEndian() : bytes, bodySize, true);
    return "FORM" + Number(4 + chunks.size(), 4, true) + (sixteen ? "16SV" : "8SVX") + chunks;
}

// An AVR file of 2 kFrames 16-bit mono samples: a 128-byte header that gives the frame count.
std::string Avr()
{
    const std::string head = "2BIT" + std::string(8, '\0') + Number(0, 2, true) + Number(16, 2, true) +
                             Number(0xFFFF, 2, true) + Number(0, 2, true) + Number(0xFFFF, 2, true) +
                             Number(48000, 4, true) + Number(2 * kFrames, 4, true);
    return head + std::string(128 - head.size(), '\0') + Pcm16BigEndian();
}

// A WVE file of kFrames A-law samples: a 32-byte header that gives the frame count.
std::string Wve()
{
    const std::string head =
        std::string("ALawSoundFile**", 16) + Number(0x0F10, 2, true) + Number(kFrames, 4, true);
    return head + std::string(32 - head.size(), '\0') + Bytes8();
}

// The sample i of the 16-bit ramps below.
short Ramp(int i)
{
    return short(100 * (i % 64));
}

// A VOC block of type 9 of the samples' bytes, in a format of the rate, bits, channels and coding (0 8-bit
// unsigned PCM, 4 16-bit signed, 6 A-law, 7 u-law, 1 to 3 and 0x200 Creative's ADPCM).
std::string Voc9(int rate, int bits, int channels, int coding, const std::string& samples)
{
    return VocBlock(9, Number(std::uint64_t(rate), 4) + Number(std::uint64_t(bits), 1) +
                           Number(std::uint64_t(channels), 1) + Number(std::uint64_t(coding), 2) +
                           Number(0, 4) + samples);
}

// A VOC file of the blocks: the header, the blocks, and the end.
std::string VocOf(const std::string& blocks)
{
    return std::string("Creative Voice File\x1A", 20) + Number(26, 2) + Number(0x0114, 2) +
           Number(0x111F, 2) + blocks + std::string(1, '\0');
}

// The warning, after the input's name, of the bytes bytes after a VOC file's end's 0, the first of them
// at.
std::string UnreadAfterVocEnd(std::uint64_t bytes, std::uint64_t at)
{
    const bool one = bytes == 1;
    return ": the " + std::to_string(bytes) + (one ? " byte" : " bytes") + " after byte " +
           std::to_string(at) + (one ? " was" : " were") + " not read as audio, as " +
           (one ? "it follows" : "they follow") + " the 0 that ends its blocks";
}

// A VOC file of 16-bit mono samples, a ramp, in blocks of the given frames: the first of type 9, whose
// size counts the 12 bytes of rate, bits, channels and coding before them, the others of type 2, which
// carry them on; then the blocks after, and the end.
std::string Voc(const std::vector<int>& blocks = {kFrames}, const std::string& after = "")
{
    std::string file;
    int frame = 0;
    for (const int frames : blocks) {
        std::string samples;
        for (const int end = frame + frames; frame < end; ++frame) {
            samples += Number(std::uint16_t(Ramp(frame)), 2);
        }
        file += frame == frames ? Voc9(48000, 16, 1, 4, samples) : VocBlock(2, samples);
    }
    return VocOf(file + after);
}

// VOC blocks of 8-bit samples of Bytes8, count of them from its byte first: of type 1, after the time
// constant of the rate (131 for 8 kHz, 156 for 10 kHz: 256 - 10^6 / rate) and the coding of 8-bit PCM,
// or of type 2, which carries the samples on. A block of type 8 before one of type 1 gives the
// channels, two here, and a 16-bit constant in their place, of 8 kHz for two (65536 - 256 10^6 / 16000).
std::string Voc8Bit(int first, int count, int timeConstant = 131)
{
    return VocBlock(1, Number(std::uint64_t(timeConstant), 1) + Number(0, 1) +
                           Bytes8().substr(std::size_t(first), std::size_t(count)));
}
std::string Voc8BitMore(int first, int count)
{
    return VocBlock(2, Bytes8().substr(std::size_t(first), std::size_t(count)));
}
std::string VocStereo8k()
{
    return VocBlock(8, Number(65536 - 16000, 2) + Number(0, 1) + Number(1, 1));
}
// A VOC block of type 8 of one channel at 8 kHz in the coding (as a block of type 9 gives it).
std::string VocExtended(int coding)
{
    return VocBlock(8, Number(65536 - 32000, 2) + Number(std::uint64_t(coding), 1) + Number(0, 1));
}

// A NIST file of kFrames 16-bit mono samples: a 1024-byte text header that gives the frame count, as
// count says.
std::string Nist(const std::string& count = "4800")
{
    const std::string head =
        "NIST_1A\n   1024\nchannel_count -i 1\nsample_rate -i 48000\nsample_n_bytes -i 2\n"
        "sample_coding -s3 pcm\nsample_byte_format -s2 01\nsample_count -i " +
        count + "\nend_head\n";
    std::string samples;
    for (int i = 0; i < kFrames; ++i) {
        samples += Number(8000, 2);
    }
    return head + std::string(1024 - head.size(), ' ') + samples;
}

// A MIDI sample dump of kFrames 16-bit samples: a 21-byte header whose length is three 7-bit bytes,
// low first, then 127-byte packets of 120 bytes of samples, three bytes a sample.
std::string Sds()
{
    std::string dump = std::string("\xF0\x7E\x00\x01\x00\x00\x10", 7) + Number(20833, 3) +
                       Number(kFrames & 0x7F, 1) + Number((kFrames >> 7) & 0x7F, 1) +
                       Number(kFrames >> 14, 1) + std::string(6, '\0') + "\x7F\xF7";
    for (int packet = 0; packet < kFrames / 40; ++packet) {
        dump += std::string("\xF0\x7E\x00\x02", 4) + char(packet & 0x7F) + std::string(120, '\x40') +
                std::string("\0\xF7", 2);
    }
    return dump;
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

// kFrames of the 16-bit ramp, or the samples given, mono at rate, as the library itself writes them in
// format (of 16-bit PCM unless it names another coding), at a constant bitrate where asked (MPEG's, its
// highest at a compression level of 0); "" where the library cannot write it.
std::string Written(const std::string& path, int format, int rate = 48000, bool constantBitrate = false,
                    std::vector<short> samples = {}, double compression = -1)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format & SF_FORMAT_SUBMASK ? format : format | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return "";
    }
    int mode = SF_BITRATE_MODE_CONSTANT;
    if (constantBitrate) {
        sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    }
    if (compression >= 0) {
        sf_command(file, SFC_SET_COMPRESSION_LEVEL, &compression, sizeof compression);
    }
    if (samples.empty()) {
        for (int i = 0; i < kFrames; ++i) {
            samples.push_back(Ramp(i));
        }
    }
    sf_writef_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    const std::string bytes = ReadWholeFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// The same at 48 kHz, with value (at least 4 bytes, little-endian unless bigEndian) over the header's
// bytes from at onwards.
std::string LibraryWritten(const std::string& path, int format, std::size_t at = 0,
                           const std::string& value = "")
{
    return Written(path, format).replace(at, value.size(), value);
}

// An MPEG-1 layer III stream without its first frame, whose bytes its header gives: 144 times the
// bitrate over the rate, and a byte of padding.
std::string WithoutFirstFrame(const std::string& mp3)
{
    constexpr int kKbps[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    constexpr int kRates[] = {44100, 48000, 32000, 1};
    if (mp3.size() < 4) {
        return "";
    }
    const auto bits = static_cast<unsigned char>(mp3[2]);
    return mp3.substr(std::size_t(144000 * kKbps[bits >> 4] / kRates[(bits >> 2) & 3] + ((bits >> 1) & 1)));
}

// count frames of the header's 4 bytes and zeros, bytes each: in every layer, a frame of zeros after
// its header allocates no bits to any band, and decodes to silence.
std::string SilentFrames(const std::string& header, std::size_t bytes, int count)
{
    std::string frames;
    for (int k = 0; k < count; ++k) {
        frames += header + std::string(bytes - header.size(), '\0');
    }
    return frames;
}

// MPEG-1 frame headers of one channel at 48 kHz, without a CRC, and the bytes of their frames: layer I at
// 128 kbit/s (12 x 128 / 48 slots of 4 bytes), layer II at 128 kbit/s and layer III at 32 kbit/s (144 x
// the bitrate / 48 bytes).
const std::string kLayer1Header("\xFF\xFF\x44\xC0", 4), kLayer2Header("\xFF\xFD\x84\xC0", 4),
    kLayer3Header("\xFF\xFB\x14\xC0", 4);
constexpr std::size_t kLayer1Bytes = 128, kLayer2Bytes = 384, kLayer3Bytes = 96;

// count bytes that follow no rule, the same at every run.
std::string Noise(std::size_t count)
{
    std::string bytes;
    std::uint32_t state = 12345;
    for (std::size_t k = 0; k < count; ++k) {
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 24);
    }
    return bytes;
}

// An MPEG-1 layer III stream whose first frame, a Xing frame, is made a VBRI frame of the version that
// counts frames after it (the stream's others: 0 says there is no count), its tag 32 bytes after the
// header, in a frame otherwise empty.
std::string WithVbriFrame(const std::string& mp3, std::uint64_t frames, int version = 1)
{
    const std::string rest = WithoutFirstFrame(mp3);
    const std::string vbri = "VBRI" + Number(std::uint64_t(version), 2, true) + Number(0, 2, true) +
                             Number(75, 2, true) + Number(mp3.size(), 4, true) + Number(frames, 4, true) +
                             Number(0, 2, true) + Number(1, 2, true) + Number(2, 2, true) +
                             Number(1, 2, true);
    std::string first = mp3.substr(0, 4) + std::string(mp3.size() - rest.size() - 4, '\0');
    return first.replace(36, vbri.size(), vbri) + rest;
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

// The lines that are not the host's: neither its own messages nor its report's ("written:   out.wav").
std::vector<std::string> ForeignLines(const std::string& out)
{
    std::vector<std::string> lines;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
        const std::size_t colon = line.find(':');
        const bool report = colon != std::string::npos && line.compare(colon, 3, ":  ") == 0 &&
                            std::all_of(line.begin(), line.begin() + std::ptrdiff_t(colon),
                                        [](char c) { return c == ' ' || (c >= 'a' && c <= 'z'); });
        if (!report && !line.starts_with("ostrel-host: ")) {
            lines.push_back(line);
        }
    }
    return lines;
}

constexpr int kRefused = -1; // a row's frames for a file refused

// A file whose header may lie, and what render makes of it: the frames of its output and the one warning
// after the input's name ("" for none), or kRefused and the message after the input's name. Its name's
// suffix is its family of containers.
struct LyingHeaderRow {
    const char* name;
    std::string file; // "" for a FLAC file that declares all ones where a warning is expected, else 0
    int frames;
    std::string warning;
    std::string before = ""; // a warning before that one, where there are two
};

// The frames a header declares beyond the file are a file cut short, whatever the number and whatever
// the container: the render takes what the file holds, with one warning, and ends (the test bundle's latency
// is added to the counts, which must not overflow). A header declaring no audio gives an empty output and a
// warning; sizes that only misstate the whole file change nothing, and so do counts that are no length
// (a PCM WAV's fact chunk) or only estimated (MPEG's without a Xing frame). A header whose bytes would be
// read as audio is refused. Every line is the host's own, none its libraries'.
std::vector<LyingHeaderRow> LyingHeaderRows(const TempDir& dir)
{
    const std::string cutShort = " holds fewer frames than its header declares (";
    const std::string cutShortEnd = "; cut short?); only those were rendered";
    const std::string noAudio = " holds no audio; the output is empty";
    const std::string floatFmt = Fmt(3, 2, 32), byteFmt = Fmt(1, 1, 8);
    const std::string floats = Float32(), bytes = Bytes8(), bytes24(3 * kFrames, '\x10');
    const std::string riffBody = floatFmt + Chunk("data", floats);
    const int xi = SF_FORMAT_XI | SF_FORMAT_DPCM_16, mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::string mp3At48k = LibraryWritten(dir.File("w"), mp3),
                      vbrAt44k = Written(dir.File("w"), mp3, 44100),
                      cbrAt44k = Written(dir.File("w"), mp3, 44100, true);
    const std::string cafAfterData = "free" + Number(4, 8, true) + std::string(4, '\0');
    // Chunks after the data: a LIST of odd size, its pad byte after it, JUNK of 4 bytes, and AIFF's and
    // 8SVX's ANNO. A note, of 16 bytes, is a chunk that a LIST holds and no file at its top level: where
    // it follows the data without a size that ends the samples before it, it is audio.
    const std::string list = Chunk("LIST", "INFOISFT" + Number(3, 4) + "abc"),
                      junk = Chunk("JUNK", std::string(4, '\0')), anno = Chunk("ANNO", "made", {}, true),
                      note = Chunk("note", "abcdefgh");
    // The bytes after the samples of a file whose header's size or count says where they end.
    const std::string after(40, '\x7F');
    const std::string secondData = " holds a second data chunk after the first, which was left out";
    const std::string notRendered = ", which ostrel-host does not render";
    const auto otherFormat = [&notRendered](int type, const std::string& changes) {
        return " is not read: its samples go on in a block of type " + std::to_string(type) +
               " in another format (" + changes + ")" + notRendered;
    };
    const auto goesOnIn = [&notRendered](const std::string& block) {
        return " is not read: its samples go on in " + block + notRendered;
    };
    const std::string byType8 = " by a block of type 8 but ",
                      byType1 = " by the block of type 1 after it" + notRendered;
    // The warning of a last chunk whose size is all ones: its id, the byte it starts at and its bytes.
    const auto toTheEnd = [](const std::string& id, std::uint64_t at, std::uint64_t bytes) {
        return " holds a chunk '" + id + "' at byte " + std::to_string(at) +
               " whose size says it runs to the end: its " + std::to_string(bytes) +
               " bytes were taken as that chunk, not as audio";
    };
    // 8-bit samples of a streamed WAV in which 8 bytes at its 2000th spell a chunk's header.
    const auto samplesSpelling = [&byteFmt, &bytes](const std::string& header) {
        return Riff(byteFmt + Chunk("data", bytes.substr(0, 2000) + header + bytes.substr(2008), 0xFFFFFFFF));
    };
    return {
        {"riff-larger.wav", Riff(riffBody, 1000000000), kFrames, ""},
        {"riff-smaller.wav", Riff(riffBody, 100), kFrames, ""},
        {"riff-unknown.wav", Riff(riffBody, 0xFFFFFFFF), kFrames, ""},
        // A streamed file's data size, which says the size was not known.
        {"data-unknown.wav", Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF)), kFrames, ""},
        {"data-beyond.wav", Riff(floatFmt + Chunk("data", floats, 0xFFFFFFF0)), kFrames,
         cutShort + "4800 of 536870910" + cutShortEnd},
        // A chunk's header is never audio: where the data's size runs past the end, or is a streamed
        // file's, the samples end where a run of chunks to the end starts. 8000 bytes more declare 1000
        // stereo float frames more.
        {"data-beyond-then-a-list.wav", Riff(floatFmt + Chunk("data", floats, floats.size() + 8000) + list),
         kFrames, cutShort + "4800 of 5800" + cutShortEnd},
        {"data-unknown-then-chunks.wav", Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF) + list + junk),
         kFrames, ""},
        // A last chunk whose size is all ones ends the samples too, but it may be samples, as in a stream
        // whose samples spell LIST and -1: a warning names it, at 44 + 2000, and its bytes, and the last
        // of a run, after the 24 bytes of a LIST, at 12 + 24 + 8 + 38400 + 24.
        {"data-unknown-spelling-a-list-to-the-end.wav", samplesSpelling("LIST" + Number(0xFFFFFFFF, 4)), 2000,
         toTheEnd("LIST", 2044, 2800)},
        {"data-unknown-then-a-list-and-junk-to-the-end.wav",
         Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF) + list + "JUNK" + Number(0xFFFFFFFF, 4) + "abcd"),
         kFrames, toTheEnd("JUNK", 38468, 12)},
        // A chunk of a known id whose size ends it before the file does is no run to the end, nor is one
        // in the file's last bytes whose size would follow them.
        {"data-unknown-spelling-junk.wav", samplesSpelling("JUNK" + Number(4, 4)), kFrames, ""},
        {"data-unknown-ending-in-an-id.wav",
         Riff(byteFmt + Chunk("data", bytes.substr(0, kFrames - 4) + "JUNK", 0xFFFFFFFF)), kFrames, ""},
        // Only a run of chunks of the ids the format knows, each at an even byte, is taken for chunks:
        // samples that look like chunks, and chunks of other ids or out of place, are audio.
        {"data-unknown-like-chunks.wav", Riff(byteFmt + Chunk("data", LikeChunks(kFrames, 4, 4), 0xFFFFFFFF)),
         kFrames, ""},
        {"data-beyond-then-a-note.wav", Riff(floatFmt + Chunk("data", floats, floats.size() + 8000) + note),
         kFrames + 2, cutShort + "4802 of 5800" + cutShortEnd},
        {"data-beyond-then-junk-at-an-odd-byte.wav",
         Riff(byteFmt + "data" + Number(kFrames + 1000, 4) + bytes.substr(1) + junk), kFrames - 1 + 12,
         cutShort + "4811 of 5800" + cutShortEnd},
        // A second data chunk, after the first's size or after data that runs to the end, is left out.
        {"data-then-a-second.wav",
         Riff(floatFmt + Chunk("data", floats) + list + Chunk("data", floats.substr(0, 32))), kFrames,
         secondData},
        {"data-unknown-then-a-second.wav",
         Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF) + Chunk("data", floats.substr(0, 32))), kFrames,
         secondData},
        // A tag that a photograph of some megabytes makes large, after the data.
        {"data-unknown-then-a-large-tag.wav",
         Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF) +
              Chunk("id3 ", "ID3" + std::string(6000000, '\0'))),
         kFrames, ""},
        {"data-empty.wav", Riff(floatFmt + Chunk("data", "")), 0, noAudio},
        {"data-zero-then-bytes.wav", Riff(floatFmt + Chunk("data", floats, 0)), 0, noAudio},
        {"ds64-2^63-1.wav", Rf64(0x7FFFFFFFFFFFFFFF, byteFmt, bytes), kFrames,
         cutShort + "4800 of 9223372036854775807" + cutShortEnd},
        {"ds64-2^64-1.wav", Rf64(0xFFFFFFFFFFFFFFFF, byteFmt, bytes), kFrames,
         cutShort + "4800 of 18446744073709551615" + cutShortEnd},
        {"ds64-0.wav", Rf64(0, floatFmt, floats), 0, noAudio},
        {"ds64-true.wav", Rf64(floats.size(), floatFmt, floats), kFrames, ""},
        {"ds64-beyond-then-a-list.wav", Rf64(bytes.size() + 1000, byteFmt, bytes) + list, kFrames,
         cutShort + "4800 of 5800" + cutShortEnd},
        {"ds64-2^64-1-like-chunks.wav", Rf64(0xFFFFFFFFFFFFFFFF, byteFmt, LikeChunks(kFrames, 4, 4)), kFrames,
         cutShort + "4800 of 18446744073709551615" + cutShortEnd},
        {"ds64-then-a-second-data.wav",
         Rf64(bytes.size(), byteFmt, bytes) + Chunk("data", bytes.substr(0, 4)), kFrames, secondData},
        // The ds64 chunk's size stands for a data size of all ones alone; a data chunk that gives its own
        // holds that many bytes, as sox reads it, whatever the ds64 chunk says.
        {"rf64-data-size-ds64-0.wav", Rf64Of(0, byteFmt + Chunk("data", bytes)), kFrames, ""},
        {"rf64-data-size-under-ds64s.wav", Rf64Of(bytes.size(), byteFmt + Chunk("data", bytes, 100)), 100,
         ""},
        // The ds64 chunk that gives the size must come before the data; read to the end, the data would
        // take the ds64 chunk's bytes in.
        {"ds64-after-data.wav",
         Riff(byteFmt + Chunk("data", bytes, 0xFFFFFFFF) +
                  Ds64(bytes.size(), 4 + 24 + 8 + kFrames + kDs64Bytes),
              0xFFFFFFFF, "RF64"),
         kRefused, " is damaged: its data's size is in no ds64 chunk before the data"},
        // A fact chunk counts the frames of compressed audio; PCM gives its length by its size.
        {"pcm-fact-beyond.wav", Riff(byteFmt + Chunk("fact", Number(0x7FFFFFF0, 4)) + Chunk("data", bytes)),
         kFrames, ""},
        // The library writes IMA ADPCM in blocks of 2048 bytes, 4089 frames, and counts two in the fact
        // chunk; half the file holds one.
        {"ima-adpcm-half.wav", Half(LibraryWritten(dir.File("w"), SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM)), 4089,
         cutShort + "4089 of 8178" + cutShortEnd},
        {"rifx.wav", Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), {}, true), {}, "RIFX", true),
         kFrames, ""},
        {"rifx-beyond.wav",
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 0xFFFFFFF0, true), {}, "RIFX", true),
         kFrames, cutShort + "4800 of 1073741820" + cutShortEnd},
        {"rifx-unknown-like-chunks.wav",
         Riff(Fmt(1, 1, 8, true) + Chunk("data", LikeChunks(kFrames, 4, 4), 0xFFFFFFFF, true), {}, "RIFX",
              true),
         kFrames, ""},
        {"rifx-beyond-then-a-list.wav",
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 4 * kFrames + 1000, true) +
                  Chunk("LIST", "INFO", {}, true),
              {}, "RIFX", true),
         kFrames, cutShort + "4800 of 5050" + cutShortEnd},
        // Odd sizes: a chunk of 3 bytes and its pad byte before the data, and odd data.
        {"odd-chunks.wav", Riff(byteFmt + Chunk("note", "abc") + Chunk("data", bytes.substr(1))), kFrames - 1,
         ""},
        // Written to a pipe, a writer cannot go back to its sizes. What it leaves there is no length, and
        // the samples run to the end as a stream's, up to a run of chunks there: a whole size of 0 or all
        // ones (RF64's in its ds64 chunk), a data size below the bytes it must count, and the writers'
        // placeholders: sox's, whole frames up to 0x7FFFF000 bytes in WAV and 0x7F000000 in AIFF, with
        // their count in COMM; GStreamer's 0x7FFF0000 in WAV and AIFF (an SSND size of 0x7FFF0008 and a
        // COMM count made from it), whatever the frames; lame's 0x7FFFFFFF and oggdec's 0x7FFFFFD3 in
        // WAV; mpg123's data size of 0 in a RIFF that ends with the data chunk's header, the sizes of a
        // file of no samples (its float WAV's fact count too); a frame count of 0 in AVR and MPC2K (the
        // library's) and WVE (sox's). The rows hold each writer's bytes: sox's WAV of 8-bit, 24-bit and
        // big-endian 16-bit samples, AIFF and AIFF-C; its W64, libsndfile's, which writes its header twice,
        // the first's data size 23 and the second read as samples, as sox and libsndfile read it; ffmpeg's
        // AIFF and AIFF-C (sizes and count 0), W64 (all ones, and 2^63 - 1 for the data) and RF64 (a ds64
        // chunk of 0s). A size a frame off a placeholder, or a true whole size, is a file's: cut short, it
        // says so; a data size of 0 whose RIFF size says the bytes after it are chunks holds no audio.
        {"sox-pipe.wav", Riff(byteFmt + Chunk("data", bytes, 0x7FFFF000), 0x7FFFF024), kFrames, ""},
        {"sox-pipe-24-bit.wav", Riff(Fmt(1, 1, 24) + Chunk("data", bytes24, 0x7FFFEFFF), 0x7FFFF024), kFrames,
         ""},
        {"sox-pipe-rifx.wav",
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 0x7FFFF000, true), 0x7FFFF024, "RIFX",
              true),
         kFrames, ""},
        {"sox-pipe.aiff", Put(Aiff(false, 0x1FC00000, 0x7F000008), 4, Number(0x7F00002E, 4, true)), kFrames,
         ""},
        {"sox-pipe.aifc", Put(Aiff(true, 0x1FC00000, 0x7F000008), 4, Number(0x7F000040, 4, true)), kFrames,
         ""},
        {"sox-pipe.w64", Put(W64(23, ""), 16, Number(0, 8)) + Put(W64(24, ""), 16, Number(0, 8)) + bytes,
         kFrames + 104, ""},
        {"ffmpeg-pipe.aiff", Put(Aiff(false, 0, 0), 4, Number(0, 4)), kFrames, ""},
        {"ffmpeg-pipe.aifc", Put(Aiff(true, 0, 0), 4, Number(0, 4)), kFrames, ""},
        {"ffmpeg-pipe.w64", Put(W64(0x7FFFFFFFFFFFFFFF), 16, Number(~0ull, 8)), kFrames, ""},
        {"ffmpeg-pipe-rf64.wav", Rf64(0, byteFmt, bytes, 0), kFrames, ""},
        {"gstreamer-pipe.wav", Riff(byteFmt + Chunk("data", bytes, 0x7FFF0000), 0x7FFF0024), kFrames, ""},
        {"gstreamer-pipe-24-bit.wav", Riff(Fmt(1, 1, 24) + Chunk("data", bytes24, 0x7FFF0000), 0x7FFF0024),
         kFrames, ""},
        {"gstreamer-pipe.aiff", Put(Aiff(false, 0x7FFF0000 / 4, 0x7FFF0008), 4, Number(0x7FFF002E, 4, true)),
         kFrames, ""},
        {"lame-pipe.wav", Riff(Fmt(1, 2, 16) + Chunk("data", Pcm16BigEndian(), 0x7FFFFFFF), 0x80000023),
         kFrames, ""},
        {"oggdec-pipe.wav", Riff(Fmt(1, 2, 16) + Chunk("data", Pcm16BigEndian(), 0x7FFFFFD3), 0x7FFFFFF7),
         kFrames, ""},
        {"mpg123-pipe.wav", Riff(Fmt(1, 2, 16) + Chunk("data", Pcm16BigEndian(), 0), 36), kFrames, ""},
        {"mpg123-pipe-float.wav", Riff(floatFmt + Chunk("fact", Number(0, 4)) + Chunk("data", floats, 0), 48),
         kFrames, ""},
        {"avr-pipe.avr", Put(Avr(), 26, Number(0, 4, true)), 2 * kFrames, ""},
        {"avr-pipe-of-no-samples.avr", Put(Avr(), 26, Number(0, 4, true)).substr(0, 128), 0, noAudio},
        {"wve-pipe.wve", Put(Wve(), 18, Number(0, 4, true)), kFrames, ""},
        {"mpc2k-pipe.snd", LibraryWritten(dir.File("w"), SF_FORMAT_MPC2K, 30, Number(0, 4)), kFrames, ""},
        // Each rule alone, and in each family: a whole size of 0 or all ones, a data size below its header.
        {"riff-0-data-0.wav", Riff(floatFmt + Chunk("data", floats, 0), 0), kFrames, ""},
        {"rifx-riff-all-ones-data-beyond.wav",
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 0xFFFFFFF0, true), 0xFFFFFFFF, "RIFX",
              true),
         kFrames, ""},
        {"w64-data-23.w64", W64(23), kFrames, ""},
        {"aiff-ssnd-0.aiff", Aiff(false, {}, 0), kFrames, ""},
        {"aiff-form-0-ssnd-beyond.aiff", Put(Aiff(false, {}, 0x7FFFFFF0), 4, Number(0, 4)), kFrames, ""},
        {"aifc-form-all-ones-comm-beyond.aifc", Put(Aiff(true, 0x7FFFFFF0), 4, Number(~0ull, 4)), kFrames,
         ""},
        {"8svx-form-0-body-beyond.svx", Put(Svx(false, 0x7FFFFFF0), 4, Number(0, 4)), kFrames, ""},
        {"16sv-form-all-ones-body-0.svx", Put(Svx(true, 0), 4, Number(~0ull, 4)), 2 * kFrames, ""},
        {"sox-pipe-less-a-frame.wav", Riff(byteFmt + Chunk("data", bytes, 0x7FFFEFFF)), kFrames,
         cutShort + "4800 of 2147479551" + cutShortEnd},
        {"sox-pipe-of-8-bit-in-24-bit.wav", Riff(Fmt(1, 1, 24) + Chunk("data", bytes24, 0x7FFFF000)), kFrames,
         cutShort + "4800 of 715826517" + cutShortEnd},
        {"sox-pipe-less-a-frame.aiff", Aiff(false, {}, 0x7F000004), kFrames,
         cutShort + "4800 of 532676607" + cutShortEnd},
        {"gstreamer-pipe-less-a-frame.wav", Riff(byteFmt + Chunk("data", bytes, 0x7FFEFFFF), 0x7FFF0024),
         kFrames, cutShort + "4800 of 2147418111" + cutShortEnd},
        {"wav-half.wav", Half(Riff(byteFmt + Chunk("data", bytes))), 2378,
         cutShort + "2378 of 4800" + cutShortEnd},
        {"rf64-half.wav", Half(Rf64(bytes.size(), byteFmt, bytes)), 2360,
         cutShort + "2360 of 4800" + cutShortEnd},
        // FLAC's 36-bit count: all ones, and 0, which says the length was not known.
        {"flac-beyond.flac", "", kFrames, cutShort + "4800 of 68719476735" + cutShortEnd},
        {"flac-unknown.flac", "", kFrames, ""},
        // Other containers: a copy cut in half, and sizes and counts beyond the file. The frames held
        // are the bytes after the header over the bytes of a frame: (19254 / 2 - 54) / 4 for AIFF,
        // (19272 / 2 - 72) / 4 for AIFF-C, 4904 / 2 - 104 for W64, (19268 / 2 - 68) / 4 for CAF.
        {"aiff.aiff", Aiff(false), kFrames, ""},
        {"aiff-half.aiff", Half(Aiff(false)), 2393, cutShort + "2393 of 4800" + cutShortEnd},
        {"aiff-comm-all-ones.aiff", Aiff(false, 0xFFFFFFFF), kFrames,
         cutShort + "4800 of 4294967295" + cutShortEnd},
        {"aiff-ssnd-beyond.aiff", Aiff(false, {}, 0x7FFFFFF0), kFrames,
         cutShort + "4800 of 536870906" + cutShortEnd},
        {"aiff-ssnd-beyond-then-a-chunk.aiff", Aiff(false, {}, 8 + 4 * kFrames + 1000) + anno, kFrames,
         cutShort + "4800 of 5050" + cutShortEnd},
        {"aiff-ssnd-beyond-then-a-note.aiff",
         Aiff(false, {}, 8 + 4 * kFrames + 1000) + Chunk("note", "abcdefgh", {}, true), kFrames + 4,
         cutShort + "4804 of 5050" + cutShortEnd},
        {"aiff-ssnd-all-ones-like-chunks.aiff", Aiff(false, {}, 0xFFFFFFFF, 0, LikeChunks(4 * kFrames, 4, 4)),
         kFrames, cutShort + "4800 of 1073741821" + cutShortEnd},
        {"aiff-ssnd-beyond-then-anno-to-the-end.aiff",
         Aiff(false, {}, 8 + 4 * kFrames + 1000) + "ANNO" + Number(0xFFFFFFFF, 4) + "made", kFrames,
         cutShort + "4800 of 5050" + cutShortEnd, toTheEnd("ANNO", 19254, 12)},
        {"aifc-ssnd-all-ones-like-chunks.aifc", Aiff(true, {}, 0xFFFFFFFF, 0, LikeChunks(4 * kFrames, 4, 4)),
         kFrames, cutShort + "4800 of 1073741821" + cutShortEnd},
        {"aiff-then-a-second-ssnd.aiff",
         Aiff(false) + Chunk("SSND", Number(0, 8) + Pcm16BigEndian().substr(0, 16), {}, true), kFrames,
         " holds a second SSND chunk after the first, which was left out"},
        {"aifc-half.aifc", Half(Aiff(true)), 2391, cutShort + "2391 of 4800" + cutShortEnd},
        // The SSND chunk's offset puts 64 bytes more before the samples, which its size counts.
        {"aiff-ssnd-offset.aiff", Aiff(false, {}, {}, 64), kFrames, ""},
        {"aiff-ssnd-offset-half.aiff", Half(Aiff(false, {}, {}, 64)), 2385,
         cutShort + "2385 of 4800" + cutShortEnd},
        {"w64.w64", W64(), kFrames, ""},
        {"w64-half.w64", Half(W64()), 2348, cutShort + "2348 of 4800" + cutShortEnd},
        {"w64-2^63-1.w64", W64(0x7FFFFFFFFFFFFFFF), kFrames,
         cutShort + "4800 of 9223372036854775783" + cutShortEnd},
        {"w64-beyond-then-a-list.w64", W64(24 + kFrames + 1000) + W64Chunk("list", "INFO", {}, kW64ListGuid),
         kFrames, cutShort + "4800 of 5800" + cutShortEnd},
        // A W64 id is a whole GUID: "list" with the rest of another's is none, and its 32 bytes are audio.
        {"w64-beyond-then-a-made-up-list.w64", W64(24 + kFrames + 1000) + W64Chunk("list", "INFO"),
         kFrames + 32, cutShort + "4832 of 5800" + cutShortEnd},
        {"w64-2^63-1-like-chunks.w64", W64(0x7FFFFFFFFFFFFFFF, LikeChunks(kFrames, 16, 8)), kFrames,
         cutShort + "4800 of 9223372036854775783" + cutShortEnd},
        // The markers' chunk after the samples, at 104 + 4800, its size all ones: its GUID, which begins
        // with no characters, is named whole.
        {"w64-beyond-then-markers-to-the-end.w64",
         W64(24 + kFrames + 1000) +
             std::string("\x56\x62\xF7\xAB\x39\x28\xD4\x11\x86\xD8\x00\xC0\x4F\x8E\xDB\x8A", 16) +
             Number(~0ull, 8),
         kFrames, cutShort + "4800 of 5800" + cutShortEnd,
         toTheEnd("ABF76256-2839-11D4-86D8-00C04F8EDB8A", 4904, 24)},
        // The data's size says where the samples end, though the library reads on to the file's end.
        {"w64-then-a-chunk.w64",
         LibraryWritten(dir.File("w"), SF_FORMAT_W64) + W64Chunk("levl", after.substr(24)), kFrames, ""},
        {"w64-then-a-second-data.w64", W64() + W64Chunk("data", bytes.substr(0, 8)), kFrames, secondData},
        // ADPCM as the library writes it (8178 frames of IMA, 8168 of MS, as it counts the file alone):
        // MS ADPCM's fact count, of 8 bytes at 144, is 2^63 - 10001, a count no frame count can be, which
        // says nothing; a count past 32 bits is the header's own, all 8 bytes. Compressed samples end where
        // the data's size says too, though the library reads them on to the file's end (stray bytes after
        // them were a block of noise).
        {"w64-ms-adpcm.w64", LibraryWritten(dir.File("w"), SF_FORMAT_W64 | SF_FORMAT_MS_ADPCM), 8168, ""},
        {"w64-ms-adpcm-count-2^33+1.w64",
         LibraryWritten(dir.File("w"), SF_FORMAT_W64 | SF_FORMAT_MS_ADPCM, 144, Number((1ull << 33) + 1, 8)),
         8168, cutShort + "8168 of 8589934593" + cutShortEnd},
        {"w64-ima-adpcm-then-stray-bytes.w64",
         LibraryWritten(dir.File("w"), SF_FORMAT_W64 | SF_FORMAT_IMA_ADPCM) + "xyz", 8178, ""},
        // A chunk whose GUID only begins as data's (with the rest of list's) is another chunk: no data
        // before the data, nor a second one after it.
        {"w64-data-of-another-guid-before.w64",
         W64({}, bytes, W64Chunk("data", bytes.substr(0, 16), {}, kW64ListGuid)), kFrames, ""},
        {"w64-then-data-of-another-guid.w64", W64() + W64Chunk("data", bytes.substr(0, 8), {}, kW64ListGuid),
         kFrames, ""},
        // Nor is one whose GUID differs from data's or list's in one byte alone: its last, or the first
        // after the name.
        {"w64-data-of-a-guid-off-in-its-last-byte-before.w64",
         W64({}, bytes, W64Chunk("data", bytes.substr(0, 16), {}, OneByteOff(kW64Guid, 11))), kFrames, ""},
        {"w64-data-of-a-guid-off-after-its-name-before.w64",
         W64({}, bytes, W64Chunk("data", bytes.substr(0, 16), {}, OneByteOff(kW64Guid, 0))), kFrames, ""},
        {"w64-then-data-of-a-guid-off-in-its-last-byte.w64",
         W64() + W64Chunk("data", bytes.substr(0, 8), {}, OneByteOff(kW64Guid, 11)), kFrames, ""},
        {"w64-beyond-then-a-list-of-a-guid-off-in-its-last-byte.w64",
         W64(24 + kFrames + 1000) + W64Chunk("list", "INFO", {}, OneByteOff(kW64ListGuid, 11)), kFrames + 32,
         cutShort + "4832 of 5800" + cutShortEnd},
        {"caf-half.caf", Half(Caf()), 2391, cutShort + "2391 of 4800" + cutShortEnd},
        // A size of all ones says the data runs to the file's end.
        {"caf-to-the-end.caf", Caf(0xFFFFFFFFFFFFFFFF), kFrames, ""},
        {"caf-to-the-end-like-chunks.caf", Caf(0xFFFFFFFFFFFFFFFF, "", "", LikeChunks(4 * kFrames, 4, 8)),
         kFrames, ""},
        {"caf-then-a-second-data.caf",
         Caf({}, "", "data" + Number(4 + 16, 8, true) + Number(0, 4) + Pcm16BigEndian().substr(0, 16)),
         kFrames, secondData},
        {"caf-to-the-end-then-a-chunk.caf",
         Caf(0xFFFFFFFFFFFFFFFF, "", "free" + Number(20, 8, true) + std::string(20, '\0')), kRefused,
         " is damaged: its data's size says it runs to the end, but a chunk follows it"},
        {"caf-to-the-end-then-a-chunk-to-the-end.caf",
         Caf(0xFFFFFFFFFFFFFFFF, "", "free" + Number(~0ull, 8, true)), kRefused,
         " is damaged: its data's size says it runs to the end, but a chunk follows it"},
        // A data size past the end is a file cut short, whatever follows; the chunks after the samples,
        // one or a run of them to the end, are no audio. 1000 bytes more declare 250 frames more.
        {"caf-beyond-then-a-chunk.caf", Caf(4 + 4 * kFrames + 1000, "", cafAfterData), kFrames,
         cutShort + "4800 of 5050" + cutShortEnd},
        {"caf-beyond-then-chunks.caf",
         Caf(4 + 4 * kFrames + 1000, "", cafAfterData + "info" + Number(~0ull, 8, true) + "text"), kFrames,
         cutShort + "4800 of 5050" + cutShortEnd, toTheEnd("info", 19284, 16)},
        // A chunk before the data whose size no sum may take; the library finds no data.
        {"caf-chunk-2^63-1.caf", Caf({}, "free" + Number(0x7FFFFFFFFFFFFFFF, 8, true) + std::string(8, '\0')),
         kRefused, " is damaged or not an audio file: Supported file format but file is malformed."},
        {"au-beyond.au", Au(0x7FFFFFF0), kFrames, cutShort + "4800 of 2147483632" + cutShortEnd},
        // (4824 / 2 - 24) for AU, (19248 / 2 - 48) / 2 for 16SV, (19328 / 2 - 128) / 2 for AVR, 4832 / 2 - 32
        // for WVE, (9643 / 2 - 42) / 2 for VOC, (10624 / 2 - 1024) / 2 for NIST, and in a dump of 120
        // packets, 59 whole ones of 40 frames.
        {"au-little-endian-half.au", Half(Au(kFrames, "dns.", false)), 2388,
         cutShort + "2388 of 4800" + cutShortEnd},
        {"8svx-body-beyond.svx", Svx(false, 0x7FFFFFF0), kFrames,
         cutShort + "4800 of 2147483632" + cutShortEnd},
        {"8svx-body-beyond-then-a-chunk.svx", Svx(false, kFrames + 1000) + anno, kFrames,
         cutShort + "4800 of 5800" + cutShortEnd},
        {"8svx-body-all-ones-like-chunks.svx", Svx(false, 0xFFFFFFFF, LikeChunks(kFrames, 4, 4)), kFrames,
         cutShort + "4800 of 4294967295" + cutShortEnd},
        {"8svx-body-all-ones-then-anno-to-the-end.svx",
         Svx(false, 0xFFFFFFFF) + "ANNO" + Number(0xFFFFFFFF, 4) + "made", kFrames,
         cutShort + "4800 of 4294967295" + cutShortEnd, toTheEnd("ANNO", 4848, 12)},
        {"8svx-then-a-chunk.svx", Svx(false) + anno, kFrames, ""},
        {"8svx-then-a-second-body.svx", Svx(false) + Chunk("BODY", bytes.substr(0, 4), {}, true), kFrames,
         " holds a second BODY chunk after the first, which was left out"},
        {"16sv-half.svx", Half(Svx(true)), 4788, cutShort + "4788 of 9600" + cutShortEnd},
        {"avr-half.avr", Half(Avr()), 4768, cutShort + "4768 of 9600" + cutShortEnd},
        {"wve-half.wve", Half(Wve()), 2384, cutShort + "2384 of 4800" + cutShortEnd},
        {"voc-half.voc", Half(Voc()), 2389, cutShort + "2389 of 4800" + cutShortEnd},
        // Blocks that carry the samples on, whose headers are no audio; cut in half, in the third block,
        // which holds (9659 / 2 - 42 - 2 * 4) / 2 frames of the three blocks' 3072; text and a marker after
        // the samples; silence and repeats, which are refused by name; a block of a type not known, which is
        // samples.
        {"voc-blocks.voc", Voc({1024, 1024, 1024, 1024, 704}), kFrames, ""},
        {"voc-blocks-half.voc", Half(Voc({1024, 1024, 1024, 1024, 704})), 2389,
         cutShort + "2389 of 3072" + cutShortEnd},
        {"voc-text-after.voc", Voc({kFrames}, "\x05" + Number(6, 3) + std::string("text\0\0", 6)), kFrames,
         ""},
        {"voc-marker-after.voc", Voc({kFrames}, "\x04" + Number(2, 3) + Number(1, 2)), kFrames, ""},
        {"voc-silence-between.voc", Voc({1024}, "\x03" + Number(3, 3) + Number(4800, 2) + Number(0x83, 1)),
         kRefused, goesOnIn("a block of silence (type 3)")},
        {"voc-repeat-between.voc", Voc({1024}, "\x06" + Number(2, 3) + Number(1, 2) + Voc8BitMore(0, 8)),
         kRefused, goesOnIn("a block that starts a repeat (type 6)")},
        {"voc-repeat-end-between.voc", Voc({1024}, "\x07" + Number(0, 3) + Voc8BitMore(0, 8)), kRefused,
         goesOnIn("a block that ends a repeat (type 7)")},
        {"voc-type-10-between.voc", Voc({1024}, "\x0A" + Number(4, 3) + std::string(4, '\x7F')), 1024 + 4,
         ""},
        // After the end's 0, a padded copy's zeros and stray bytes are no samples (8-bit samples' zeros
        // would be full-scale DC), and a warning names them from where they start, the byte after the 0;
        // a tag there is walked past, and said nothing of.
        {"voc-8-bit-then-zeros.voc", VocOf(Voc8Bit(0, 3000)) + std::string(128, '\0'), 3000,
         UnreadAfterVocEnd(128, VocOf(Voc8Bit(0, 3000)).size())},
        {"voc-8-bit-then-an-id3v1-tag.voc", VocOf(Voc8Bit(0, 3000)) + ostrel::test::Id3v1(), 3000, ""},
        {"voc-8-bit-then-a-stray-byte.voc", VocOf(Voc8Bit(0, 3000)) + "x", 3000,
         UnreadAfterVocEnd(1, VocOf(Voc8Bit(0, 3000)).size())},
        {"voc-blocks-then-stray-bytes.voc", Voc({1024, 1024, 1024, 1024, 704}) + "xyz", kFrames,
         UnreadAfterVocEnd(3, Voc({1024, 1024, 1024, 1024, 704}).size())},
        // 8-bit samples in a block of type 1, carried on in one of type 2 or in one of type 1 of the same
        // format (sox reads all 3000), or, for two channels, after a block of type 8. Cut in half, a single
        // block holds 3033 / 2 - 32 frames and two 3037 / 2 - 32 - 4; samples of another rate are refused.
        {"voc-8-bit-blocks.voc", VocOf(Voc8Bit(0, 1000) + Voc8BitMore(1000, 2000)), 3000, ""},
        {"voc-8-bit-format-again.voc", VocOf(Voc8Bit(0, 1000) + Voc8Bit(1000, 2000)), 3000, ""},
        {"voc-8-bit-stereo-blocks.voc", VocOf(VocStereo8k() + Voc8Bit(0, 2000) + Voc8BitMore(2000, 2800)),
         2400, ""},
        {"voc-8-bit-half.voc", Half(VocOf(Voc8Bit(0, 3000))), 1484, cutShort + "1484 of 3000" + cutShortEnd},
        {"voc-8-bit-blocks-half.voc", Half(VocOf(Voc8Bit(0, 1000) + Voc8BitMore(1000, 2000))), 1482,
         cutShort + "1482 of 3000" + cutShortEnd},
        // Cut in the lead bytes of a later block of type 1, at 26 + 1006 + 4 + 1: its size declares its
        // samples after the 2 lead bytes it counts too.
        {"voc-8-bit-cut-in-a-later-format.voc", VocOf(Voc8Bit(0, 1000) + Voc8Bit(1000, 2000)).substr(0, 1037),
         1000, cutShort + "1000 of 3000" + cutShortEnd},
        {"voc-8-bit-other-rate.voc", VocOf(Voc8Bit(0, 1000) + Voc8Bit(1000, 2000, 156)), kRefused,
         otherFormat(1, "rate 10000 Hz after 8000 Hz")},
        // Blocks of samples are one stream only where rate, bits, channels and coding all match: one
        // pair differs in each alone, one in two, each named.
        {"voc-other-rate.voc",
         VocOf(Voc9(8000, 8, 1, 6, bytes.substr(0, 1000)) + Voc9(16000, 8, 1, 6, bytes)), kRefused,
         otherFormat(9, "rate 16000 Hz after 8000 Hz")},
        {"voc-other-bits.voc",
         VocOf(Voc9(8000, 8, 1, 6, bytes.substr(0, 1000)) + Voc9(8000, 16, 1, 6, bytes)), kRefused,
         otherFormat(9, "bits 16 after 8")},
        {"voc-other-channels.voc",
         VocOf(Voc9(8000, 16, 1, 4, bytes.substr(0, 1000)) + Voc9(8000, 16, 2, 4, bytes)), kRefused,
         otherFormat(9, "channels 2 after 1")},
        {"voc-other-coding.voc",
         VocOf(Voc9(8000, 8, 1, 6, bytes.substr(0, 1000)) + Voc9(8000, 8, 1, 7, bytes)), kRefused,
         otherFormat(9, "coding u-law after A-law")},
        {"voc-other-rate-and-channels.voc",
         VocOf(Voc9(8000, 16, 1, 4, bytes.substr(0, 1000)) + Voc9(11025, 16, 2, 4, bytes)), kRefused,
         otherFormat(9, "rate 11025 Hz after 8000 Hz, channels 2 after 1")},
        // Codings the library does not decode as sox does, in a block of type 1 or 9, and a block of type 8
        // whose mode byte of 255 gives 256 channels.
        {"voc-4-bit-adpcm.voc", VocOf(VocBlock(1, Number(131, 1) + Number(1, 1) + bytes)), kRefused,
         " is not read: its samples are Creative 4-bit ADPCM" + notRendered},
        {"voc-4-bit-adpcm-in-type-9.voc", VocOf(Voc9(8000, 4, 1, 1, bytes)), kRefused,
         " is not read: its samples are Creative 4-bit ADPCM" + notRendered},
        {"voc-2.6-bit-adpcm.voc", VocOf(Voc9(8000, 3, 1, 2, bytes)), kRefused,
         " is not read: its samples are Creative 2.6-bit ADPCM" + notRendered},
        {"voc-2-bit-adpcm.voc", VocOf(Voc9(8000, 2, 1, 3, bytes)), kRefused,
         " is not read: its samples are Creative 2-bit ADPCM" + notRendered},
        {"voc-16-to-4-bit-adpcm.voc", VocOf(Voc9(8000, 4, 1, 0x200, bytes)), kRefused,
         " is not read: its samples are Creative 16-bit-to-4-bit ADPCM" + notRendered},
        {"voc-coding-5.voc", VocOf(Voc9(8000, 8, 1, 5, bytes)), kRefused,
         " is not read: its samples are in an unknown coding (5)" + notRendered},
        {"voc-256-channels.voc",
         VocOf(VocBlock(8, Number(65536 - 16000, 2) + Number(0, 1) + Number(255, 1)) + Voc8Bit(0, 1000)),
         kRefused, " is not read: its samples are of 256 channels" + notRendered},
        // A block of type 8 whose coding is not that of the block of type 1 after it, which sox reads:
        // 16-bit samples where it reads 8-bit ones, and A-law where it reads PCM. The block of type 8 gives
        // the format of a block of type 1 alone, not that of one of type 9.
        {"voc-16-bit-type-8-then-8-bit-type-1.voc", VocOf(VocExtended(4) + Voc8Bit(0, 1000)), kRefused,
         " is not read: its samples are 16-bit signed PCM" + byType8 + "8-bit unsigned PCM" + byType1},
        {"voc-a-law-type-8-then-pcm-type-1.voc", VocOf(VocExtended(6) + Voc8Bit(0, 1000)), kRefused,
         " is not read: its samples are A-law" + byType8 + "8-bit unsigned PCM" + byType1},
        {"voc-type-8-then-type-9.voc", VocOf(VocExtended(4) + Voc9(8000, 8, 1, 0, bytes)), kFrames, ""},
        {"nist-half.nist", Half(Nist()), 2144, cutShort + "2144 of 4800" + cutShortEnd},
        // A count of more digits than 64 bits hold is no count.
        {"nist-count-of-20-digits.nist", Nist("99999999999999999999"), kFrames, ""},
        {"sds.sds", Sds(), kFrames, ""},
        {"sds-half.sds", Half(Sds()), 2360, cutShort + "2360 of 4800" + cutShortEnd},
        // As the library writes them: a MAT4 file's samples start at 68, a MAT5 file's at 264 and an
        // MPC2K file's at 42, so of their 9600 bytes (9668 / 2 - 68) / 2, (9864 / 2 - 264) / 2 and
        // (9642 / 2 - 42) / 2 frames are held in half the file. Their frame counts, at 47 (the samples'
        // columns), 236 (the same) and 30 (the sample's end), are set beyond the file.
        {"mat4.mat", LibraryWritten(dir.File("w"), SF_FORMAT_MAT4), kFrames, ""},
        {"mat4-half.mat", Half(LibraryWritten(dir.File("w"), SF_FORMAT_MAT4)), 2383,
         cutShort + "2383 of 4800" + cutShortEnd},
        {"mat4-big-endian-half.mat", Half(LibraryWritten(dir.File("w"), SF_FORMAT_MAT4 | SF_ENDIAN_BIG)),
         2383, cutShort + "2383 of 4800" + cutShortEnd},
        {"mat4-2^31-1.mat", LibraryWritten(dir.File("w"), SF_FORMAT_MAT4, 47, Number(0x7FFFFFFF, 4)), kFrames,
         cutShort + "4800 of 2147483647" + cutShortEnd},
        {"mat5.mat", LibraryWritten(dir.File("w"), SF_FORMAT_MAT5), kFrames, ""},
        {"mat5-half.mat", Half(LibraryWritten(dir.File("w"), SF_FORMAT_MAT5)), 2334,
         cutShort + "2334 of 4800" + cutShortEnd},
        {"mat5-big-endian-half.mat", Half(LibraryWritten(dir.File("w"), SF_FORMAT_MAT5 | SF_ENDIAN_BIG)),
         2334, cutShort + "2334 of 4800" + cutShortEnd},
        {"mat5-all-ones.mat", LibraryWritten(dir.File("w"), SF_FORMAT_MAT5, 236, Number(0xFFFFFFFF, 4)),
         kFrames, cutShort + "4800 of 4294967295" + cutShortEnd},
        {"mpc2k.snd", LibraryWritten(dir.File("w"), SF_FORMAT_MPC2K), kFrames, ""},
        {"mpc2k-half.snd", Half(LibraryWritten(dir.File("w"), SF_FORMAT_MPC2K)), 2389,
         cutShort + "2389 of 4800" + cutShortEnd},
        // Fixed headers' counts, and an XI file's size, say where the samples end, though the library
        // reads on.
        {"avr-then-bytes.avr", Avr() + after, 2 * kFrames, ""},
        {"wve-then-bytes.wve", Wve() + after, kFrames, ""},
        {"nist-then-bytes.nist", Nist() + after, kFrames, ""},
        {"mat5-then-bytes.mat", LibraryWritten(dir.File("w"), SF_FORMAT_MAT5) + after, kFrames, ""},
        {"mpc2k-then-bytes.snd", LibraryWritten(dir.File("w"), SF_FORMAT_MPC2K) + after, kFrames, ""},
        {"xi-then-bytes.xi", LibraryWritten(dir.File("w"), xi, 298, Number(9600, 4)) + after, kFrames, ""},
        // An XI file's samples start at 338; the library writes its length as 0, which declares nothing.
        {"xi-unknown-half.xi", Half(LibraryWritten(dir.File("w"), xi)), 2315, ""},
        {"xi.xi", LibraryWritten(dir.File("w"), xi, 298, Number(9600, 4)), kFrames, ""},
        {"xi-half.xi", Half(LibraryWritten(dir.File("w"), xi, 298, Number(9600, 4))), 2315,
         cutShort + "2315 of 4800" + cutShortEnd},
        {"xi-2^31-1.xi", LibraryWritten(dir.File("w"), xi, 298, Number(0x7FFFFFFF, 4)), kFrames,
         cutShort + "4800 of 1073741823" + cutShortEnd},
        {"mpc2k-2^31-1.snd", LibraryWritten(dir.File("w"), SF_FORMAT_MPC2K, 30, Number(0x7FFFFFFF, 4)),
         kFrames, cutShort + "4800 of 2147483647" + cutShortEnd},
        // MPEG layer III as the library writes it (1920 bytes): a Xing frame that counts the frames, then
        // frames of varying size. Cut after 1536 bytes, which hold 3 frames of 1152 samples less the 1105
        // of the encoder's and decoder's delay, and in its first frame after the Xing frame.
        {"mp3.mp3", LibraryWritten(dir.File("w"), mp3), kFrames, ""},
        {"mp3-cut.mp3", LibraryWritten(dir.File("w"), mp3).substr(0, 1536), 2351,
         cutShort + "2351 of 4800" + cutShortEnd},
        {"mp3-first-frame.mp3", LibraryWritten(dir.File("w"), mp3).substr(0, 500), kRefused,
         " is damaged or cut short: it holds no MPEG audio frame that can be decoded"},
        // At 44.1 kHz and 64 kbps, constant, the library writes an Info frame, then 6 frames of 208 bytes
        // or, padded, 209. Without the count the stream's length is only estimated, from the first frame's
        // bytes: every frame is rendered, 6 of 1152 samples.
        {"mp3-without-count.mp3", WithoutFirstFrame(Written(dir.File("w"), mp3, 44100, true)), 6912, ""},
        // At a variable bitrate the first frame's bytes say nothing of the rest: the frames are counted.
        {"mp3-vbr-without-count.mp3", WithoutFirstFrame(Written(dir.File("w"), mp3, 44100)), 6912, ""},
        // An Info frame counts the frames as a Xing frame does; a Xing frame without its count leaves them
        // to be counted, and its encoder's delay is then not known (the Xing tag stands at 21, its flags' low
        // byte at 28).
        {"mp3-info.mp3", Written(dir.File("w"), mp3, 44100, true), kFrames, ""},
        {"mp3-xing-without-count.mp3", std::string(vbrAt44k).replace(28, 1, 1, '\x0E'), 6912, ""},
        // A count below the frames held ends the counted audio where the decoder ends it, gapless, and
        // the frames past it are audio whole, as the decoder gives them (its 4 bytes stand at 29): 1 of the
        // 6 frames holds none of the audio (1152 samples less the 1105 of the encoder's and decoder's
        // delay), then 5 of 1152; 3 hold 1344 (less the 1007 of padding at the end too), then 3 of 1152.
        // Joined, as by cat, one file's Info frame counts its own frames, and the other's follow, its Info
        // frame among them (7 of 1152), after its tag. A count of 0 is none: the frames are counted.
        {"mp3-xing-1.mp3", std::string(vbrAt44k).replace(29, 4, Number(1, 4, true)), 5760, ""},
        {"mp3-xing-3.mp3", std::string(vbrAt44k).replace(29, 4, Number(3, 4, true)), 1344 + 3456, ""},
        {"mp3-info-joined.mp3", cbrAt44k + Id3(20) + cbrAt44k, kFrames + 8064, ""},
        {"mp3-xing-0.mp3", std::string(vbrAt44k).replace(29, 4, Number(0, 4, true)), 6912, ""},
        // A VBRI frame holds no audio, and its count is no length: no decoder ends the audio there. Every
        // frame is rendered, where it counts 3 and in two files joined, whose second VBRI frame the
        // decoder reads as audio; a count above the frames held says the file is cut short. Without a
        // count, or in a version not known, the frames are counted. Its first 1536 bytes hold 3 whole
        // frames after it.
        {"mp3-vbri.mp3", WithVbriFrame(vbrAt44k, 6), 6912, ""},
        {"mp3-vbri-3.mp3", WithVbriFrame(vbrAt44k, 3), 6912, ""},
        {"mp3-vbri-joined.mp3", WithVbriFrame(vbrAt44k, 6) + WithVbriFrame(vbrAt44k, 6), 2 * 6912 + 1152, ""},
        {"mp3-vbri-60.mp3", WithVbriFrame(vbrAt44k, 60), 6912, cutShort + "6912 of 69120" + cutShortEnd},
        {"mp3-vbri-cut.mp3", WithVbriFrame(vbrAt44k, 6).substr(0, 1536), 3456,
         cutShort + "3456 of 6912" + cutShortEnd},
        {"mp3-vbri-without-count.mp3", WithVbriFrame(vbrAt44k, 0), 6912, ""},
        {"mp3-vbri-version-2.mp3", WithVbriFrame(vbrAt44k, 6, 2), 6912, ""},
        // ID3v2 tags before the first frame: of 0 or 1 byte, with a footer (version 4), one after the other,
        // with bytes after them that their size leaves out, and with the footer's flag where it means
        // nothing (version 3); an ID3v1 tag after an APE tag at the end. Cut short, the stream still
        // says so, and a file cut short in a tag is refused naming the tag's end and the file's.
        {"mp3-id3-0.mp3", Id3(0) + mp3At48k, kFrames, ""},
        {"mp3-id3-1.mp3", Id3(1) + mp3At48k, kFrames, ""},
        {"mp3-id3v2.4-footer.mp3", Id3WithFooter(20) + mp3At48k, kFrames, ""},
        {"mp3-id3-twice.mp3", Id3(20) + Id3(0, 4) + mp3At48k, kFrames, ""},
        {"mp3-id3-then-bytes.mp3", Id3(20) + std::string(7, '\0') + "junk" + mp3At48k, kFrames, ""},
        {"mp3-id3v2.3-footer-flag.mp3", Id3(20, 3, 0x10) + mp3At48k, kFrames, ""},
        {"mp3-ape-id3v1-at-the-end.mp3",
         mp3At48k + "APETAGEX" + Number(2000, 4) + Number(32, 4) + Number(0, 4) + Number(0, 4) +
             Number(0, 8) + "TAG" + std::string(125, ' '),
         kFrames, ""},
        {"mp3-id3-cut.mp3", (Id3(0) + mp3At48k).substr(0, 10 + 1536), 2351,
         cutShort + "2351 of 4800" + cutShortEnd},
        {"mp3-id3-cut-in-the-tag.mp3", Id3(100).substr(0, 60), kRefused,
         " is damaged or cut short: its ID3v2 tag at byte 0 says it ends at byte 110, and the file ends at "
         "byte 60"},
        // A file that no reader recognises is looked through for MPEG audio's first frame, after up to
        // 64 KiB of other bytes, as decoders look. A file that libsndfile or the chunk reader recognises
        // is read as that, whatever its bytes hold, or refused: a PVF file of 16-bit samples, a damaged
        // FLAC file, a CAF file without its desc chunk, which only the chunk reader knows.
        {"mp3-after-64-KiB.mp3", std::string(64 * 1024, '\0') + mp3At48k, kFrames, ""},
        {"mp3-after-more.mp3", std::string(64 * 1024 + 1, '\0') + mp3At48k, kRefused,
         " is damaged or not an audio file: Format not recognised."},
        {"mp3-in-pvf.pvf", "PVF1\n1 48000 16\n" + mp3At48k, int(mp3At48k.size() / 2), ""},
        {"mp3-in-damaged-flac.flac", "fLaC" + std::string(40, '\0') + mp3At48k, kRefused,
         " is damaged or not an audio file: File contains data in an unimplemented format."},
        {"mp3-in-caf-without-desc.caf",
         "caff" + Number(1, 2, true) + Number(0, 2, true) + "data" + Number(4 + mp3At48k.size(), 8, true) +
             Number(0, 4) + mp3At48k,
         kRefused, " is damaged or not an audio file: Format not recognised."},
    };
}

// The families of containers whose rows each render as one test (one a suffix of the rows' names), so
// that the whole table takes the time of its longest family; a family of many rows in parts, each of
// which takes every parts-th of its rows from the part-th on.
struct HeaderFamily {
    std::string_view suffix;
    int part = 0;
    int parts = 1;
};
constexpr HeaderFamily kHeaderFamilies[] = {
    {"wav", 0, 3}, {"wav", 1, 3}, {"wav", 2, 3}, {"flac"}, {"aiff"}, {"aifc"}, {"w64", 0, 2},
    {"w64", 1, 2}, {"caf"},       {"au"},        {"svx"},  {"avr"},  {"wve"},  {"voc"},
    {"nist"},      {"sds"},       {"mat"},       {"snd"},  {"xi"},   {"mp3"},  {"pvf"}};

// As test names show a family: its suffix, and its part where it has several ("wav 1 of 3").
void PrintTo(const HeaderFamily& family, std::ostream* out)
{
    *out << family.suffix;
    if (family.parts > 1) {
        *out << " " << family.part + 1 << " of " << family.parts;
    }
}

std::string_view SuffixOf(std::string_view name)
{
    return name.substr(name.rfind('.') + 1);
}

class LyingHeaders : public ::testing::TestWithParam<HeaderFamily> {};

// The rows of one family's part render as the table says; every row is of a family.
TEST_P(LyingHeaders, RenderWhatTheFileHolds)
{
    TempDir dir("lying");
    bool any = false;
    int ofTheFamily = 0;
    for (const LyingHeaderRow& c : LyingHeaderRows(dir)) {
        ASSERT_NE(std::ranges::find(kHeaderFamilies, SuffixOf(c.name), &HeaderFamily::suffix),
                  std::end(kHeaderFamilies))
            << c.name << " is of no family";
        if (SuffixOf(c.name) != GetParam().suffix || ofTheFamily++ % GetParam().parts != GetParam().part) {
            continue;
        }
        any = true;
        const std::string in = dir.File(c.name), out = dir.File("out.wav");
        if (c.frames == kRefused) {
            std::ofstream(in, std::ios::binary) << c.file;
            std::filesystem::remove(out);
            const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
            EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.out;
            EXPECT_EQ(run.out, "ostrel-host: " + in + c.warning + "\n") << c.name;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
            continue;
        }
        if (c.file.empty()) {
            const bool unknown = c.warning.empty();
            const std::string flac = FlacDeclaring(in, unknown ? 0 : (std::uint64_t(1) << 36) - 1);
            ASSERT_FALSE(flac.empty());
            std::ofstream(in, std::ios::binary | std::ios::trunc) << flac;
        } else {
            std::ofstream(in, std::ios::binary) << c.file;
        }
        std::filesystem::remove(out);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        if (run.exitCode != 0) {
            continue; // and on to the rows after it
        }
        EXPECT_EQ(FramesOf(out), c.frames) << c.name;
        EXPECT_EQ(ForeignLines(run.out), std::vector<std::string>{}) << c.name;
        const auto warnings = WarningLines(run.out);
        std::vector<std::string> expected;
        for (const std::string& warning : {c.before, c.warning}) {
            if (!warning.empty()) {
                expected.push_back("ostrel-host: warning: " + in + warning);
            }
        }
        EXPECT_EQ(warnings, expected) << c.name << "\n" << run.out;
    }
    EXPECT_TRUE(any) << "no row is of the family " << GetParam().suffix << ", part " << GetParam().part;
}

INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, LyingHeaders, ::testing::ValuesIn(kHeaderFamilies),
                         [](const ::testing::TestParamInfo<HeaderFamily>& info) {
                             const HeaderFamily& family = info.param;
                             return std::string(family.suffix) +
                                    (family.parts > 1 ? std::to_string(family.part + 1) : "");
                         });

// The 16-bit samples of a ramp of frames frames of the channels, then those of tail.
std::vector<short> RampThen(int frames, int channels, const std::vector<short>& tail = {})
{
    std::vector<short> samples;
    for (int i = 0; i < frames * channels; ++i) {
        samples.push_back(Ramp(i));
    }
    samples.insert(samples.end(), tail.begin(), tail.end());
    return samples;
}

// A VOC file as sox writes 16-bit samples at 8 kHz: one block of type 9 whose size counts 8 bytes fewer
// than its format and samples hold, then the end.
std::string SoxVoc16(int channels, const std::vector<short>& samples)
{
    std::string bytes;
    for (const short sample : samples) {
        bytes += Number(std::uint16_t(sample), 2);
    }
    std::string block = Voc9(8000, 16, channels, 4, bytes);
    return VocOf(block.replace(1, 3, Number(block.size() - 4 - 8, 3)));
}

// A VOC file and the samples it holds, which the output of a render bypassed is, with the one warning
// after the input's name that its bytes after the blocks' end bring ("" for none).
struct VocSamplesRow {
    const char* name;
    std::string file;
    int channels;
    std::vector<short> samples;
    bool libraryReads; // the library reads those same samples of the file as it is
    std::string warning = "";
};
void PrintTo(const VocSamplesRow& row, std::ostream* os)
{
    *os << row.name;
}

// A VOC file of a ramp of frames 16-bit mono frames in a block of type 9 whose size counts 8 bytes fewer
// than it holds, as sox writes it, its last 4 samples those of tail, then a block of type 2 that carries
// them on with the ramp's next frames, and the end.
std::string SoxVoc16ThenMore(int frames, const std::vector<short>& tail, int more)
{
    const std::string file = SoxVoc16(1, RampThen(frames, 1, tail));
    std::string bytes;
    for (const short sample : RampThen(frames + more, 1)) {
        bytes += Number(std::uint16_t(sample), 2);
    }
    return file.substr(0, file.size() - 1) + VocBlock(2, bytes.substr(std::size_t(2 * frames))) + '\0';
}

// Samples that follow a block's size, as sox's 16-bit blocks of type 9 have 8 such bytes, look like
// blocks: a type not known (177), with a size that reaches the end or not; a block of type 2 whose size
// runs past the end; the end's 0 before the last byte (in silence too); silence of a size that silence
// never has; a block of type 1 of a coding not known. None of them is a block, and the samples are those
// the library reads; where blocks follow such bytes, the samples go on in them.
const VocSamplesRow kVocSamplesRows[] = {
    {"blocks", Voc({1024, 1024, 3001 - 2048}), 1, RampThen(3001, 1), false},
    {"sox-mono", SoxVoc16(1, RampThen(1000, 1)), 1, RampThen(1000, 1), true},
    {"sox-type-177", SoxVoc16(1, RampThen(1000, 1, {0x10B1, 0x2030, 0x1111, 0x2222})), 1,
     RampThen(1000, 1, {0x10B1, 0x2030, 0x1111, 0x2222}), true},
    {"sox-type-177-to-the-end", SoxVoc16(1, RampThen(1000, 1, {0x04B1, 0, 0x1111, 0x2222})), 1,
     RampThen(1000, 1, {0x04B1, 0, 0x1111, 0x2222}), true},
    {"sox-type-2-past-the-end", SoxVoc16(1, RampThen(1000, 1, {0x4002, 0x1234, 0x1111, 0x2222})), 1,
     RampThen(1000, 1, {0x4002, 0x1234, 0x1111, 0x2222}), true},
    {"sox-type-0", SoxVoc16(1, RampThen(1000, 1, {0x0500, 0x1234, 0x1111, 0x2222})), 1,
     RampThen(1000, 1, {0x0500, 0x1234, 0x1111, 0x2222}), true},
    {"sox-zeros", SoxVoc16(1, RampThen(1000, 1, {0, 0, 0, 0})), 1, RampThen(1000, 1, {0, 0, 0, 0}), true},
    {"sox-silence-of-4-bytes", SoxVoc16(1, RampThen(1000, 1, {0x0403, 0, 0x1111, 0x2222})), 1,
     RampThen(1000, 1, {0x0403, 0, 0x1111, 0x2222}), true},
    {"sox-type-1-of-coding-5", SoxVoc16(1, RampThen(1000, 1, {0x0401, 0, 0x0583, 0x2211})), 1,
     RampThen(1000, 1, {0x0401, 0, 0x0583, 0x2211}), true},
    {"sox-type-177-then-more", SoxVoc16ThenMore(1000, {0x10B1, 0x2030, 0x1111, 0x2222}, 500), 1,
     [] {
         std::vector<short> samples = RampThen(1000, 1, {0x10B1, 0x2030, 0x1111, 0x2222});
         const std::vector<short> more = RampThen(1500, 1);
         samples.insert(samples.end(), more.begin() + 1000, more.end());
         return samples;
     }(),
     false},
    {"sox-stereo-type-177", SoxVoc16(2, RampThen(1000, 2, {0x10B1, 0x2030, 0x1111, 0x2222})), 2,
     RampThen(1000, 2, {0x10B1, 0x2030, 0x1111, 0x2222}), true},
    {"sox-stereo-type-2-past-the-end", SoxVoc16(2, RampThen(1000, 2, {0x4002, 0x1234, 0x1111, 0x2222})), 2,
     RampThen(1000, 2, {0x4002, 0x1234, 0x1111, 0x2222}), true},
    // After the end's 0, the bytes that copies and taggers add are no samples: a padded copy's zeros and
    // stray bytes, which a warning names from where they start (the byte after the 0: the size of the file
    // as written), and tags, walked past by their sizes: an ID3v1 tag, an APE tag before one. Where sox's
    // samples past its size are silence, its 0 and what follows may look like the end: the tags after the 0
    // that follows them tell it.
    {"sox-then-zeros", SoxVoc16(1, RampThen(1000, 1)) + std::string(128, '\0'), 1, RampThen(1000, 1), false,
     UnreadAfterVocEnd(128, SoxVoc16(1, RampThen(1000, 1)).size())},
    {"sox-then-stray-bytes", SoxVoc16(1, RampThen(1000, 1)) + "xyz", 1, RampThen(1000, 1), false,
     UnreadAfterVocEnd(3, SoxVoc16(1, RampThen(1000, 1)).size())},
    {"sox-then-an-id3v1-tag", SoxVoc16(1, RampThen(1000, 1)) + ostrel::test::Id3v1(), 1, RampThen(1000, 1),
     false},
    {"sox-then-ape-and-id3v1-tags",
     SoxVoc16(1, RampThen(1000, 1)) + ostrel::test::Ape(ostrel::test::ApeItem("Title", "Ostrel"), 1, true) +
         ostrel::test::Id3v1(),
     1, RampThen(1000, 1), false},
    {"sox-ending-in-silence-then-an-id3v1-tag",
     SoxVoc16(1, RampThen(1000, 1, {0, 0, 0, 0})) + ostrel::test::Id3v1(), 1, RampThen(1000, 1, {0, 0, 0, 0}),
     false},
    {"blocks-then-zeros", Voc({1024, 1024, 3001 - 2048}) + std::string(128, '\0'), 1, RampThen(3001, 1),
     false, UnreadAfterVocEnd(128, Voc({1024, 1024, 3001 - 2048}).size())},
};

// The 16-bit samples of a file as the library reads them.
std::vector<short> ReadByTheLibrary(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return {};
    }
    std::vector<short> samples(std::size_t(info.frames * info.channels));
    samples.resize(std::size_t(sf_read_short(file, samples.data(), sf_count_t(samples.size()))));
    sf_close(file);
    return samples;
}

class VocSamples : public ::testing::TestWithParam<VocSamplesRow> {};

// A VOC file renders its samples alone, each where it belongs: none of the headers between blocks is
// read as a sample, and none of the samples after a block's size is lost or taken for a block. The
// samples written are the oracle: bypassed, the output is the input, with no warning.
TEST_P(VocSamples, RenderAlone)
{
    const VocSamplesRow& row = GetParam();
    TempDir dir("voc");
    const std::string in = dir.File(std::string(row.name) + ".voc"), out = dir.File("out.wav");
    std::ofstream(in, std::ios::binary) << row.file;
    if (row.libraryReads) {
        EXPECT_EQ(ReadByTheLibrary(in), row.samples);
    }
    const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(WarningLines(run.out),
              row.warning.empty() ? std::vector<std::string>{}
                                  : std::vector<std::string>{"ostrel-host: warning: " + in + row.warning});
    int channels = 0;
    const std::vector<float> samples = ostrel::test::ReadWav(out, &channels);
    EXPECT_EQ(channels, row.channels);
    ASSERT_EQ(samples.size(), row.samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i], float(row.samples[i]) / 32768.0f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, VocSamples, ::testing::ValuesIn(kVocSamplesRows),
                         [](const ::testing::TestParamInfo<VocSamplesRow>& info) {
                             std::string name = info.param.name;
                             std::ranges::replace(name, '-', '_');
                             return name;
                         });

// Runs sox with the arguments, without a shell; whether it ended with exit code 0.
bool RunSox(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "sox");
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawnp(&pid, "sox", nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The samples' bytes in a VOC block of type 1 (rate 8000, as its time constant 131 gives it) and the
// coding, carried on in one of type 9 of the same format, whose bits the coding gives.
std::string VocType1Then9(int coding, int bits, const std::string& bytes)
{
    const std::size_t half = bytes.size() / 2;
    return VocOf(VocBlock(1, Number(131, 1) + Number(std::uint64_t(coding), 1) + bytes.substr(0, half)) +
                 Voc9(8000, bits, 1, coding, bytes.substr(half)));
}

// VOC files render, bypassed, the samples that sox reads, in their places and channels: 8-bit samples
// that go on in more blocks (for two channels after a block of type 8 again), and every coding the host
// renders, in a block of type 1 carried on in one of type 9 (which sox does not read on: it reads the same
// samples in one block of type 9), and where a block gives other bits than its coding's, which decides.
TEST(OstrelHostAudio, VocBlocksRenderTheSamplesSoxReads)
{
    TempDir dir("voc8");
    const std::string bytes = Bytes8().substr(0, 2400);
    const struct {
        const char* name;
        std::string file;
        std::size_t samples;
        std::string soxReads = ""; // the same samples in a file sox reads; "" for the file itself
    } cases[] = {
        {"more.voc", VocOf(Voc8Bit(0, 1000) + Voc8BitMore(1000, 2000)), 3000},
        {"format-again.voc", VocOf(Voc8Bit(0, 1000) + Voc8Bit(1000, 2000)), 3000},
        {"format-again-without-samples.voc",
         VocOf(Voc8Bit(0, 1000) + Voc8Bit(1000, 0) + Voc8BitMore(1000, 2000)), 3000},
        {"stereo.voc", VocOf(VocStereo8k() + Voc8Bit(0, 2000) + Voc8BitMore(2000, 2800)), 4800},
        {"stereo-format-again.voc",
         VocOf(VocStereo8k() + Voc8Bit(0, 2000) + VocStereo8k() + Voc8Bit(2000, 2800)), 4800},
        {"8-bit-type-1-then-9.voc", VocType1Then9(0, 8, bytes), 2400, VocOf(Voc9(8000, 8, 1, 0, bytes))},
        {"16-bit-type-1-then-9.voc", VocType1Then9(4, 16, bytes), 1200, VocOf(Voc9(8000, 16, 1, 4, bytes))},
        {"a-law-type-1-then-9.voc", VocType1Then9(6, 8, bytes), 2400, VocOf(Voc9(8000, 8, 1, 6, bytes))},
        {"u-law-type-1-then-9.voc", VocType1Then9(7, 8, bytes), 2400, VocOf(Voc9(8000, 8, 1, 7, bytes))},
        {"8-bit-in-16-bits.voc", VocOf(Voc9(8000, 16, 1, 0, bytes)), 2400},
    };
    for (const auto& c : cases) {
        const std::string in = dir.File(c.name), out = dir.File("out.wav"), sox = dir.File("sox.wav");
        const std::string soxIn = dir.File("sox.voc");
        std::ofstream(in, std::ios::binary) << c.file;
        std::ofstream(soxIn, std::ios::binary) << (c.soxReads.empty() ? c.file : c.soxReads);
        ASSERT_TRUE(RunSox({"-V1", soxIn, "-e", "floating-point", "-b", "32", sox})) << c.name;
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        if (run.exitCode != 0) {
            continue;
        }
        int channels = 0, soxChannels = 0;
        const std::vector<float> expected = ostrel::test::ReadWav(sox, &soxChannels);
        EXPECT_EQ(expected.size(), c.samples) << c.name;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected) << c.name;
        EXPECT_EQ(channels, soxChannels) << c.name;
    }
}

// The samples per channel of every frame of the MPEG stream of the bytes, as the decoder reads it alone
// from a file of them (written to path); with everyFrame false, those it gives, as a reader is given them
// (without a Xing or Info frame, and its count's delay and padding).
std::size_t FramesByMpg123(const std::string& path, const std::string& stream, bool everyFrame = true)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << stream;
    int channels = 0;
    const std::size_t samples = DecodedByMpg123(path, everyFrame, &channels).size();
    return channels > 0 ? samples / std::size_t(channels) : 0;
}

// Every sample of the frames that the decoder decodes of the file at path in the format of its first
// frame, those of frames of other formats among them left out.
std::vector<float> FirstFormatFramesByMpg123(const std::string& path)
{
    const std::vector<ostrel::test::DecodedMpegFrame> frames = ostrel::test::FramesDecodedByMpg123(path);
    std::vector<float> samples;
    for (const ostrel::test::DecodedMpegFrame& frame : frames) {
        if (frame.rate == frames.front().rate && frame.channels == frames.front().channels) {
            samples.insert(samples.end(), frame.samples.begin(), frame.samples.end());
        }
    }
    return samples;
}

// The bytes of the first count frames of the MPEG-1 stream, as their headers size them.
std::size_t FramesBytes(const std::string& mp3, int count)
{
    std::string rest = mp3;
    for (int k = 0; k < count; ++k) {
        rest = WithoutFirstFrame(rest);
    }
    return mp3.size() - rest.size();
}

// The MPEG-1 stream with the bytes between its first count frames and the rest.
std::string WithBytesAfterFrames(const std::string& mp3, int count, const std::string& bytes)
{
    return std::string(mp3).insert(FramesBytes(mp3, count), bytes);
}

// The warning, after the input's name, that the frames of the input's stream after byte at, where the
// decoder lost it, were left out.
std::string LostStream(std::size_t frames, std::size_t at)
{
    return ": " + std::to_string(frames) + " frames of the stream after byte " + std::to_string(at) +
           " were left out, where the decoder lost it";
}

// The warning, after the input's name, that the frames of another stream after byte at, of the stream
// named, were left out.
std::string OtherStream(std::size_t frames, const std::string& stream, std::size_t at)
{
    return ": " + std::to_string(frames) + " frames of another stream (" + stream + ") after byte " +
           std::to_string(at) + " were left out";
}

// MPEG-1 layer III frame headers at 48 kHz, 32 kbit/s, of two channels: stereo, joint stereo, dual
// channels, and stereo with a CRC after the header. Their frames are as long as kLayer3Header's.
const std::string kStereoHeader("\xFF\xFB\x14\x00", 4), kJointStereoHeader("\xFF\xFB\x14\x40", 4),
    kDualHeader("\xFF\xFB\x14\x80", 4), kStereoCrcHeader("\xFF\xFA\x14\x00", 4);

// The cases of the MPEG streams' table run in kMpegStreamParts tests, each case in one, so that each takes
// a part of the time.
constexpr int kMpegStreamParts = 3;
class AnMpegStream : public ::testing::TestWithParam<int> {};

// An MPEG stream behind ID3v2 tags and the bytes after them, behind other bytes, or behind a VBRI frame,
// renders, bypassed, the samples of its frames of audio, every one in its place, as the decoder itself
// reads them: from the same file behind tags, and from a file of the stream alone behind other bytes or
// a VBRI frame, which it would decode as audio. No warning is given. A stream goes on through frames of
// any two channels, but frames of another version, layer, rate, or one channel where it has two, are
// another stream, which the decoder ends the first at: the first alone renders, and a warning names each
// stream left out, the frames of all its frames, as the decoder reads it alone, and the bytes before it.
TEST_P(AnMpegStream, RendersItsAudioFramesAlone)
{
    TempDir dir("mpeg");
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::string xing = Written(dir.File("w"), mp3), vbr = Written(dir.File("w"), mp3, 44100);
    const std::string tagged = Id3WithFooter(20) + Id3(1) + "bytes" + xing;
    // A tag whose size takes two 7-bit bytes (1000 is 7 x 128 + 104), and whose body holds a run of
    // silent frames after 200 bytes: a size misread ends the tag before them or in the stream.
    const std::string framesInTag =
        Id3(1000, 3, 0, std::string(200, '\0') + SilentFrames(kLayer3Header, kLayer3Bytes, 4));
    const std::string layer1 = SilentFrames(kLayer1Header, kLayer1Bytes, 10),
                      layer2 = SilentFrames(kLayer2Header, kLayer2Bytes, 5);
    const std::string lonely = xing + std::string(100, '\0') + SilentFrames(kLayer3Header, kLayer3Bytes, 1);
    // Streams of other versions and rates, as the library writes them, each with a Xing frame (MPEG-2 at
    // 22050 Hz, MPEG-1 at 44100 Hz), and one without it (at 44100 Hz, 6 frames), and the frames that
    // each holds; silent frames of layer III, of one channel and of two.
    const std::string at22k = Written(dir.File("w"), mp3, 22050),
                      cbrAt44k = Written(dir.File("w"), mp3, 44100, true);
    const std::string withoutCount = WithoutFirstFrame(vbr);
    const std::size_t framesAt22k = FramesByMpg123(dir.File("w"), at22k),
                      framesAt44k = FramesByMpg123(dir.File("w"), vbr);
    // The Xing frame and first frame of audio of the stream at 44100 Hz, the Xing frame's count (at 29)
    // made 1.
    const std::string firstFrameCounted =
        vbr.substr(0, vbr.size() - WithoutFirstFrame(withoutCount).size()).replace(29, 4, Number(1, 4, true));
    const std::string layer3 = SilentFrames(kLayer3Header, kLayer3Bytes, 4),
                      stereo = SilentFrames(kStereoHeader, kLayer3Bytes, 4);
    const std::string mpeg1At44k = "MPEG-1 layer III at 44100 Hz, 1 channel",
                      mpeg2At22k = "MPEG-2 layer III at 22050 Hz, 1 channel";
    // Streams of one frame of layer II, then of layer III, one after the other: the first 16 after the
    // first stream are named, and the rest said in one warning.
    std::string alternating = layer3;
    std::vector<std::string> alternatingWarnings;
    for (int k = 0; k < 20; ++k) {
        const bool layer2Frame = k % 2 == 0;
        if (k < 16) {
            alternatingWarnings.push_back(OtherStream(1152,
                                                      layer2Frame ? "MPEG-1 layer II at 48000 Hz, 1 channel"
                                                                  : "MPEG-1 layer III at 48000 Hz, 1 channel",
                                                      alternating.size()));
        } else if (k == 16) {
            alternatingWarnings.push_back(": the streams after byte " + std::to_string(alternating.size()) +
                                          " were left out too");
        }
        alternating += layer2Frame ? SilentFrames(kLayer2Header, kLayer2Bytes, 1)
                                   : SilentFrames(kLayer3Header, kLayer3Bytes, 1);
    }
    // Other bytes between a stream's frames: the decoder looks through 1023 zeros, but not through 1024,
    // and loses its stream there; the frames it would have given after that byte, as it decodes the stream
    // without them, are named. Where a Xing or Info frame counts the stream, those are the frames up to the
    // count's end, less the encoder's padding, and those past it, and the file is not cut short. A single
    // header of another stream among zeros is a frame of another format, which the decoder decodes among
    // the stream's and which is left out, the stream going on after it. A first frame that other bytes or
    // another stream's frame follow, the decoder skips as other bytes, and a Xing frame's count with it.
    const std::string zeros1024(1024, '\0');
    const std::string zeros1024After2 = WithBytesAfterFrames(withoutCount, 2, zeros1024),
                      zeros1023After2 = WithBytesAfterFrames(withoutCount, 2, std::string(1023, '\0')),
                      zeros5000After2 = WithBytesAfterFrames(withoutCount, 2, std::string(5000, '\0')),
                      strayAfter2 = WithBytesAfterFrames(
                          withoutCount, 2, std::string(100, '\0') + kLayer3Header + std::string(100, '\0')),
                      xingByteThenZeros = WithBytesAfterFrames(WithBytesAfterFrames(vbr, 3, zeros1024), 1,
                                                               std::string(1, '\0'));
    // Silent frames: two, two and a single one between zeros that the decoder looks through, then zeros
    // that it does not, and two more before an ID3v1 tag at the end.
    const std::string silent = SilentFrames(kLayer3Header, kLayer3Bytes, 1);
    const std::string framesBetweenZeros = silent + silent + std::string(500, '\0') + silent + silent +
                                           std::string(600, '\0') + silent + zeros1024 + silent + silent +
                                           "TAG" + std::string(125, '\0');
    const std::size_t framesAfter2 =
        FramesByMpg123(dir.File("w"), withoutCount.substr(FramesBytes(withoutCount, 2)));
    const std::string xingZeros = WithBytesAfterFrames(xing, 3, zeros1024),
                      xingZerosCut = xingZeros.substr(0, xingZeros.size() - 10),
                      infoZerosThenPastCount = WithBytesAfterFrames(cbrAt44k, 3, zeros1024) + cbrAt44k,
                      vbriZeros = WithBytesAfterFrames(WithVbriFrame(vbr, 6), 3, zeros1024);
    // Its fourth and fifth frames made 1300 zeros, of no frames' lengths: the count alone tells the two lost.
    const std::string xingFramesZeroed =
        xing.substr(0, FramesBytes(xing, 3)) + std::string(1300, '\0') + xing.substr(FramesBytes(xing, 5));
    const std::size_t xingDecoded = FramesByMpg123(dir.File("w"), xingZeros, false),
                      xingCutHeld = FramesByMpg123(dir.File("w"), xing.substr(0, xing.size() - 10), false),
                      infoDecoded = FramesByMpg123(dir.File("w"), infoZerosThenPastCount, false);
    const struct {
        const char* name;
        std::string file, decoded; // what the decoder decodes
        std::size_t samples;
        std::vector<std::string> warnings = {}; // each after the input's name
        bool firstFormatOnly = false;           // of what it decodes, the frames of its first's format
    } cases[] = {
        {"tags.mp3", tagged, tagged, kFrames},
        {"tag-holding-frames.mp3", framesInTag + xing, framesInTag + xing, kFrames},
        {"footer-then-a-tag-holding-frames.mp3", Id3WithFooter(20) + framesInTag + xing, xing, kFrames},
        {"vbri.mp3", WithVbriFrame(vbr, 6), WithoutFirstFrame(vbr), 6912},
        // Bytes of any kind before the first frame, without a tag: the first frame is the first of a run
        // of frames, in any layer. A capture may begin in a frame, the stream's first (its Xing frame) or
        // a later one; two frames among zeros are no run.
        {"zero.mp3", std::string(1, '\0') + xing, xing, kFrames},
        {"zeros.mp3", std::string(10000, '\0') + xing, xing, kFrames},
        {"ones.mp3", std::string(1000, '\xFF') + xing, xing, kFrames},
        {"noise.mp3", Noise(777) + xing, xing, kFrames},
        {"http.mp3", "HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n" + xing, xing, kFrames},
        {"cut-in-the-xing-frame.mp3", xing.substr(100), WithoutFirstFrame(xing), 6912},
        {"cut-in-a-frame.mp3", WithoutFirstFrame(xing).substr(50), WithoutFirstFrame(WithoutFirstFrame(xing)),
         5760},
        {"two-frames-in-zeros.mp3",
         std::string(100, '\0') + SilentFrames(kLayer3Header, kLayer3Bytes, 2) + std::string(100, '\0') +
             xing,
         xing, kFrames},
        {"layer-1.mp3", Noise(300) + layer1, layer1, 3840},
        {"layer-2.mp3", Noise(300) + layer2, layer2, 5760},
        // A single frame after other bytes is no run, but a frame of the stream, which the decoder decodes
        // past the Xing frame's count.
        {"xing-then-a-lone-frame.mp3", lonely, lonely, kFrames + 1152},
        // Frames of two channels in every mode, with a CRC or without, are one stream.
        {"two-channels-in-every-mode.mp3",
         stereo + SilentFrames(kJointStereoHeader, kLayer3Bytes, 2) +
             SilentFrames(kDualHeader, kLayer3Bytes, 2) + SilentFrames(kStereoCrcHeader, kLayer3Bytes, 2),
         stereo + SilentFrames(kJointStereoHeader, kLayer3Bytes, 2) +
             SilentFrames(kDualHeader, kLayer3Bytes, 2) + SilentFrames(kStereoCrcHeader, kLayer3Bytes, 2),
         2 * 10 * 1152},
        // Files of other streams joined, as by cat: another version and rate after a stream whose Xing
        // frame counts it, and after one without a count; another rate alone; other layers (I, II and
        // MPEG-2.5's III at 8000 Hz, 8 kbit/s, in frames of 72 bytes and 576 samples); two channels
        // after one; after a tag (of a picture's size, past the 64 KiB of other bytes looked through) and
        // other bytes; and a stream like the first after another.
        {"22-kHz-then-44-kHz.mp3",
         at22k + vbr,
         at22k,
         kFrames,
         {OtherStream(framesAt44k, mpeg1At44k, at22k.size())}},
        {"without-count-then-22-kHz.mp3",
         withoutCount + at22k,
         withoutCount,
         6912,
         {OtherStream(framesAt22k, mpeg2At22k, withoutCount.size())}},
        {"48-kHz-then-44-kHz.mp3",
         xing + vbr,
         xing,
         kFrames,
         {OtherStream(framesAt44k, mpeg1At44k, xing.size())}},
        {"layer-2-then-3-then-1-then-mpeg-2.5.mp3",
         layer2 + layer3 + layer1 + SilentFrames(std::string("\xFF\xE3\x18\xC0", 4), 72, 4),
         layer2,
         5760,
         {OtherStream(4 * 1152, "MPEG-1 layer III at 48000 Hz, 1 channel", layer2.size()),
          OtherStream(3840, "MPEG-1 layer I at 48000 Hz, 1 channel", layer2.size() + layer3.size()),
          OtherStream(4 * 576, "MPEG-2.5 layer III at 8000 Hz, 1 channel",
                      layer2.size() + layer3.size() + layer1.size())}},
        {"one-channel-then-two.mp3",
         layer3 + stereo,
         layer3,
         4 * 1152,
         {OtherStream(4 * 1152, "MPEG-1 layer III at 48000 Hz, 2 channels", layer3.size())}},
        {"then-a-tag-and-bytes-then-44-kHz.mp3",
         at22k + Id3(100000) + Noise(300) + vbr,
         at22k,
         kFrames,
         {OtherStream(framesAt44k, mpeg1At44k, at22k.size() + 100010 + 300)}},
        {"22-kHz-then-44-kHz-then-22-kHz.mp3",
         at22k + vbr + at22k,
         at22k,
         kFrames,
         {OtherStream(framesAt44k, mpeg1At44k, at22k.size()),
          OtherStream(framesAt22k, mpeg2At22k, at22k.size() + vbr.size())}},
        // Single frames of other layers, one after the other, are other streams too.
        {"alternating-layers.mp3", alternating, layer3, 4 * 1152, alternatingWarnings},
        // A stream whose Xing frame's count of 1 leaves it no audio (a frame of 1152 samples less the 1105
        // of the encoder's and decoder's delay, less its padding), then another: the file holds audio,
        // which was left out.
        {"xing-1-then-22-kHz.mp3",
         firstFrameCounted + at22k,
         firstFrameCounted,
         0,
         {OtherStream(framesAt22k, mpeg2At22k, firstFrameCounted.size())}},
        // Frames past an Info frame's count, the second file's Info frame among them, which the decoder
        // decodes as audio, all of every frame; then another stream, which is named.
        {"info-joined-then-22-kHz.mp3",
         cbrAt44k + cbrAt44k + at22k,
         cbrAt44k + cbrAt44k,
         kFrames + 8064,
         {OtherStream(framesAt22k, mpeg2At22k, 2 * cbrAt44k.size())}},
        // Other bytes between the frames of a stream that nothing counts, of one that a Xing or Info frame
        // counts, and of one after a VBRI frame, which the decoder does not read; where the decoder looks
        // through some and loses its stream in others, where it lost it; and then another stream.
        {"1023-zeros-between-frames.mp3", zeros1023After2, zeros1023After2, 6912},
        {"1024-zeros-between-frames.mp3",
         zeros1024After2,
         zeros1024After2,
         2304,
         {LostStream(framesAfter2, FramesBytes(withoutCount, 2))}},
        {"5000-zeros-between-frames.mp3",
         zeros5000After2,
         zeros5000After2,
         2304,
         {LostStream(framesAfter2, FramesBytes(withoutCount, 2))}},
        {"a-header-of-another-stream-among-zeros.mp3", strayAfter2, strayAfter2, 6912, {}, true},
        {"frames-between-zeros-then-1024-zeros.mp3",
         framesBetweenZeros,
         framesBetweenZeros,
         5 * 1152,
         {LostStream(FramesByMpg123(dir.File("w"), silent + silent), 5 * kLayer3Bytes + 1100)}},
        {"xing-then-1024-zeros.mp3",
         xingZeros,
         xingZeros,
         xingDecoded,
         {LostStream(kFrames - xingDecoded, FramesBytes(xing, 3))}},
        {"xing-then-two-frames-made-1300-zeros.mp3",
         xingFramesZeroed,
         xingFramesZeroed,
         xingDecoded,
         {LostStream(kFrames - xingDecoded, FramesBytes(xing, 3))}},
        {"xing-then-1024-zeros-then-cut-short.mp3",
         xingZerosCut,
         xingZerosCut,
         xingDecoded,
         {LostStream(xingCutHeld - xingDecoded, FramesBytes(xing, 3)),
          " holds fewer frames than its header declares (" + std::to_string(xingCutHeld) + " of " +
              std::to_string(kFrames) + "; cut short?)"}},
        {"info-then-1024-zeros-then-past-its-count.mp3",
         infoZerosThenPastCount,
         infoZerosThenPastCount,
         infoDecoded,
         {LostStream(kFrames + 8064 - infoDecoded, FramesBytes(cbrAt44k, 3))}},
        {"vbri-then-1024-zeros.mp3",
         vbriZeros,
         zeros1024After2,
         2304,
         {LostStream(framesAfter2, FramesBytes(vbriZeros, 3))}},
        {"1024-zeros-then-22-kHz.mp3",
         zeros1024After2 + at22k,
         zeros1024After2,
         2304,
         {LostStream(framesAfter2, FramesBytes(withoutCount, 2)),
          OtherStream(framesAt22k, mpeg2At22k, zeros1024After2.size())}},
        // A first frame that the decoder skips: a frame of one channel that frames of two follow, and a
        // Xing frame that a byte follows (then two frames, zeros that the decoder does not look through,
        // and four frames).
        {"one-channel-frame-then-two.mp3", SilentFrames(kLayer3Header, kLayer3Bytes, 1) + stereo, stereo,
         2 * 4 * 1152},
        {"xing-frame-then-a-byte-then-1024-zeros.mp3",
         xingByteThenZeros,
         zeros1024After2,
         2304,
         {LostStream(framesAfter2, FramesBytes(vbr, 3) + 1)}},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        if (int(index % kMpegStreamParts) != GetParam()) {
            continue;
        }
        const auto& c = cases[index];
        const std::string in = dir.File(c.name), out = dir.File("out.wav"), decoded = dir.File("decoded.mp3");
        std::ofstream(in, std::ios::binary) << c.file;
        std::ofstream(decoded, std::ios::binary) << c.decoded;
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        const std::vector<float> expected =
            c.firstFormatOnly ? FirstFormatFramesByMpg123(decoded) : DecodedByMpg123(decoded);
        EXPECT_EQ(expected.size(), c.samples) << c.name;
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected) << c.name;
        std::vector<std::string> warnings;
        for (const std::string& warning : c.warnings) {
            warnings.push_back("ostrel-host: warning: " + in + warning);
        }
        EXPECT_EQ(WarningLines(run.out), warnings) << c.name;
    }
}
INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, AnMpegStream, ::testing::Range(0, kMpegStreamParts));

// A row of a table of MPEG files: its bytes, what the decoder decodes of them alone (its samples, as
// many as given), and the warnings after the input's name.
struct MpegRow {
    std::string name;
    std::string file, decoded;
    std::size_t samples;
    std::vector<std::string> warnings = {};
};

// Renders the row's file, bypassed, in blocks of 7 frames and of the default size: both give, bit for
// bit, the samples that the decoder decodes of the row's decoded bytes, and the row's warnings alone.
void RenderMpegRow(const TempDir& dir, const MpegRow& row)
{
    const std::string in = dir.File(row.name), decoded = dir.File("decoded.mp3");
    std::ofstream(in, std::ios::binary) << row.file;
    std::ofstream(decoded, std::ios::binary) << row.decoded;
    const std::vector<float> expected = DecodedByMpg123(decoded);
    EXPECT_EQ(expected.size(), row.samples);
    std::vector<std::string> warnings;
    for (const std::string& warning : row.warnings) {
        warnings.push_back("ostrel-host: warning: " + in + warning);
    }
    for (const char* block : {"", " --block 7"}) {
        const std::string out = dir.File("out.wav");
        const HostRun run =
            RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass" + block);
        ASSERT_EQ(run.exitCode, 0) << block << "\n" << run.out;
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected) << block;
        EXPECT_EQ(WarningLines(run.out), warnings) << block;
    }
}

// The warning, after the input's name, that the bytes after byte at, up to the file's end, were not
// read as audio.
std::string NotRead(std::size_t bytes, std::size_t at)
{
    return ": the " + std::to_string(bytes) + " bytes after byte " + std::to_string(at) +
           " were not read as audio, as no frame of the stream follows within 65536 bytes";
}

// Files joined with cat, with the tags that writers put at a file's end and start between them, and
// files that such tags or other bytes end. Each tag is walked past by its own size, however large (a
// cover's outgrows the bytes looked through for a frame): the stream goes on after it where the decoder
// goes on, past a Xing frame's count too, and another stream after it is named. Tags that end the file are no
// loss; other bytes that no frame follows within reach are named, from where they start to the file's end.
std::vector<MpegRow> TagRows(const TempDir& dir)
{
    using ostrel::test::Ape;
    using ostrel::test::ApeCover;
    using ostrel::test::ApeItem;
    using ostrel::test::Id3v1;
    using ostrel::test::Id3v1Extended;
    using ostrel::test::Lyrics3v1;
    using ostrel::test::Lyrics3v2;
    using ostrel::test::LyricsField;
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    // A stream with a Xing frame's count at 44100 Hz, the same without it, and another stream (MPEG-2 at
    // 22050 Hz, with a Xing frame), as the library writes them.
    const std::string counted = Written(dir.File("w"), mp3, 44100),
                      at22k = Written(dir.File("w"), mp3, 22050);
    const std::string uncounted = WithoutFirstFrame(counted);
    const std::size_t framesAt22k = FramesByMpg123(dir.File("w"), at22k),
                      framesAt44k = FramesByMpg123(dir.File("w"), counted);
    const std::string at22kName = "MPEG-2 layer III at 22050 Hz, 1 channel";
    const std::string id3v1AndCover = Id3v1() + Id3(361000);
    const std::string apeCover = Ape(ApeItem("Title", "a song") + ApeCover(100000), 2, true);
    const std::string lyrics2 =
        Lyrics3v2(LyricsField("IND", "10") + LyricsField("LYR", std::string(70000, 'w')));
    const std::string zeros70000(70000, '\0');
    // A single frame of the stream's own, silent, among other bytes at its end: the decoder decodes it.
    const std::string single = uncounted + std::string(100, '\0') +
                               SilentFrames(uncounted.substr(0, 4), FramesBytes(uncounted, 1), 1);
    return {
        {"id3v1-and-a-cover-then-the-same-stream.mp3", uncounted + id3v1AndCover + uncounted,
         uncounted + uncounted, 2 * 6912},
        {"ape-and-id3v1-then-the-same-stream.mp3", uncounted + apeCover + Id3v1() + uncounted,
         uncounted + uncounted, 2 * 6912},
        // The decoder does not look through a Lyrics3 tag of 70,000 bytes, and loses its stream there.
        {"lyrics3-v2-then-the-same-stream.mp3",
         uncounted + lyrics2 + Id3v1() + uncounted,
         uncounted,
         6912,
         {LostStream(6912, uncounted.size())}},
        {"id3v1-and-a-cover-past-a-count.mp3", counted + id3v1AndCover + counted,
         counted + id3v1AndCover + counted, kFrames + framesAt44k},
        {"id3v1-and-a-cover-then-22-kHz.mp3",
         counted + id3v1AndCover + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + id3v1AndCover.size())}},
        {"ape-with-a-cover-then-22-kHz.mp3",
         counted + apeCover + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + apeCover.size())}},
        {"ape-without-a-header-with-a-cover-then-22-kHz.mp3",
         counted + Ape(ApeCover(100000), 1, false) + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + Ape(ApeCover(100000), 1, false).size())}},
        {"extended-id3v1-then-22-kHz.mp3",
         counted + Id3v1Extended() + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + Id3v1Extended().size())}},
        {"lyrics3-v1-then-22-kHz.mp3",
         counted + Lyrics3v1("[00:01]words") + Id3v1() + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + Lyrics3v1("[00:01]words").size() + 128)}},
        {"lyrics3-v2-then-22-kHz.mp3",
         counted + lyrics2 + Id3v1() + at22k,
         counted,
         kFrames,
         {OtherStream(framesAt22k, at22kName, counted.size() + lyrics2.size() + 128)}},
        {"ending-in-ape-lyrics3-and-id3v1.mp3", counted + apeCover + lyrics2 + Id3v1(), counted, kFrames},
        {"ending-in-zeros.mp3",
         counted + std::string(1000, '\0'),
         counted,
         kFrames,
         {NotRead(1000, counted.size())}},
        // Zeros as long as 16 frames of a stream of one bitrate are a padded copy's too, not frames lost.
        {"ending-in-zeros-as-long-as-frames.mp3",
         SilentFrames(kLayer3Header, kLayer3Bytes, 8) + std::string(16 * kLayer3Bytes, '\0'),
         SilentFrames(kLayer3Header, kLayer3Bytes, 8),
         8 * 1152,
         {NotRead(16 * kLayer3Bytes, 8 * kLayer3Bytes)}},
        // The byte is counted in the whole file, the ID3v2 tag before the stream included.
        {"a-tag-then-ending-in-zeros.mp3",
         Id3(500) + counted + std::string(1000, '\0'),
         Id3(500) + counted,
         kFrames,
         {NotRead(1000, 510 + counted.size())}},
        {"ending-in-bytes-and-id3v1.mp3",
         counted + Noise(300) + Id3v1(),
         counted,
         kFrames,
         {NotRead(428, counted.size())}},
        {"ending-in-a-cut-tag.mp3",
         counted + Id3(1000).substr(0, 500),
         counted,
         kFrames,
         {NotRead(500, counted.size())}},
        {"ending-in-bytes-and-a-frame.mp3", single, single, 6912 + 1152},
        {"70000-zeros-then-the-same-stream.mp3",
         uncounted + zeros70000 + uncounted,
         uncounted,
         6912,
         {NotRead(70000 + uncounted.size(), uncounted.size())}},
        {"70000-zeros-then-22-kHz.mp3",
         counted + zeros70000 + at22k,
         counted,
         kFrames,
         {NotRead(70000 + at22k.size(), counted.size())}},
    };
}

// Each row of TagRows a test of its own, by its name.
constexpr std::string_view kTagRowNames[] = {"id3v1-and-a-cover-then-the-same-stream.mp3",
                                             "ape-and-id3v1-then-the-same-stream.mp3",
                                             "lyrics3-v2-then-the-same-stream.mp3",
                                             "id3v1-and-a-cover-past-a-count.mp3",
                                             "id3v1-and-a-cover-then-22-kHz.mp3",
                                             "ape-with-a-cover-then-22-kHz.mp3",
                                             "ape-without-a-header-with-a-cover-then-22-kHz.mp3",
                                             "extended-id3v1-then-22-kHz.mp3",
                                             "lyrics3-v1-then-22-kHz.mp3",
                                             "lyrics3-v2-then-22-kHz.mp3",
                                             "ending-in-ape-lyrics3-and-id3v1.mp3",
                                             "ending-in-zeros.mp3",
                                             "ending-in-zeros-as-long-as-frames.mp3",
                                             "a-tag-then-ending-in-zeros.mp3",
                                             "ending-in-bytes-and-id3v1.mp3",
                                             "ending-in-a-cut-tag.mp3",
                                             "ending-in-bytes-and-a-frame.mp3",
                                             "70000-zeros-then-the-same-stream.mp3",
                                             "70000-zeros-then-22-kHz.mp3"};

// A test's name of a row's: its letters and digits.
std::string TestNameOf(std::string_view name)
{
    std::string test;
    for (const char c : name.substr(0, name.rfind('.'))) {
        test += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return test;
}

class TagsAmongMpegStreams : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TagsAmongMpegStreams, AreWalkedPast)
{
    TempDir dir("mpeg-tags");
    const std::vector<MpegRow> rows = TagRows(dir);
    ASSERT_EQ(rows.size(), std::size(kTagRowNames)) << "a row without a test, or a test without a row";
    const auto row = std::ranges::find(rows, GetParam(), &MpegRow::name);
    ASSERT_NE(row, rows.end()) << GetParam() << " is no row";
    RenderMpegRow(dir, *row);
}

INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, TagsAmongMpegStreams, ::testing::ValuesIn(kTagRowNames),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             return TestNameOf(info.param);
                         });

// Files that lame 3.100 wrote with a CRC after every header (lame -p -b KBPS --resample RATE, of a sweep
// of 0.12 s), in MPEG-1, 2 and 2.5, of one channel and of two. lame writes its Info frame's tag as far
// after the header as it stands without a CRC, where the decoder looks for it.
constexpr std::string_view kLameCrcFiles[] = {"lame-crc-48000-mono.mp3", "lame-crc-44100-stereo.mp3",
                                              "lame-crc-24000-mono.mp3", "lame-crc-22050-stereo.mp3",
                                              "lame-crc-11025-mono.mp3", "lame-crc-8000-stereo.mp3"};

std::string TestDataFile(std::string_view name)
{
    return std::string(OSTREL_SOURCE_DIR) + "/tests/tools/data/" + std::string(name);
}

class LameCrcFiles : public ::testing::TestWithParam<std::string_view> {};

// Each renders, gapless, every sample that the decoder decodes, bit for bit, without a word: its Info
// frame is read as such, not as a frame of audio that the decoder leaves out, and the decoder is not
// asked to count the frames that the Info frame counts (which its scan and return to the start would
// round the samples of MPEG-2 and 2.5 otherwise).
TEST_P(LameCrcFiles, RenderWhatTheDecoderDecodes)
{
    TempDir dir("mpeg-crc");
    const std::string file = ReadWholeFile(TestDataFile(GetParam()));
    ASSERT_FALSE(file.empty()) << TestDataFile(GetParam());
    const std::size_t held = FramesByMpg123(dir.File("all.mp3"), file);
    const std::size_t decoded = FramesByMpg123(dir.File("gapless.mp3"), file, false);
    ASSERT_GT(held, decoded) << "no Info frame, or no encoder's delay and padding in it";
    RenderMpegRow(dir,
                  {std::string(GetParam()), file, file, DecodedByMpg123(TestDataFile(GetParam())).size()});
}

INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, LameCrcFiles, ::testing::ValuesIn(kLameCrcFiles),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                             return TestNameOf(info.param);
                         });

// The decoder reads an Info frame's tag only where lame writes it, after zeros but for the two bytes
// that a CRC takes: a tag two bytes later, where it would stand after the CRC, and one after a byte of
// side information are audio, which it decodes with the frames after it and no gapless ends.
TEST(OstrelHostAudio, AnInfoTagElsewhereIsAudio)
{
    TempDir dir("mpeg-info");
    const std::string file = ReadWholeFile(TestDataFile("lame-crc-44100-stereo.mp3"));
    const std::size_t first = file.size() - WithoutFirstFrame(file).size(), tag = 4 + 32;
    ASSERT_EQ(file.substr(tag, 4), "Info");
    const std::string afterTheCrc =
        file.substr(0, tag) + std::string(2, '\0') + file.substr(tag, first - tag - 2) + file.substr(first);
    const std::string sideInformation = std::string(file).replace(20, 1, "\x01");
    const std::size_t every = 2 * FramesByMpg123(dir.File("all.mp3"), file);
    for (const MpegRow& row :
         {MpegRow{"after-the-crc.mp3", afterTheCrc, afterTheCrc, every},
          MpegRow{"after-side-information.mp3", sideInformation, sideInformation, every}}) {
        SCOPED_TRACE(row.name);
        RenderMpegRow(dir, row);
    }
}

// How a frame of a copy is damaged: its header's sync broken (its first byte made 0), and a header of the
// stream's after 10 bytes of it too, where a decoder finds a frame; its header's bitrate broken, made
// 256 kbit/s, four times the 64 of the streams here, so that it runs over the next three frames, or made
// the reserved index of none; or all its bytes made zeros.
enum class Damage { kSync, kSyncAndAHeader, kBitrate, kNoBitrate, kZeros };

// The copy of the MPEG file with the frames damaged, each the frame of the index given (-1 the last) of
// the decoder's reading of the whole file (frames, which locate them).
std::string Damaged(std::string file, const std::vector<ostrel::test::DecodedMpegFrame>& frames,
                    const std::vector<std::pair<int, Damage>>& damaged)
{
    for (const auto& [index, damage] : damaged) {
        const ostrel::test::DecodedMpegFrame& frame =
            frames.at(index < 0 ? frames.size() - 1 : std::size_t(index));
        const auto at = std::size_t(frame.at);
        if (damage == Damage::kSync) {
            file[at] = '\0';
        } else if (damage == Damage::kSyncAndAHeader) {
            file.replace(at + 10, 4, file.substr(at, 4));
            file[at] = '\0';
        } else if (damage == Damage::kBitrate || damage == Damage::kNoBitrate) {
            file[at + 2] = char((file[at + 2] & 0x0F) | (damage == Damage::kBitrate ? 0xD0 : 0xF0));
        } else {
            std::fill_n(file.begin() + std::ptrdiff_t(at), frame.bytes, '\0');
        }
    }
    return file;
}

// Seconds with three decimals, as a warning gives a time.
std::string Seconds(double seconds)
{
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
    return std::string(text, end.ptr);
}

// What the decoder itself makes of a copy of a file with frames damaged in place, as the host renders it:
// each frame of the whole file in its place, as the decoder decodes it in the copy (every sample of the
// frame it decodes at the same byte), or silence where it decodes none there, and where it gives up among
// the damaged frames, as it decodes the copy from the frame of index after on, a file of its own; cut to
// the samples of its gapless reading of the whole file, which leaves out the encoder's delay and padding.
// The warnings, each after the input's name, name each run of silent frames by the byte after the frame
// decoded before it, its time, and its samples that are rendered.
struct PlacedReading {
    std::vector<float> samples;
    std::vector<std::string> warnings;
};
PlacedReading PlacedByMpg123(const std::string& whole, const std::string& damaged, std::size_t after)
{
    using ostrel::test::DecodedMpegFrame;
    const std::vector<DecodedMpegFrame> frames = ostrel::test::FramesDecodedByMpg123(whole);
    std::vector<DecodedMpegFrame> decoded = ostrel::test::FramesDecodedByMpg123(damaged);
    // Where the decoder gives up among the damaged frames, it is started again after them, on the file
    // from there.
    if (decoded.back().at < frames.back().at && after < frames.size()) {
        const std::string rest = damaged + ".rest";
        std::ofstream(rest, std::ios::binary) << ReadWholeFile(damaged).substr(std::size_t(frames[after].at));
        for (DecodedMpegFrame frame : ostrel::test::FramesDecodedByMpg123(rest)) {
            frame.at += frames[after].at;
            decoded.push_back(frame);
        }
    }
    std::vector<float> all;
    for (const DecodedMpegFrame& frame : frames) {
        all.insert(all.end(), frame.samples.begin(), frame.samples.end());
    }
    const std::vector<float> gapless = DecodedByMpg123(whole);
    const auto channels = std::size_t(frames.front().channels);
    std::size_t start = 0;
    while (start + gapless.size() <= all.size() &&
           !std::equal(gapless.begin(), gapless.end(), all.begin() + std::ptrdiff_t(start))) {
        start += channels;
    }
    PlacedReading reading;
    std::vector<float> placed;
    long byteBefore = 0;
    for (std::size_t k = 0; k < frames.size();) {
        const auto found = std::find_if(decoded.begin(), decoded.end(), [&](const DecodedMpegFrame& frame) {
            return frame.at == frames[k].at && frame.samples.size() == frames[k].samples.size();
        });
        if (found != decoded.end()) {
            placed.insert(placed.end(), found->samples.begin(), found->samples.end());
            byteBefore = found->at + found->bytes;
            ++k;
            continue;
        }
        const std::size_t from = placed.size();
        for (; k < frames.size() &&
               std::none_of(decoded.begin(), decoded.end(),
                            [&](const DecodedMpegFrame& f) { return f.at == frames[k].at; });
             ++k) {
            placed.resize(placed.size() + frames[k].samples.size(), 0.0f);
        }
        const std::size_t first = std::max(from, start),
                          last = std::min(placed.size(), start + gapless.size());
        if (last > first) {
            const std::size_t silent = (last - first) / channels;
            reading.warnings.push_back(
                " is damaged at byte " + std::to_string(byteBefore) + ": the " + std::to_string(silent) +
                (silent == 1 ? " frame from " : " frames from ") +
                Seconds(double((first - start) / channels) / double(frames.front().rate)) + " s on " +
                (silent == 1 ? "was" : "were") + " rendered as silence");
        }
    }
    reading.samples.assign(placed.begin() + std::ptrdiff_t(start),
                           placed.begin() + std::ptrdiff_t(std::min(placed.size(), start + gapless.size())));
    return reading;
}

// 40 frames of a sweep, a sound that the encoder codes in frames of many sizes.
std::vector<short> Sweep()
{
    std::vector<short> samples(40 * 1152);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / 44100.0;
        samples[i] = short(12000 * std::sin(2 * M_PI * (200 + 2000 * t) * t));
    }
    return samples;
}

// A frame damaged costs that frame alone: it is silence of its length, in its place, and every frame
// after it renders at its own time, as the decoder decodes it, with a warning that names the byte, the
// time and the frames lost; the decoder picks the stream up at the next frame it finds (where it takes
// the frame after the damaged one for other bytes too, that one is silence as well, and a frame it finds
// among the damaged bytes is left out). The frames lost are told by the lengths of those that were there
// (a frame whose sync alone is broken, frames made zeros or a bitrate broken in a stream of one bitrate,
// a bitrate that makes a frame run over the next ones where an Info frame says so), or by the frames that
// a Xing frame counts. Where the frames
// lost are more bytes than the decoder looks through (a frame of 1440 bytes made zeros), it is started
// again at the frame after them. A run of damaged frames is one place; a byte is counted in the whole
// file, an ID3v2 tag before the stream included.
TEST(OstrelHostAudio, ADamagedMpegFrameCostsThatFrameAlone)
{
    TempDir dir("mpeg-damage");
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::vector<short> sweep = Sweep();
    const std::string vbr = Written(dir.File("w"), mp3, 44100, false, sweep),
                      cbr = Written(dir.File("w"), mp3, 44100, true, sweep),
                      mpeg2 = Written(dir.File("w"), mp3, 22050, false, sweep);
    const std::string cbrUncounted = WithoutFirstFrame(cbr);
    // At 320 kbit/s and 32000 Hz, frames of 1440 bytes, more than the decoder looks through for the next.
    const std::string large = Written(dir.File("w"), mp3, 32000, true, sweep, 0.0);
    const struct {
        const char* name;
        std::string whole;
        std::vector<std::pair<int, Damage>> damaged;
    } cases[] = {
        {"constant-without-info.mp3", cbrUncounted, {{29, Damage::kSync}}},
        {"constant.mp3", cbr, {{20, Damage::kSync}}},
        {"variable.mp3", vbr, {{20, Damage::kSync}}},
        {"mpeg-2-twice.mp3", mpeg2, {{10, Damage::kSync}, {30, Damage::kSync}}},
        {"two-in-a-row.mp3", cbr, {{10, Damage::kSync}, {11, Damage::kSync}}},
        {"two-a-frame-apart.mp3", cbr, {{10, Damage::kZeros}, {12, Damage::kSync}}},
        {"zeros.mp3", cbr, {{15, Damage::kZeros}, {16, Damage::kZeros}, {17, Damage::kZeros}}},
        {"zeros-counted.mp3", vbr, {{15, Damage::kZeros}, {16, Damage::kZeros}}},
        {"no-bitrate.mp3", cbrUncounted, {{20, Damage::kNoBitrate}}},
        {"bitrate-of-an-info-frame.mp3", cbr, {{20, Damage::kBitrate}}},
        {"a-header-among-the-bytes.mp3", cbr, {{20, Damage::kSyncAndAHeader}}},
        {"behind-a-tag.mp3", Id3(1000) + cbr, {{20, Damage::kSync}}},
        {"the-last.mp3", cbrUncounted, {{-1, Damage::kSync}}},
        {"the-last-before-id3v1.mp3", vbr + ostrel::test::Id3v1(), {{-1, Damage::kSync}}},
        {"large-frames-zeros.mp3", large, {{15, Damage::kZeros}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string whole = dir.File("whole.mp3"), in = dir.File(c.name), out = dir.File("out.wav");
        std::ofstream(whole, std::ios::binary) << c.whole;
        const std::vector<ostrel::test::DecodedMpegFrame> frames = ostrel::test::FramesDecodedByMpg123(whole);
        std::ofstream(in, std::ios::binary) << Damaged(c.whole, frames, c.damaged);
        const int last = c.damaged.back().first;
        const PlacedReading expected =
            PlacedByMpg123(whole, in, last < 0 ? frames.size() : std::size_t(last + 1));
        ASSERT_FALSE(expected.warnings.empty()) << "no frame lost";
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected.samples);
        std::vector<std::string> warnings;
        for (const std::string& warning : expected.warnings) {
            warnings.push_back("ostrel-host: warning: " + in + warning);
        }
        EXPECT_EQ(WarningLines(run.out), warnings);
    }
}

// The warning, after the input's name, of a file cut short that holds the frames of those its header
// declares ("4800 of 5800").
std::string CutShort(const std::string& heldOfDeclared)
{
    return " holds fewer frames than its header declares (" + heldOfDeclared +
           "; cut short?); only those were rendered";
}

// The MPEG file with its Xing or Info frame's count, and its LAME tag's encoder's delay and padding, made
// those given: the count after the flags, the tag after the fields the flags say are there (the count,
// the bytes, the table of contents and the quality), its delay and padding 12 bits each at its 21st byte.
std::string WithLameTag(std::string file, std::uint64_t count, int delay, int padding)
{
    const std::size_t tag = std::min(file.find("Xing"), file.find("Info"));
    const auto flags = static_cast<unsigned char>(file.at(tag + 7));
    file.replace(tag + 8, 4, Number(count, 4, true));
    const std::size_t lame =
        tag + 8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    return file.replace(lame + 21, 3, Number(std::uint64_t(delay) << 12 | std::uint64_t(padding), 3, true));
}

// The MPEG-1 stream at 44100 Hz with its first frame, an Info frame, made one of 64 kbit/s, unpadded, of
// its first 208 bytes, which hold its tags.
std::string WithInfoFrameAt64Kbps(const std::string& mp3)
{
    std::string info = mp3.substr(0, 208);
    info[2] = char((info[2] & 0x0D) | 0x50);
    return info + WithoutFirstFrame(mp3);
}

// A Xing or Info frame's count ends the audio where the decoder ends it, gapless, and the host renders
// what the decoder gives: where the stream holds the frames counted; where it holds one fewer, as writers
// that count the Xing frame too write it (GStreamer's xingmux, mp3val), which is no file cut short, unless
// its last frame is cut (a file cut short in its last frame holds one fewer too); where it holds more than
// the count (a count 1 or 2 short, as xingmux writes it to a pipe), every frame past it whole; where the
// encoder's delay ends after the counted frame, none before its end (a frame past the count too); where the
// padding is longer than they are, none of it. A count that ends the audio before its first sample (a delay
// of 623, where the 529 of the decoder's own make a frame of 1152) renders nothing, and the warning counts
// the frames left out. An Info frame of another bitrate than its stream's frames (64 kbit/s before frames
// of 128, twice as long) says nothing of theirs.
TEST(OstrelHostAudio, AnMpegCountEndsTheAudioWhereTheDecoderEndsIt)
{
    TempDir dir("mpeg-count");
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::string whole = Written(dir.File("w"), mp3, 44100, false, Sweep());
    std::ofstream(dir.File("whole.mp3"), std::ios::binary) << whole;
    const std::vector<ostrel::test::DecodedMpegFrame> frames =
        ostrel::test::FramesDecodedByMpg123(dir.File("whole.mp3"));
    const std::uint64_t held = frames.size();
    // The file up to its frame of the index given, and cut in the middle of it.
    const auto upTo = [&](std::size_t frame) { return whole.substr(0, std::size_t(frames.at(frame).at)); };
    const std::string cut = whole.substr(0, std::size_t(frames.back().at + frames.back().bytes / 2));
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> warnings = {}; // after the input's name
    } cases[] = {
        {"counted.mp3", WithLameTag(whole, held, 576, 1000)},
        {"info-frame-of-another-bitrate.mp3",
         WithInfoFrameAt64Kbps(Written(dir.File("w"), mp3, 44100, true, Sweep(), 2.0 / 3))},
        {"counting-its-own-frame.mp3", WithLameTag(whole, held + 1, 576, 1000)},
        {"cut-in-its-last-frame.mp3",
         WithLameTag(cut, held, 576, 1000),
         {CutShort(std::to_string((held - 1) * 1152 - 576 - 529) + " of " +
                   std::to_string(held * 1152 - 576 - 1000))}},
        {"one-short.mp3", WithLameTag(whole, held - 1, 576, 1000)},
        {"two-short.mp3", WithLameTag(whole, held - 2, 576, 1000)},
        {"1-after-a-delay-of-623.mp3",
         WithLameTag(upTo(1), 1, 623, 0),
         {": its count ends the audio before its first sample: the 1152 frames it holds were left out"}},
        {"1-after-a-delay-of-2400.mp3", WithLameTag(upTo(5), 1, 2400, 0)},
        {"padding-past-the-count.mp3", WithLameTag(upTo(3), 1, 576, 2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = dir.File(c.name), out = dir.File("out.wav");
        std::ofstream(in, std::ios::binary) << c.file;
        const std::vector<float> expected = DecodedByMpg123(in);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        int channels = 0;
        EXPECT_EQ(ostrel::test::ReadWav(out, &channels), expected);
        std::vector<std::string> warnings;
        for (const std::string& warning : c.warnings) {
            warnings.push_back("ostrel-host: warning: " + in + warning);
        }
        EXPECT_EQ(WarningLines(run.out), warnings);
    }
}

// The rows of the tagged files' table run in kTaggedParts tests, each row in one, so that each takes a
// part of the time.
constexpr int kTaggedParts = 3;
class AFileBehindId3Tags : public ::testing::TestWithParam<int> {};

// A file behind ID3v2 tags renders as the same file without them, with the same warnings or refusal,
// whatever its container: the reader's rules for its header hold behind tags of any size, odd sizes too
// (chunks start at even bytes of the container), one after the other or with a footer. libsndfile itself
// reads only WAV, AIFF, AU and FLAC behind a tag, and those without the tag's length from their end.
TEST_P(AFileBehindId3Tags, RendersAsTheFileAlone)
{
    TempDir dir("tagged");
    const std::string secondData = " holds a second data chunk after the first, which was left out";
    const std::string floatFmt = Fmt(3, 2, 32), byteFmt = Fmt(1, 1, 8), floats = Float32(), bytes = Bytes8();
    const std::string list = Chunk("LIST", "INFOISFT" + Number(3, 4) + "abc");
    // The warning of a last chunk whose size is all ones, named at its byte in the file: the tags' bytes
    // count.
    const auto junkToTheEnd = [](std::uint64_t at) {
        return " holds a chunk 'JUNK' at byte " + std::to_string(at) +
               " whose size says it runs to the end: its 12 bytes were taken as that chunk, not as audio";
    };
    const struct {
        const char* name;
        std::string tags, file;
        std::string message; // after the input's name: a warning, or a refusal where refused
        bool refused = false;
        std::string alone = ""; // the file's alone, where it differs: a byte it names
    } cases[] = {
        {"wav-then-a-list-and-junk-to-the-end.wav", Id3(20),
         Riff(floatFmt + Chunk("data", floats, 0xFFFFFFFF) + list + "JUNK" + Number(0xFFFFFFFF, 4) + "abcd"),
         junkToTheEnd(30 + 38468), false, junkToTheEnd(38468)},
        {"wav-behind-64-tags.wav", EmptyId3Tags(64), Riff(byteFmt + Chunk("data", bytes)), ""},
        // What stands behind the tags is at fault, as it is alone.
        {"wav-without-data.wav", Id3(20), Riff(byteFmt + Chunk("note", "abcd")),
         " is damaged or not an audio file: Error in WAV file. No 'data' chunk marker.", true},
        {"flac-damaged.flac", Id3(20), "fLaC" + std::string(40, '\0') + bytes,
         " is damaged or not an audio file: File contains data in an unimplemented format.", true},
        {"wav-odd-chunks.wav", Id3(1), Riff(byteFmt + Chunk("note", "abc") + Chunk("data", bytes.substr(1))),
         ""},
        {"wav-then-a-second-data.wav", Id3(1000),
         Riff(floatFmt + Chunk("data", floats) + list + Chunk("data", floats.substr(0, 32))), secondData},
        {"wav-beyond-then-a-list.wav", Id3(1),
         Riff(floatFmt + Chunk("data", floats, floats.size() + 8000) + list), CutShort("4800 of 5800")},
        {"rifx-beyond-then-a-list.wav", Id3(0),
         Riff(Fmt(1, 2, 16, true) + Chunk("data", Pcm16BigEndian(), 4 * kFrames + 1000, true) +
                  Chunk("LIST", "INFO", {}, true),
              {}, "RIFX", true),
         CutShort("4800 of 5050")},
        {"rf64-beyond-then-a-list.wav", Id3WithFooter(20), Rf64(bytes.size() + 1000, byteFmt, bytes) + list,
         CutShort("4800 of 5800")},
        {"w64-half.w64", Id3(20) + Id3(0, 4), Half(W64()), CutShort("2348 of 4800")},
        {"aiff-then-a-second-ssnd.aiff", Id3(1),
         Aiff(false) + Chunk("SSND", Number(0, 8) + Pcm16BigEndian().substr(0, 16), {}, true),
         " holds a second SSND chunk after the first, which was left out"},
        {"aifc-half.aifc", Id3(20), Half(Aiff(true)), CutShort("2391 of 4800")},
        {"8svx-body-beyond-then-a-chunk.svx", Id3(1),
         Svx(false, kFrames + 1000) + Chunk("ANNO", "made", {}, true), CutShort("4800 of 5800")},
        {"caf-to-the-end-then-a-chunk.caf", Id3(20),
         Caf(0xFFFFFFFFFFFFFFFF, "", "free" + Number(20, 8, true) + std::string(20, '\0')),
         " is damaged: its data's size says it runs to the end, but a chunk follows it", true},
        {"au-beyond.au", Id3(20), Au(0x7FFFFFF0), CutShort("4800 of 2147483632")},
        {"voc-half.voc", Id3(20), Half(Voc()), CutShort("2389 of 4800")},
        {"voc-then-zeros.voc", Id3(20), Voc() + std::string(128, '\0'),
         UnreadAfterVocEnd(128, 30 + Voc().size()), false, UnreadAfterVocEnd(128, Voc().size())},
        {"nist-then-bytes.nist", Id3(20), Nist() + std::string(40, '\x7F'), ""},
        // Formats whose headers only the library reads.
        {"flac.flac", Id3(20), Written(dir.File("w.flac"), SF_FORMAT_FLAC), ""},
        {"ircam.sf", Id3(1), Written(dir.File("w.sf"), SF_FORMAT_IRCAM), ""},
    };
    for (std::size_t row = 0; row < std::size(cases); ++row) {
        if (int(row % kTaggedParts) != GetParam()) {
            continue;
        }
        const auto& c = cases[row];
        const std::string in = dir.File(c.name), alone = dir.File(std::string("alone-") + c.name);
        const std::string out = dir.File("out.wav"), aloneOut = dir.File("alone-out.wav");
        std::ofstream(in, std::ios::binary) << c.tags + c.file;
        std::ofstream(alone, std::ios::binary) << c.file;
        std::filesystem::remove(out);
        std::filesystem::remove(aloneOut);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        const HostRun aloneRun =
            RunTestHost("render " + ShellQuoted(alone) + " " + ShellQuoted(aloneOut) + " --bypass");
        if (c.refused) {
            EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.out;
            EXPECT_EQ(run.out, "ostrel-host: " + in + c.message + "\n") << c.name;
            EXPECT_EQ(aloneRun.out, "ostrel-host: " + alone + (c.alone.empty() ? c.message : c.alone) + "\n")
                << c.name;
            continue;
        }
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
        EXPECT_EQ(aloneRun.exitCode, 0) << c.name << "\n" << aloneRun.out;
        if (run.exitCode != 0 || aloneRun.exitCode != 0) {
            continue; // and on to the rows after it
        }
        EXPECT_EQ(FramesOf(out), FramesOf(aloneOut)) << c.name;
        EXPECT_TRUE(ReadWholeFile(out) == ReadWholeFile(aloneOut)) << c.name << ": the outputs differ";
        EXPECT_EQ(ForeignLines(run.out), std::vector<std::string>{}) << c.name;
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{}
                              : std::vector<std::string>{"ostrel-host: warning: " + in + c.message};
        EXPECT_EQ(WarningLines(run.out), expected) << c.name;
        const std::string aloneMessage = c.alone.empty() ? c.message : c.alone;
        const std::vector<std::string> aloneExpected =
            aloneMessage.empty() ? std::vector<std::string>{}
                                 : std::vector<std::string>{"ostrel-host: warning: " + alone + aloneMessage};
        EXPECT_EQ(WarningLines(aloneRun.out), aloneExpected) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(OstrelHostAudio, AFileBehindId3Tags, ::testing::Range(0, kTaggedParts));

// A file behind ID3v2 tags that lead to no file is refused by what is wrong with them, not as MPEG
// audio without a frame: a last tag whose size ends it a little before its file or inside it (the host
// guesses no start), named at its byte with the bytes found where it ends; more tags than the walk takes,
// before a file of any format; tags that run to the file's end or past it.
TEST(OstrelHostAudio, TagsThatLeadToNoFileAreNamed)
{
    TempDir dir("badtags");
    const std::string wav = Riff(Fmt(1, 1, 8) + Chunk("data", Bytes8())), aiff = Aiff(false);
    const std::string flac = Written(dir.File("w.flac"), SF_FORMAT_FLAC),
                      ogg = Written(dir.File("w.ogg"), SF_FORMAT_OGG | SF_FORMAT_VORBIS),
                      mp3 = Written(dir.File("w.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III);
    ASSERT_FALSE(flac.empty() || ogg.empty() || mp3.empty());
    const std::string tooMany = " is not read: it holds more than 64 ID3v2 tags one after the other";
    const auto endsAt = [](int tagAt, int end, const std::string& found) {
        return " is damaged: its ID3v2 tag at byte " + std::to_string(tagAt) + " says it ends at byte " +
               std::to_string(end) + ", where no audio file or MPEG frame starts (it holds '" + found +
               "' there)";
    };
    const struct {
        const char* name;
        std::string file;
        std::string refusal; // after the input's name
    } cases[] = {
        {"short-by-2.wav", Id3(20) + std::string(2, '\0') + wav, endsAt(0, 30, "\\x00\\x00RI")},
        {"long-by-8.wav", Id3(20).substr(0, 22) + wav, endsAt(0, 30, "WAVE")},
        {"short-by-1.aiff", Id3(20) + std::string(1, '\0') + aiff, endsAt(0, 30, "\\x00FOR")},
        {"long-by-1.flac", Id3(20).substr(0, 29) + flac, endsAt(0, 30, "LaC\\x00")},
        {"long-by-2.ogg", Id3(20).substr(0, 28) + ogg, endsAt(0, 30, "gS\\x00\\x02")},
        {"second-tag-short-by-2.wav", Id3(20) + Id3(10) + std::string(2, '\0') + wav,
         endsAt(30, 50, "\\x00\\x00RI")},
        {"behind-65-tags.wav", EmptyId3Tags(65) + wav, tooMany},
        // Whatever stands behind them, where the library or the MPEG reader would read a file behind the
        // 65th tag (and lose its length from a WAV's or AIFF's end).
        {"behind-65-tags-the-last-of-1000-bytes.wav", EmptyId3Tags(64) + Id3(1000) + wav, tooMany},
        {"behind-65-tags-the-last-of-1000-bytes.aiff", EmptyId3Tags(64) + Id3(1000) + aiff, tooMany},
        {"behind-65-tags-the-last-of-1000-bytes.flac", EmptyId3Tags(64) + Id3(1000) + flac, tooMany},
        {"behind-65-tags-the-last-of-1000-bytes.mp3", EmptyId3Tags(64) + Id3(1000) + mp3, tooMany},
        {"tag-past-the-end.wav", Id3(20000).substr(0, 100) + wav,
         " is damaged or cut short: its ID3v2 tag at byte 0 says it ends at byte 20010, and the file ends at "
         "byte " +
             std::to_string(100 + wav.size())},
    };
    for (const auto& c : cases) {
        const std::string in = dir.File(c.name), out = dir.File("out.wav");
        std::ofstream(in, std::ios::binary) << c.file;
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
        EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.out;
        EXPECT_EQ(run.out, "ostrel-host: " + in + c.refusal + "\n") << c.name;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }
}

// The whole packets of a sample dump cut short from its 60th on: half of it holds 59 whole packets, then
// the header, number and 111 bytes of the 60th, here at full scale.
constexpr std::size_t kSdsWholePackets = 21 + 59 * 127;
std::string SdsEndingLoud()
{
    std::string dump = Half(Sds());
    std::fill(dump.begin() + kSdsWholePackets + 5, dump.end(), '\x7F');
    return dump;
}

// The highest magnitude among the frames the library reads from the file; its first channel alone
// where it has more.
float LibraryPeak(const std::string& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    float peak = 0.0f;
    std::vector<float> block(std::size_t(1024 * std::max(info.channels, 1)));
    for (sf_count_t n = 0; file && (n = sf_readf_float(file, block.data(), 1024)) > 0;) {
        for (sf_count_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::fabs(block[std::size_t(i * info.channels)]));
        }
    }
    if (file) {
        sf_close(file);
    }
    return peak;
}

// The samples of the file's first channel that are not 0 among frames played from its start, over and
// over; -1 where the file cannot be read or holds nothing.
long long SoundingWhenLooped(const std::string& path, long long frames)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return -1;
    }
    std::vector<float> all(std::size_t(info.frames * info.channels));
    sf_readf_float(file, all.data(), info.frames);
    sf_close(file);
    long long sounding = 0;
    for (long long i = 0; info.frames > 0 && i < frames; ++i) {
        sounding += all[std::size_t(i % info.frames * info.channels)] != 0.0f;
    }
    return info.frames > 0 ? sounding : -1;
}

// The editor plays the frames of its input that render reads, however often it loops them: none past a
// count that the library does not read (a sample dump's whole packets), of an MPEG stream after the first
// or after where the decoder loses its stream, a damaged FLAC frame as silence, and all of them again at
// each pass. Each file holds louder frames after those, or in the damaged one, which the library, or the
// MPEG decoder reading those frames alone, reads (of the undamaged FLAC file); the
// tests' plug-in shows the peak it was fed, which is the peak of what render reads, bypassed, and how
// many of its samples were not 0, as many as in a second of that rendered file played over and over.
TEST(OstrelHostAudio, TheEditorPlaysTheFramesThatRenderReads)
{
    auto& server = ostrel::test::SharedXvfb();
    ASSERT_TRUE(server.Running()) << "Xvfb: " << server.Error();
    const ostrel::test::ScopedEnv display("DISPLAY", server.Display().c_str());
    TempDir dir("editorinput");
    // A stream of 6 frames, of which the first 4 are quiet, and a loud one at another rate.
    std::vector<short> quietThenLoud(6 * 1152), loud(3 * 1152);
    for (std::size_t i = 0; i < quietThenLoud.size(); ++i) {
        quietThenLoud[i] = short((i < 4 * 1152 ? 2000 : 16000) * std::sin(0.05 * double(i)));
    }
    for (std::size_t i = 0; i < loud.size(); ++i) {
        loud[i] = short(16000 * std::sin(0.05 * double(i)));
    }
    const int mp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    const std::string xing = Written(dir.File("w"), mp3, 44100, false, quietThenLoud);
    const std::string quiet =
        Written(dir.File("w"), mp3, 44100, false,
                std::vector<short>(quietThenLoud.begin(), quietThenLoud.begin() + 3 * 1152));
    const std::string loudAt48k = Written(dir.File("w"), mp3, 48000, false, loud);
    // A FLAC file whose fifth frame of 4096 (as the library writes them) is loud, and damaged.
    std::vector<short> quietButOneFrame(6 * 4096);
    for (std::size_t i = 0; i < quietButOneFrame.size(); ++i) {
        quietButOneFrame[i] = short((i / 4096 == 4 ? 16000 : 2000) * std::sin(0.05 * double(i)));
    }
    const std::string flac = Written(dir.File("w.flac"), SF_FORMAT_FLAC, 44100, false, quietButOneFrame);
    std::string damagedFlac = flac;
    damagedFlac[ostrel::test::ReadByLibFlac(flac).frames.at(4).at + 40] ^= 0x55;
    const struct {
        const char* name;
        std::string file, whole; // what the library or the decoder reads past the end in
    } cases[] = {
        {"packets.sds", SdsEndingLoud(), SdsEndingLoud()},
        {"joined.mp3", quiet + loudAt48k, loudAt48k},
        // Zeros after the second frame, where the decoder loses its stream: known once read to there.
        {"stop.mp3", WithBytesAfterFrames(WithoutFirstFrame(xing), 2, std::string(1024, '\0')),
         WithoutFirstFrame(xing)},
        {"damaged.flac", damagedFlac, flac},
    };
    const std::string script = dir.File("play.txt"), out = dir.File("out.wav"), dump = dir.File("dump.json");
    const std::string whole = dir.File("whole");
    std::ofstream(script) << "ticks 1\nrender 1\nticks 1\n";
    for (const auto& c : cases) {
        const std::string in = dir.File(c.name);
        std::ofstream(in, std::ios::binary) << c.file;
        std::ofstream(whole + c.name, std::ios::binary) << c.whole;
        const HostRun render =
            RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(render.exitCode, 0) << c.name << "\n" << render.out;
        const float rendered = LibraryPeak(out);
        float held = LibraryPeak(whole + c.name);
        for (const float sample : DecodedByMpg123(whole + c.name)) {
            held = std::max(held, std::fabs(sample));
        }
        ASSERT_GT(held, rendered) << c.name;
        const HostRun editor = RunTestHost("editor --script " + ShellQuoted(script) + " --input " +
                                           ShellQuoted(in) + " --dump " + ShellQuoted(dump));
        ASSERT_EQ(editor.exitCode, 0) << c.name << "\n" << editor.out;
        // It says what the reader left out of its input, as the render says it; that a file holds fewer
        // frames than its header declares is the render's to say, of what it wrote.
        std::vector<std::string> leftOut = WarningLines(render.out);
        std::erase_if(leftOut, [](const std::string& line) {
            return line.find("holds fewer frames than its header declares") != std::string::npos;
        });
        EXPECT_EQ(WarningLines(editor.out), leftOut) << c.name;
        SF_INFO info{};
        SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << c.name;
        sf_close(file);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &rendered, sizeof bits);
        std::ostringstream shown;
        shown << "input peak 0x" << std::hex << std::setw(8) << std::setfill('0') << bits << ", " << std::dec
              << SoundingWhenLooped(out, info.samplerate) << " sounding,";
        EXPECT_NE(ReadWholeFile(dump).find(shown.str()), std::string::npos)
            << c.name << ": " << shown.str() << " in\n"
            << ReadWholeFile(dump);
    }
}

// A side-chain feeds the frames the host reads of its file, as an input does, then silence: none past a
// sample dump's whole packets. A compressor keyed by it renders the same without the frames past them,
// whose full scale has it compress where a file holds them within its count.
TEST(OstrelHostAudio, ASideChainEndsWhereItsCountSays)
{
    TempDir dir("sidechain");
    const std::string key = dir.File("key.sds"), whole = dir.File("whole.sds"), held = dir.File("held.wav");
    std::ofstream(key, std::ios::binary) << SdsEndingLoud();
    std::ofstream(whole, std::ios::binary) << SdsEndingLoud().substr(0, kSdsWholePackets);
    SF_INFO info{};
    SNDFILE* file = sf_open(key.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    int channels = 0;
    ostrel::test::WriteWav(held, info.samplerate, 1, ostrel::test::ReadWav(key, &channels));
    const std::string in = dir.File("in.wav");
    std::vector<float> tone(kFrames);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = float(0.3 * std::sin(0.07 * double(i)));
    }
    ostrel::test::WriteWav(in, info.samplerate, 1, tone);
    const auto keyed = [&](const std::string& sideChain, std::vector<std::string> warnings = {}) {
        const std::string out = dir.File("out.wav");
        const HostRun run = ostrel::test::RunHost(
            OSTREL_REAL_BUNDLE,
            "render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --sidechain " + ShellQuoted(sideChain) +
                " --set 'Comp0 Off/On=on' --set 'Comp0 SC Mode In/Ext=external'",
            true, kHangSeconds);
        EXPECT_EQ(run.exitCode, 0) << sideChain << "\n" << run.out;
        EXPECT_EQ(WarningLines(run.out), warnings) << sideChain;
        return ReadWholeFile(out);
    };
    const std::string withoutThem = keyed(whole);
    EXPECT_TRUE(keyed(key) == withoutThem);
    EXPECT_FALSE(keyed(held) == withoutThem);
    // A second data chunk is left out of a side-chain as of an input, and said to be.
    const std::string first = dir.File("first.wav"), second = dir.File("second.wav");
    // The library's float WAV ends in its data chunk; the second one's samples are loud (0x3f3f3f3f).
    ostrel::test::WriteWav(first, info.samplerate, 1, ostrel::test::ReadWav(key, &channels));
    std::ofstream(second, std::ios::binary)
        << ReadWholeFile(first) + Chunk("data", std::string(4 * kFrames, '\x3f'));
    EXPECT_TRUE(keyed(second, {"ostrel-host: warning: the side-chain " + second +
                               " holds a second data chunk after the first, which was left out"}) ==
                keyed(first));
}

// The name's ending chooses the format without regard to case; any other name, whatever format it
// may ask for, is refused before the input is even opened (here it does not exist) or the built-in
// signal's rate is checked, and nothing is written.
TEST(OstrelHostAudio, TheOutputsFormatFollowsItsName)
{
    TempDir dir("names");
    const std::string in = dir.File("in.wav");
    WriteWav(in, 48000, 1, std::vector<float>(480, 0.25f));
    const struct {
        const char* name;
        const char* magic;
    } written[] = {
        {"o.wav", "RIFF"},  {"o.WAV", "RIFF"}, {"o.flac", "fLaC"}, {"o.FLAC", "fLaC"},
        {"o.Flac", "fLaC"}, {".wav", "RIFF"},  {".flac", "fLaC"},
    };
    for (const auto& w : written) {
        const std::string out = dir.File(w.name);
        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
        ASSERT_EQ(run.exitCode, 0) << w.name << "\n" << run.out;
        EXPECT_EQ(ReadWholeFile(out).substr(0, 4), w.magic) << w.name;
    }
    const auto before = FolderEntries(dir.Path());
    const std::string refusal =
        ": render writes files whose names end in .wav (WAV) or .flac (FLAC); nothing was written\n";
    // Names that end elsewhere, in no suffix or in another format's, which the library may know or not.
    for (const char* name :
         {"o",      "o.",     "o.txt", "o.flac.part", "o.wav.bak", "o.WAVE", "o.wa",   "o.sph",
          "o.aiff", "o.caf",  "o.w64", "o.au",        "o.oga",     "o.AIF",  "o.aifc", "o.snd",
          "o.ogg",  "o.opus", "o.mp2", "o.Mp3",       "o.m4a",     "o.aac",  "o.wv",   "o.WMA",
          "o.ape",  "o.ac3",  "o.mp4", "o.mka",       "o.amr",     "o.spx",  "o.alac", "o.dsf"}) {
        const std::string out = dir.File(name);
        const HostRun run =
            RunTestHost("render " + ShellQuoted(dir.File("missing.wav")) + " " + ShellQuoted(out));
        EXPECT_EQ(run.exitCode, 2) << name << "\n" << run.out;
        EXPECT_EQ(run.out, "ostrel-host: cannot write " + out + refusal) << name;
        EXPECT_EQ(FolderEntries(dir.Path()), before) << name;
    }
    const HostRun signal =
        RunTestHost("render --test-signal " + ShellQuoted(dir.File("o.mp3")) + " --rate 1");
    EXPECT_EQ(signal.exitCode, 2) << signal.out;
    EXPECT_EQ(signal.out, "ostrel-host: cannot write " + dir.File("o.mp3") + refusal);
    EXPECT_EQ(FolderEntries(dir.Path()), before);
}

// "0.55 dBFS", in the C locale's form whatever the test's own.
std::string DbfsText(double gain)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(2) << 20.0 * std::log10(gain) << " dBFS";
    return text.str();
}

// Every frame of a file, read by the library as 32-bit integers.
std::vector<int> ReadIntegers(const std::string& path, SF_INFO* info)
{
    *info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
    if (!file) {
        return {};
    }
    std::vector<int> samples;
    std::vector<int> block(std::size_t(1024 * info->channels));
    for (sf_count_t n = 0; (n = sf_readf_int(file, block.data(), 1024)) > 0;) {
        samples.insert(samples.end(), block.begin(), block.begin() + n * info->channels);
    }
    sf_close(file);
    return samples;
}

// 24-bit FLAC holds nothing beyond its range: those samples are written clipped to it, counted in
// one warning with the highest peak, and the render succeeds. A float WAV of the same render keeps
// them: it is the oracle for the count and the peak, and sox, converting it to 24 bits, for the
// integers, which FLAC's own decoder reads back.
TEST(OstrelHostAudio, FlacClipsSamplesBeyondFullScaleAndSaysSo)
{
    TempDir dir("clip");
    std::vector<float> input(2 * kFrames);
    for (std::size_t i = 0; i < input.size(); ++i) {
        input[i] = float(0.95 * std::sin(0.01 * double(i)));
    }
    const std::string in = dir.File("in.wav");
    WriteWav(in, 48000, 2, input);
    const std::string louder = " --set Gain=1";
    const HostRun wav =
        RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(dir.File("o.wav")) + louder);
    ASSERT_EQ(wav.exitCode, 0) << wav.out;
    EXPECT_TRUE(WarningLines(wav.out).empty()) << wav.out;
    int channels = 0;
    const std::vector<float> floats = ostrel::test::ReadWav(dir.File("o.wav"), &channels);
    ASSERT_EQ(floats.size(), input.size());
    int beyond = 0;
    double peak = 0;
    for (const float s : floats) {
        const double scaled = std::floor(double(s) * 8388608.0 + 0.5);
        if (scaled > 8388607.0 || scaled < -8388608.0) {
            ++beyond;
            peak = std::max(peak, double(std::fabs(s)));
        }
    }
    ASSERT_GT(beyond, 100);
    const std::string converted = dir.File("sox.flac");
    ASSERT_EQ(std::system(
                  ("sox -V1 " + ShellQuoted(dir.File("o.wav")) + " -b 24 " + ShellQuoted(converted)).c_str()),
              0);
    SF_INFO info{};
    const std::vector<int> expected = ReadIntegers(converted, &info);
    ASSERT_EQ(expected.size(), floats.size());

    const std::string out = dir.File("o.flac");
    const HostRun flac = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + louder);
    ASSERT_EQ(flac.exitCode, 0) << flac.out;
    EXPECT_EQ(WarningLines(flac.out),
              std::vector<std::string>{"ostrel-host: warning: " + std::to_string(beyond) +
                                       " samples beyond full scale were clipped to it in " + out +
                                       " (the highest peak was " + DbfsText(peak) + ")"});
    const std::vector<int> decoded = ReadIntegers(out, &info);
    ASSERT_EQ(decoded.size(), floats.size());
    for (std::size_t i = 0; i < floats.size(); ++i) {
        ASSERT_EQ(decoded[i], expected[i]) << "sample " << i << " of " << floats[i];
    }
}

// Through the host's bypass, a 16- or 24-bit input comes out of FLAC as the same integers, its
// extremes included: full scale is 2^23, as the library reads the input. The library reads both
// files back as 32-bit integers, whatever their width.
TEST(OstrelHostAudio, BypassedIntegersComeOutOfFlacUnchanged)
{
    TempDir dir("exact");
    const struct {
        int format, channels, largest;
    } inputs[] = {
        {SF_FORMAT_PCM_16, 2, 32767},
        {SF_FORMAT_PCM_24, 1, 8388607},
    };
    for (const auto& input : inputs) {
        std::vector<int> samples = {-input.largest - 1, input.largest, 0, 1, -1, input.largest - 1};
        std::uint32_t random = 12345;
        while (samples.size() < 2 * 4800) {
            random = random * 1664525u + 1013904223u;
            samples.push_back(
                int(std::int64_t(random % std::uint32_t(2 * input.largest + 2)) - input.largest - 1));
        }
        const std::string in = dir.File("in.wav"), out = dir.File("out.flac");
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = input.channels;
        info.format = SF_FORMAT_WAV | input.format;
        SNDFILE* file = sf_open(in.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // The library takes 32-bit integers, left-justified.
        std::vector<int> justified;
        for (const int s : samples) {
            justified.push_back(s * (input.format == SF_FORMAT_PCM_16 ? 65536 : 256));
        }
        sf_write_int(file, justified.data(), sf_count_t(justified.size()));
        sf_close(file);

        const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out) + " --bypass");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_TRUE(WarningLines(run.out).empty()) << run.out;
        SF_INFO read{};
        const std::vector<int> expected = ReadIntegers(in, &read);
        ASSERT_EQ(expected, justified);
        const std::vector<int> decoded = ReadIntegers(out, &read);
        EXPECT_EQ(read.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
        ASSERT_EQ(decoded.size(), expected.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            differ += decoded[i] != expected[i] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << input.largest << ": first " << decoded[0] << " for " << expected[0]
                              << ", second " << decoded[1] << " for " << expected[1];
    }
}

// The clip count counts the samples whose rounded integer lies beyond the 24-bit range: +1.0 and
// the float just under it, which rounds to 2^23, and not -1.0 or the largest 24-bit value. A sample
// rounds to the nearest integer, and a half up, toward +infinity: 0.5 to 1 and -0.5 to 0.
TEST(OstrelHostAudio, FlacCountsTheSamplesThatClippingChanged)
{
    TempDir dir("edges");
    const struct {
        float sample;
        int decoded; // the 24-bit integer
    } samples[] = {
        {8388607.0f / 8388608.0f, 8388607},
        {std::nextafter(1.0f, 0.0f), 8388607},
        {1.0f, 8388607},
        {-1.0f, -8388608},
        {std::nextafter(-1.0f, -2.0f), -8388608},
        {-1.5f, -8388608},
        {0.5f / 8388608.0f, 1},
        {-0.5f / 8388608.0f, 0},
    };
    std::vector<float> input;
    for (const auto& s : samples) {
        input.push_back(s.sample);
    }
    const std::string out = dir.File("out.flac");
    const HostRun run = RenderBypassed(dir, input, out);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(
        WarningLines(run.out),
        std::vector<std::string>{"ostrel-host: warning: 4 samples beyond full scale were clipped to it in " +
                                 out + " (the highest peak was 3.52 dBFS)"});
    SF_INFO info{};
    const std::vector<int> decoded = ReadIntegers(out, &info);
    ASSERT_EQ(decoded.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        EXPECT_EQ(decoded[i], samples[i].decoded * 256) << "sample " << i << " of " << input[i];
    }
}

// Bypassed, a float input comes out as it went in, save its NaN, infinite and denormal samples, which
// become 0: the smallest normal float and numbers beyond full scale pass as they are.
TEST(OstrelHostAudio, NonFiniteAndDenormalInputSamplesBecomeZero)
{
    TempDir dir("nonfinite");
    using Limits = std::numeric_limits<float>;
    const struct {
        float in, out;
    } samples[] = {
        {Limits::quiet_NaN(), 0.0f},
        {Limits::infinity(), 0.0f},
        {-Limits::infinity(), 0.0f},
        {Limits::denorm_min(), 0.0f},
        {-Limits::min() / 2, 0.0f},
        {Limits::min(), Limits::min()},
        {-Limits::min(), -Limits::min()},
        {-0.5f, -0.5f},
        {2.0f, 2.0f},
    };
    std::vector<float> input;
    for (const auto& s : samples) {
        input.push_back(s.in);
    }
    const std::string out = dir.File("out.wav");
    const HostRun run = RenderBypassed(dir, input, out);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    int channels = 0;
    const std::vector<float> output = ostrel::test::ReadWav(out, &channels);
    ASSERT_EQ(output.size(), input.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        EXPECT_EQ(output[i], samples[i].out) << "sample " << i << " of " << input[i];
    }
}

// An input that holds no audio gives a FLAC file that a decoder opens, at the input's rate and
// channels, and that holds no frames (FLAC's count of 0 says it is not known; the frames read say it).
TEST(OstrelHostAudio, AnEmptyFlacIsOneThatDecodersOpen)
{
    TempDir dir("emptyflac");
    const std::string in = dir.File("in.wav"), out = dir.File("out.flac");
    WriteWav(in, 44100, 2, {});
    const HostRun run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    SF_INFO info{};
    EXPECT_TRUE(ReadIntegers(out, &info).empty());
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

// The library writes a FLAC file's header, and the frames of its last block, only as the file is
// closed, and does not report a write that failed then: such a file is no more taken for written than
// one whose earlier frames failed, and an earlier file stays as it was.
TEST(OstrelHostAudio, AFlacWhoseLastWritesFailIsNotWritten)
{
    TempDir dir("flaclimit");
    std::vector<float> tone(2 * 480);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        tone[i] = float(0.5 * std::sin(0.3 * double(i)));
    }
    const struct {
        std::vector<float> input;
        rlim_t limit; // under the header's size for no frames, over it for the tone's
    } cases[] = {{{}, 50}, {tone, 300}};
    const std::string in = dir.File("in.wav"), out = dir.File("out.flac");
    for (const auto& c : cases) {
        WriteWav(in, 48000, 2, c.input);
        std::ofstream(out, std::ios::trunc) << "earlier";
        const auto before = FolderEntries(dir.Path());
        HostRun run;
        {
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.Active());
            run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
        }
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find("ostrel-host: could not complete " + out +
                               ": File too large; it was left as it was\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(ReadWholeFile(out), "earlier");
        EXPECT_EQ(FolderEntries(dir.Path()), before);
    }
}

// A render longer than a WAV file holds (3.5 hours of stereo float, 4.4 GB) is no refusal: the output
// grows as RF64, or as FLAC, until, here, a file size limit stops it early (the test stays small; the
// input is a WAV header over a sparse file).
TEST(OstrelHostAudio, ARenderLongerThanAWavHoldsIsNotRefused)
{
    TempDir dir("long");
    const std::string in = dir.File("long.wav");
    constexpr std::uint64_t kLongFrames = 44100ull * 3600 * 7 / 2;
    const std::uint64_t dataBytes = kLongFrames * 4;
    {
        std::ofstream(in, std::ios::binary)
            << Riff(Chunk("fmt ", Number(1, 2) + Number(2, 2) + Number(44100, 4) + Number(44100 * 4, 4) +
                                      Number(4, 2) + Number(16, 2)) +
                    "data" + Number(dataBytes, 4));
        ASSERT_EQ(truncate(in.c_str(), off_t(44 + dataBytes)), 0);
        struct stat info {};
        ASSERT_EQ(stat(in.c_str(), &info), 0);
        if (info.st_blocks * 512 > (1 << 20)) {
            GTEST_SKIP() << "this file system keeps no sparse files: the input would take 2.2 GB";
        }
    }
    for (const char* name : {"out.wav", "out.flac"}) {
        const std::string out = dir.File(name);
        HostRun run;
        {
            FileSizeLimit limit(64 * 1024);
            ASSERT_TRUE(limit.Active());
            run = RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out));
        }
        EXPECT_EQ(run.exitCode, 1) << name << "\n" << run.out;
        EXPECT_EQ(run.out,
                  "ostrel-host: could not write all of " + out + ": File too large; nothing was written\n")
            << name;
        EXPECT_FALSE(std::filesystem::exists(out)) << name;
    }
}

// Waits until the clock's second changes, so that anything written from the clock differs.
void WaitForTheNextSecond()
{
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) {
        usleep(10000);
    }
}

// The same render gives the same bytes, whenever it runs.
TEST(OstrelHostAudio, TheSameRenderGivesTheSameBytes)
{
    TempDir dir("same");
    const std::string in = dir.File("in.wav");
    WriteWav(in, 44100, 2, std::vector<float>(2 * 4410, 0.25f));
    for (const char* name : {"out.wav", "out.flac"}) {
        const std::string out = dir.File(name);
        ASSERT_EQ(RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out)).exitCode, 0) << name;
        const std::string first = ReadWholeFile(out);
        WaitForTheNextSecond();
        ASSERT_EQ(RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out)).exitCode, 0) << name;
        EXPECT_TRUE(first == ReadWholeFile(out)) << name << " differs between two renders";
    }
}

// The header as a reader that knows WAV sees it: the chunks in order, and the fmt chunk of 32-bit IEEE
// float (tag 3) with the size of its extension (0), which a format other than PCM must carry (sox
// warns without it).
TEST(OstrelHostAudio, TheWavHeaderIsIeeeFloatWithItsExtensionSize)
{
    TempDir dir("header");
    for (const int channels : {1, 2}) {
        const std::string in = dir.File("in.wav"), out = dir.File("out.wav");
        constexpr int kRate = 44100, kLength = 441;
        WriteWav(in, kRate, channels, std::vector<float>(std::size_t(channels * kLength), 0.25f));
        ASSERT_EQ(RunTestHost("render " + ShellQuoted(in) + " " + ShellQuoted(out)).exitCode, 0);
        const std::string bytes = ReadWholeFile(out);
        auto number = [&](std::size_t at, int count) {
            std::uint64_t value = 0;
            for (int k = 0; k < count; ++k) {
                value |= std::uint64_t(static_cast<unsigned char>(bytes.at(at + std::size_t(k)))) << (8 * k);
            }
            return value;
        };
        ASSERT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(number(4, 4), bytes.size() - 8);
        ASSERT_EQ(bytes.substr(8, 4), "WAVE");
        std::vector<std::string> ids;
        std::string fmt;
        std::uint64_t dataBytes = 0;
        for (std::size_t at = 12; at + 8 <= bytes.size();) {
            const std::string id = bytes.substr(at, 4);
            const std::uint64_t size = number(at + 4, 4);
            ids.push_back(id);
            if (id == "fmt ") {
                fmt = bytes.substr(at + 8, std::size_t(size));
            } else if (id == "data") {
                dataBytes = size;
            }
            at += 8 + std::size_t(size) + std::size_t(size % 2);
        }
        // No PEAK chunk (it holds the time of writing).
        EXPECT_EQ(ids, (std::vector<std::string>{"JUNK", "fmt ", "fact", "data"})) << channels;
        ASSERT_EQ(fmt.size(), 18u) << channels;
        const std::size_t at = bytes.find("fmt ") + 8;
        EXPECT_EQ(number(at, 2), 3u) << channels;
        EXPECT_EQ(number(at + 2, 2), std::uint64_t(channels));
        EXPECT_EQ(number(at + 4, 4), std::uint64_t(kRate));
        EXPECT_EQ(number(at + 8, 4), std::uint64_t(kRate * 4 * channels));
        EXPECT_EQ(number(at + 12, 2), std::uint64_t(4 * channels));
        EXPECT_EQ(number(at + 14, 2), 32u);
        EXPECT_EQ(number(at + 16, 2), 0u);
        EXPECT_EQ(dataBytes, std::uint64_t(4 * channels * kLength));
    }
}

} // namespace
