// The containers' table: one row per container whose header declares how much audio it holds, the ids
// of the chunks each family knows, and how a row's fields are read.
#include "tools/reader/ContainerTable.h"

#include <string_view>

namespace {

using namespace std::string_view_literals;

// The ids of the chunks that a family of containers defines, or that its writers are known to add, and
// that may follow the data: only a run of these is taken for chunks where the data's size does not say
// where the samples end. A W64 id is a whole GUID, as the file holds it.
constexpr std::string_view kWavIds[] = {
    "fmt ", "data", "fact", "cue ", "plst", "LIST", "smpl", "inst", "wavl", "slnt", "DISP", "JUNK", "junk",
    "PAD ", "FLLR", "bext", "iXML", "axml", "bxml", "chna", "qlty", "mext", "levl", "link", "cart", "PEAK",
    "acid", "strc", "id3 ", "ID3 ", "_PMX", "afsp", "umid", "ds64", "minf", "elm1", "regn", "ovwf", "CSET"};
constexpr std::string_view kW64Ids[] = {
    "list\x2F\x91\xCF\x11\xA5\xD6\x28\xDB\x04\xC1\x00\x00"sv,
    "fmt \xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "fact\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "data\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "levl\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "junk\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "bext\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A"sv,
    "\x56\x62\xF7\xAB\x39\x28\xD4\x11\x86\xD8\x00\xC0\x4F\x8E\xDB\x8A"sv, // markers
    "\xBC\x94\x5F\x92\x5A\x52\xD2\x11\x86\xDC\x00\xC0\x4F\x8E\xDB\x8A"sv, // summary list
};
constexpr std::string_view kAiffIds[] = {"COMM", "SSND", "FVER", "MARK", "INST", "COMT", "MIDI", "AESD",
                                         "APPL", "NAME", "AUTH", "(c) ", "ANNO", "SAXL", "CHAN", "PEAK",
                                         "ID3 ", "id3 ", "basc", "trns", "cate", "FLLR"};
constexpr std::string_view kSvxIds[] = {"VHDR", "BODY", "NAME", "AUTH", "ANNO", "(c) ",
                                        "ATAK", "RLSE", "CHAN", "PAN ", "SEQN", "FADE"};
constexpr std::string_view kCafIds[] = {"desc", "data", "pakt", "chan", "ldsc", "kuki",
                                        "strg", "mark", "regn", "inst", "midi", "ovvw",
                                        "peak", "edct", "uuid", "info", "umid", "free"};

// One row per container whose header declares how much audio it holds; VOC's blocks the host reads
// itself (VocData). The others are read as the library reads them: FLAC gives the library its count,
// and so does MPEG with a Xing or Info frame, and reading ends early in such a file cut short; the
// library refuses an HTK or Opus file cut short; IRCAM, PVF, PAF and Ogg headers give no length, nor
// does MPEG without such a frame or a VBRI frame, whose count the host reads (MpegStartOf).
// One row a line, its columns as Container lists them.
// clang-format off
constexpr Container kContainers[] = {
    // sox writes a WAV size it does not know as 0x7FFFF000 bytes, an AIFF one as 0x7F000000, in whole
    // frames; a W64 or RF64 writer to a pipe leaves the whole size 0 or all ones (RF64's in its ds64).
    {"RIFF", "WAVE", 8, false, 12, 4, 4, false, 2, "data", kWavIds, 0, kToTheEnd, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0, -1, false, {"", 4, 4}, 0x7FFFF000},
    {"RIFX", "WAVE", 8, true, 12, 4, 4, false, 2, "data", kWavIds, 0, kToTheEnd, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0, -1, false, {"", 4, 4}, 0x7FFFF000},
    {"RF64", "WAVE", 8, false, 12, 4, 4, false, 2, "data", kWavIds, 0, kASize, {"ds64", 8, 8}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0, -1, false, {"ds64", 0, 8}},
    {"riff", "wave", 24, false, 40, 16, 8, true, 8, "data", kW64Ids, 24, kASize, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0, -1, false, {"", 16, 8}},
    // The SSND chunk's offset moves the samples' start on.
    {"FORM", "AIFF", 8, true, 12, 4, 4, false, 2, "SSND", kAiffIds, 8, kASize, {}, {"COMM", 2, 4}, 0, 0, {}, nullptr, 0, 0, false, {"", 4, 4}, 0x7F000000},
    {"FORM", "AIFC", 8, true, 12, 4, 4, false, 2, "SSND", kAiffIds, 8, kASize, {}, {"COMM", 2, 4}, 0, 0, {}, nullptr, 0, 0, false, {"", 4, 4}, 0x7F000000},
    {"FORM", "8SVX", 8, true, 12, 4, 4, false, 2, "BODY", kSvxIds, 0, kASize, {}, {}, 0, 0, {}, nullptr, 0, -1, false, {"", 4, 4}},
    {"FORM", "16SV", 8, true, 12, 4, 4, false, 2, "BODY", kSvxIds, 0, kASize, {}, {}, 0, 0, {}, nullptr, 0, -1, false, {"", 4, 4}},
    // The packet table's count of valid frames, which compressed audio has.
    {"caff", "", 0, true, 8, 4, 8, false, 1, "data", kCafIds, 4, kToTheEndAsTheLast, {}, {"pakt", 8, 8}, 0, 0, {}, nullptr, 0},
    {".snd", "", 0, true, 0, 0, 0, false, 0, "", {}, 0, kToTheEnd, {}, {}, 8, 4, {}, nullptr, 0},
    {"dns.", "", 0, false, 0, 0, 0, false, 0, "", {}, 0, kToTheEnd, {}, {}, 8, 4, {}, nullptr, 0},
    // Fixed headers that give only a frame count.
    {"2BIT", "", 0, true, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 26, 4}, 0, 0, {}, nullptr, 0},
    {"ALaw", "", 0, true, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 18, 4}, 0, 0, {}, nullptr, 0},
    // A MIDI sample dump: its length in 7-bit bytes, low first, and packets of 127 bytes.
    {"\xF0\x7E", "", 0, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 10, 3, 7}, 0, 0, {21, 127, 120, 6}, nullptr, 0},
    // A text header of fields, each a name, a type and a value.
    {"NIST", "_1A\n", 4, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {}, 0, 0, {}, "\nsample_count -i ", 0},
    // MAT files: a 1 by 1 matrix of the rate, then the samples' matrix of a row per channel and a column
    // per frame. In version 4 the rate's type (0 little-endian, 1000 big) and name length (at 16) come
    // before its name and one number, then the samples' type and rows before their columns. In version 5,
    // after a 128-byte text header, the rate's matrix size (at 132) counts after its own 8 bytes, and the
    // samples' matrix's tag, flags, dimensions' tag and rows stand before their columns.
    {"\0\0\0\0"sv, "\1\0\0\0"sv, 4, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 36, 4, 8, 16}, 0, 0, {}, nullptr, 0},
    {"\0\0\x03\xE8"sv, "\0\0\0\1"sv, 4, true, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 36, 4, 8, 16}, 0, 0, {}, nullptr, 0},
    {"MATLAB 5.0", "\0\1IM"sv, 124, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 172, 4, 8, 132}, 0, 0, {}, nullptr, 0},
    {"MATLAB 5.0", "\1\0MI"sv, 124, true, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 172, 4, 8, 132}, 0, 0, {}, nullptr, 0},
    // An MPC2K sample: its start, loop end, end and loop length in frames; its end is the last it holds.
    {"\x01\x04", "", 0, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {"", 30, 4}, 0, 0, {}, nullptr, 0},
    // An XI instrument of one sample: the sample's length in bytes, 0 in files the library writes.
    {"Extended Instrument: ", "", 0, false, 0, 0, 0, false, 0, "", {}, 0, kASize, {}, {}, 298, 0, {}, nullptr, 338, -1, true},
};
// clang-format on

