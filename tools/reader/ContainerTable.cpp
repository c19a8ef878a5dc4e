// The containers' table: one row per container whose header declares how much audio it holds, the ids
// of the chunks each family knows, and how a row's fields are read.
#include "tools/reader/ContainerTable.h"

#include <string_view>

#include "tools/reader/AudioFile.h"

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

// The data sizes that writers leave written to a pipe, where they could not go back to write the true one.
// WAV: sox's 0x7FFFF000 and AIFF's 0x7F000000 in whole frames (sox written to a pipe); GStreamer's wavenc's
// and aiffmux's 0x7FFF0000 (an SSND size of 0x7FFF0008) and a COMM count made from it; lame --decode's
// 0x7FFFFFFF; oggdec's 0x7FFFFFD3 (0x7FFFFFFF less its header's 44 bytes) from input it cannot seek;
// mpg123's 0, with a RIFF size of its header alone. ffmpeg, flac and scipy leave a whole size of 0 or
// all ones, libsndfile an AU size of all ones and counts of 0 in AVR and MPC2K headers, sox a WVE count
// of 0; libsndfile writes no WAV, W64, RF64, AIFF, CAF or 8SVX to a pipe, Python's wave the true size of
// what it wrote before it failed to go back.
constexpr Placeholder kWavPlaceholders[] = {
    {.bytes = 0x7FFFF000, .inWholeFrames = true},
    {.bytes = 0x7FFF0000},
    {.bytes = 0x7FFFFFFF},
    {.bytes = 0x7FFFFFD3},
    {.bytes = 0, .withWholeOfNoSamples = true},
};
constexpr Placeholder kRifxPlaceholders[] = {{.bytes = 0x7FFFF000, .inWholeFrames = true}};
constexpr Placeholder kAiffPlaceholders[] = {
    {.bytes = 0x7F000000, .inWholeFrames = true},
    {.bytes = 0x7FFF0000},
};

// The fields that several rows share: the fact chunk's count of compressed audio's frames (W64's of 8
// bytes), and the whole container's size after its first 4 bytes.
constexpr ChunkField kFactCount = {.chunk = "fact", .bytes = 4, .codedOnly = true};
constexpr ChunkField kW64FactCount = {.chunk = "fact", .bytes = 8, .codedOnly = true};
constexpr ChunkField kWholeSize = {.chunk = "", .at = 4, .bytes = 4};

