// MPEG audio's start and length, read from its tags' and first frame's headers.
#include "tools/host/MpegStart.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/host/HeaderNumbers.h"

namespace {

// The bytes after the ID3v2 tags looked through for the first frame, where other bytes come first.
constexpr off_t kMpegGapBytes = 64 * 1024;
constexpr int kId3Header = 10;
// The tags looked at one after the other; a file has one or two.
constexpr int kMaxTags = 64;

// Where the ID3v2 tags that open the file end; 0 where none does. A tag's header holds its version
// (2, 3 or 4) and revision, flags, and its size in 4 bytes of 7 bits, which a header of 10 bytes
// precedes and, in version 4 alone, a footer of 10 bytes follows. Bytes that break those rules are no
// tag.
off_t Id3TagsEnd(int fd)
{
    off_t at = 0;
    unsigned char tag[kId3Header];
    for (int tags = 0; tags < kMaxTags && pread(fd, tag, sizeof tag, at) == ssize_t(sizeof tag) &&
                       std::memcmp(tag, "ID3", 3) == 0 && tag[3] != 0xFF && tag[4] != 0xFF &&
                       std::all_of(tag + 6, tag + 10, [](unsigned char byte) { return byte < 0x80; });
         ++tags) {
        const bool footer = tag[3] == 4 && (tag[5] & 0x10);
        at += kId3Header + off_t(ReadNumber(tag + 6, 4, true, 7)) + (footer ? kId3Header : 0);
    }
    return at;
}

// Whether the bytes are an MPEG audio frame's header: a sync, and no reserved version, layer, bitrate or
// rate.
bool IsMpegHeader(std::uint32_t h)
{
    return (h >> 21) == 0x7FF && ((h >> 19) & 3) != 1 && ((h >> 17) & 3) != 0 && ((h >> 12) & 0xF) != 0xF &&
           ((h >> 10) & 3) != 3;
}

// The bytes and the samples of a layer III frame, from its header: its bitrate (by the index, in MPEG-1
// and in MPEG-2 and 2.5) over its rate (MPEG-1's by index, halved in MPEG-2 and quartered in 2.5), and
// its padding byte; none for free format, whose header gives no bitrate.
struct Layer3Frame {
    off_t bytes = 0;
    int samples = 0;
};
std::optional<Layer3Frame> Layer3FrameOf(std::uint32_t h)
{
    constexpr int kKbps[2][15] = {{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
                                  {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
    constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};
    const int version = (h >> 19) & 3; // 3 for MPEG-1, 2 for MPEG-2, 0 for MPEG-2.5
    const int kbps = kKbps[version == 3 ? 0 : 1][(h >> 12) & 0xF];
    const int rate = kMpeg1Rates[(h >> 10) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    if (kbps == 0) {
        return std::nullopt;
    }
    const int samples = version == 3 ? 1152 : 576;
    return Layer3Frame{off_t(samples / 8 * 1000 * kbps / rate + int((h >> 9) & 1)), samples};
}

// Whether a layer III frame header stands at at in the file and a frame of the same version, layer and
// rate follows it where its size says, or the file ends there.
bool Layer3FramesAt(int fd, off_t at, off_t length)
{
    const std::optional<std::uint64_t> header = ReadNumberAt(fd, at, 4, true);
    if (!header || !IsMpegHeader(std::uint32_t(*header)) || ((*header >> 17) & 3) != 1) {
        return false;
    }
    const std::optional<Layer3Frame> frame = Layer3FrameOf(std::uint32_t(*header));
    if (!frame || at + frame->bytes > length) {
        return false;
    }
    constexpr std::uint64_t kSameStream = 0xFFFE0C00; // the sync, version, layer and rate
    const std::optional<std::uint64_t> next = ReadNumberAt(fd, at + frame->bytes, 4, true);
    return at + frame->bytes == length ||
           (next && IsMpegHeader(std::uint32_t(*next)) && (*next & kSameStream) == (*header & kSameStream));
}

// The first frame header at or after at: at itself, or, after a tag, the first of two layer III frames
// within kMpegGapBytes, since decoders look past bytes that a tag's size leaves out; none where no such
// header is found there.
std::optional<off_t> FirstMpegHeader(int fd, off_t at, off_t length, bool tagged)
{
    if (const std::optional<std::uint64_t> header = ReadNumberAt(fd, at, 4, true);
        header && IsMpegHeader(std::uint32_t(*header))) {
        return at;
    }
    std::vector<unsigned char> bytes(std::size_t(tagged ? kMpegGapBytes : 0));
    const ssize_t got = pread(fd, bytes.data(), bytes.size(), at);
    for (ssize_t k = 0; k < got; ++k) {
        if (bytes[std::size_t(k)] == 0xFF && Layer3FramesAt(fd, at + off_t(k), length)) {
            return at + off_t(k);
        }
    }
    return std::nullopt;
}

// What the first frame of layer III audio at says of the stream's length. A Xing or Info frame counts
// the frames where its first flag says so; its tag follows the side information (17 or 32 bytes in
// MPEG-1, 9 or 17 in MPEG-2 and 2.5, for one channel or two) and a CRC where there is one. A VBRI frame,
// whose tag stands 32 bytes after the header, counts the frames after it 14 bytes after its tag in
// version 1, the one known, or gives 0 for no count; it holds no audio, but the decoder reads it as
// audio, so the view starts after it.
void ReadLengthFrame(int fd, std::uint32_t h, MpegStart* start)
{
    const std::optional<Layer3Frame> frame = Layer3FrameOf(h);
    if (((h >> 17) & 3) != 1 || !frame) {
        return;
    }
    const bool mpeg1 = ((h >> 19) & 3) == 3, mono = ((h >> 6) & 3) == 3, crc = ((h >> 16) & 1) == 0;
    const off_t xing = start->audio + 4 + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17)) + (crc ? 2 : 0);
    const off_t vbri = start->audio + 4 + 32;
    char tag[4];
    if (pread(fd, tag, sizeof tag, xing) == ssize_t(sizeof tag) &&
        (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0)) {
        const std::optional<std::uint64_t> flags = ReadNumberAt(fd, xing + 4, 4, true);
        start->decoderCounts = flags && (*flags & 1);
    } else if (pread(fd, tag, sizeof tag, vbri) == ssize_t(sizeof tag) && std::memcmp(tag, "VBRI", 4) == 0) {
        const bool known = ReadNumberAt(fd, vbri + 4, 2, true) == 1u;
        const std::uint64_t frames = known ? ReadNumberAt(fd, vbri + 14, 4, true).value_or(0) : 0;
        if (frames > 0) {
            start->counted = frames * std::uint64_t(frame->samples);
        }
        start->audio += frame->bytes;
    }
}

} // namespace

MpegStart MpegStartOf(int fd, off_t length)
{
    MpegStart start;
    start.tagsEnd = Id3TagsEnd(fd);
    const std::optional<off_t> at = FirstMpegHeader(fd, start.tagsEnd, length, start.tagsEnd > 0);
    if (!at) {
        return start;
    }
    start.framed = true;
    start.audio = *at;
    ReadLengthFrame(fd, std::uint32_t(ReadNumberAt(fd, *at, 4, true).value_or(0)), &start);
    return start;
}