// Every id a row compares whole is as long as the row's ids, and a list of chunks knows the whole ids
// of the chunks it looks for: a chunk is found by its whole id, not by the first bytes of a GUID.
static_assert(std::ranges::all_of(kContainers, [](const Container& c) {
    const auto whole = [&c](std::string_view id) { return id.size() == std::size_t(c.idBytes); };
    return std::ranges::all_of(c.ids, whole) &&
           (!c.firstChunk ||
            (whole(WholeId(c, c.dataId)) && (!c.largeSize.chunk || whole(WholeId(c, c.largeSize.chunk))) &&
             (!c.frames.chunk || whole(WholeId(c, c.frames.chunk))) &&
             (!c.outerSize.chunk || !*c.outerSize.chunk || whole(WholeId(c, c.outerSize.chunk)))));
}));

} // namespace

std::span<const Container> Containers()
{
    return kContainers;
}

void TakeSize(const Container& c, ContainerFd fd, ContainerOffset sizeAt, int sizeBytes, std::uint64_t lead,
              DataChunk* data)
{
    const std::optional<std::uint64_t> size = fd.NumberAt(sizeAt, sizeBytes, c.bigEndian);
    if (size == std::uint64_t(0) && c.zeroSizeSaysNothing) {
        return;
    }
    data->sizeAt = fd.InView(sizeAt);
    data->sizeBytes = sizeBytes;
    data->bigEndian = c.bigEndian;
    data->lead = lead;
    if (size && !(c.allOnes != kASize && AllOnes(*size, sizeBytes))) {
        data->bytes = *size > lead ? *size - lead : 0;
    }
}

void TakeFrames(const Container& c, ContainerFd fd, ContainerOffset at, DataChunk* data)
{
    const std::optional<std::uint64_t> frames = fd.NumberAt(at, c.frames.bytes, c.bigEndian, c.frames.bits);
    if (frames && !(c.allOnes != kASize && AllOnes(*frames, c.frames.bytes))) {
        data->frames = frames;
        data->framesOfCodedOnly = c.frames.codedOnly;
    }
}

ContainerOffset Aligned(const Container& c, ContainerOffset at)
{
    return at + (c.align - at.Bytes() % c.align) % c.align;
}

ContainerOffset NextChunk(const Container& c, ContainerOffset at, std::uint64_t size)
{
    const ContainerOffset body = at + c.idBytes + c.sizeBytes;
    return std::max(Aligned(c, (c.sizeCountsHeader ? at : body) + std::int64_t(size)), body);
}