// One row per container whose header declares how much audio it holds; VOC's blocks the host reads
// itself (VocData), and FLAC and MPEG audio its own decoders read, by their own counts (FlacDecoder,
// MpegStartOf). The others are read as the library reads them: it refuses an HTK or Opus file cut
// short, and IRCAM, PVF, PAF and Ogg headers give no length.
// clang-format off
constexpr Container kContainers[] = {
    // A W64 or RF64 writer to a pipe leaves the whole size 0 or all ones (RF64's in its ds64).
    {.magic = "RIFF", .form = "WAVE", .formAt = 8,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "data", .ids = kWavIds,
     .allOnes = kToTheEnd, .outerSize = kWholeSize, .placeholders = kWavPlaceholders, .frames = kFactCount},
    {.magic = "RIFX", .form = "WAVE", .formAt = 8, .bigEndian = true,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "data", .ids = kWavIds,
     .allOnes = kToTheEnd, .outerSize = kWholeSize, .placeholders = kRifxPlaceholders, .frames = kFactCount},
    {.magic = "RF64", .form = "WAVE", .formAt = 8,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "data", .ids = kWavIds,
     .largeSize = {.chunk = "ds64", .at = 8, .bytes = 8}, .outerSize = {.chunk = "ds64", .bytes = 8},
     .frames = kFactCount},
    {.magic = "riff", .form = "wave", .formAt = 24,
     .firstChunk = 40, .idBytes = 16, .sizeBytes = 8, .sizeCountsHeader = true, .align = 8, .dataId = "data",
     .ids = kW64Ids, .lead = 24, .libraryReadsOn = true, .outerSize = {.chunk = "", .at = 16, .bytes = 8},
     .frames = kW64FactCount},
    // The SSND chunk's offset moves the samples' start on.
    {.magic = "FORM", .form = "AIFF", .formAt = 8, .bigEndian = true,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "SSND", .ids = kAiffIds,
     .lead = 8, .leadPlusAt = 0, .outerSize = kWholeSize, .placeholders = kAiffPlaceholders,
     .frames = {.chunk = "COMM", .at = 2, .bytes = 4}},
    {.magic = "FORM", .form = "AIFC", .formAt = 8, .bigEndian = true,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "SSND", .ids = kAiffIds,
     .lead = 8, .leadPlusAt = 0, .outerSize = kWholeSize, .placeholders = kAiffPlaceholders,
     .frames = {.chunk = "COMM", .at = 2, .bytes = 4}},
    {.magic = "FORM", .form = "8SVX", .formAt = 8, .bigEndian = true,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "BODY", .ids = kSvxIds,
     .outerSize = kWholeSize},
    {.magic = "FORM", .form = "16SV", .formAt = 8, .bigEndian = true,
     .firstChunk = 12, .idBytes = 4, .sizeBytes = 4, .align = 2, .dataId = "BODY", .ids = kSvxIds,
     .outerSize = kWholeSize},
    // The packet table's count of valid frames, which compressed audio has.
    {.magic = "caff", .bigEndian = true,
     .firstChunk = 8, .idBytes = 4, .sizeBytes = 8, .dataId = "data", .ids = kCafIds, .lead = 4,
     .allOnes = kToTheEndAsTheLast, .frames = {.chunk = "pakt", .at = 8, .bytes = 8}},
    {.magic = ".snd", .bigEndian = true, .allOnes = kToTheEnd, .sizeAt = 8, .startAt = 4},
    {.magic = "dns.", .allOnes = kToTheEnd, .sizeAt = 8, .startAt = 4},
    // Fixed headers that give only a frame count.
    {.magic = "2BIT", .bigEndian = true, .frames = {.chunk = "", .at = 26, .bytes = 4}, .zeroSaysNothing = true},
    {.magic = "ALaw", .bigEndian = true, .frames = {.chunk = "", .at = 18, .bytes = 4}, .zeroSaysNothing = true},
    // A MIDI sample dump: its length in 7-bit bytes, low first, and packets of 127 bytes.
    {.magic = "\xF0\x7E", .frames = {.chunk = "", .at = 10, .bytes = 3, .bits = 7},
     .packets = {.first = 21, .bytes = 127, .data = 120, .bitsAt = 6}},
    // A text header of fields, each a name, a type and a value.
    {.magic = "NIST", .form = "_1A\n", .formAt = 4, .countText = "\nsample_count -i "},
    // MAT files: a 1 by 1 matrix of the rate, then the samples' matrix of a row per channel and a column
    // per frame. In version 4 the rate's type (0 little-endian, 1000 big) and name length (at 16) come
    // before its name and one number, then the samples' type and rows before their columns. In version 5,
    // after a 128-byte text header, the rate's matrix size (at 132) counts after its own 8 bytes, and the
    // samples' matrix's tag, flags, dimensions' tag and rows stand before their columns.
    {.magic = "\0\0\0\0"sv, .form = "\1\0\0\0"sv, .formAt = 4,
     .frames = {.chunk = "", .at = 36, .bytes = 4, .plusAt = 16}},
    {.magic = "\0\0\x03\xE8"sv, .form = "\0\0\0\1"sv, .formAt = 4, .bigEndian = true,
     .frames = {.chunk = "", .at = 36, .bytes = 4, .plusAt = 16}},
    {.magic = "MATLAB 5.0", .form = "\0\1IM"sv, .formAt = 124,
     .frames = {.chunk = "", .at = 172, .bytes = 4, .plusAt = 132}},
    {.magic = "MATLAB 5.0", .form = "\1\0MI"sv, .formAt = 124, .bigEndian = true,
     .frames = {.chunk = "", .at = 172, .bytes = 4, .plusAt = 132}},
    // An MPC2K sample: its start, loop end, end and loop length in frames; its end is the last it holds.
    {.magic = "\x01\x04", .frames = {.chunk = "", .at = 30, .bytes = 4}, .zeroSaysNothing = true},
    // An XI instrument of one sample: the sample's length in bytes, 0 in files the library writes.
    {.magic = "Extended Instrument: ", .sizeAt = 298, .samplesAt = 338, .zeroSaysNothing = true},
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
    if (size == std::uint64_t(0) && c.zeroSaysNothing) {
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
    if (frames && *frames <= std::uint64_t(AudioFile::kMaxFrames) && !(*frames == 0 && c.zeroSaysNothing) &&
        !(c.allOnes != kASize && AllOnes(*frames, c.frames.bytes))) {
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
