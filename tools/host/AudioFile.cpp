// libsndfile reading, opened by the host itself so that only regular files reach the library, and
// through a view of the file that shows the library a header cut short as one that ends where the file
// does.
#include "tools/host/AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "tools/host/HeaderNumbers.h"
#include "tools/host/MpegDecoderOpen.h"
#include "tools/host/MpegStart.h"

// The file as the library reads it: its bytes, or pieces of them and of bytes the view makes one after
// the other, with one size of the header replaced.
struct AudioFile::Source {
    // Bytes that follow one another in the view.
    struct Piece {
        sf_count_t at = 0; // in the view
        off_t from = 0;    // in the file, or in made
        sf_count_t bytes = 0;
        bool made = false;
    };

    int fd = -1;
    off_t fileBytes = 0;
    sf_count_t length = 0; // of the view
    sf_count_t position = 0;
    std::vector<Piece> pieces;       // in order, the first at 0; none for the file as it is
    std::vector<unsigned char> made; // the bytes the view adds, such as a header of its own
    off_t patchAt = -1;              // where the replaced size starts; -1 for none
    int patchBytes = 0;
    unsigned char patch[8] = {};
    MpegStart mpeg; // where the file is MPEG audio, how its frames are counted

    ~Source()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
};

namespace {

using Source = AudioFile::Source;
using namespace std::string_view_literals;

// A file descriptor of a container, which may stand behind ID3v2 tags in its file: reads at offsets from
// the container's start, so that the reader finds in a container behind tags what it finds in the same
// container alone.
struct ContainerFd {
    int fd = -1;
    off_t at = 0; // where the container starts in the file
};

ssize_t pread(ContainerFd file, void* into, std::size_t bytes, off_t at)
{
    return ::pread(file.fd, into, bytes, file.at + at);
}

std::optional<std::uint64_t> ReadNumberAt(ContainerFd file, off_t at, int bytes, bool bigEndian, int bits = 8)
{
    return ::ReadNumberAt(file.fd, file.at + at, bytes, bigEndian, bits);
}

// The chunks looked at before a data chunk, or after it for a second; a file has a handful.
constexpr int kMaxChunks = 64;
// The bytes of a text header looked at, which NIST files give as the size of their own.
constexpr int kTextHeaderBytes = 1024;
// The blocks after the first of samples looked at: far more than a file holds (a VOC file of blocks of
// 2 KB would hold 8 GB), and few enough that the list of those joined never fills the memory.
constexpr std::size_t kMaxBlocks = std::size_t(1) << 22;
// The last bytes of a file looked through for chunks after data that runs to the end or past it: room
// for a tag's pictures, which a chunk after the data may hold.
constexpr off_t kTailBytes = 16 * 1024 * 1024;

// A number in the body of a chunk, such as the frame count that AIFF's COMM chunk gives.
struct ChunkField {
    const char* chunk = nullptr; // by its id's first bytes; none when the container has no such field
    int at = 0;
    int bytes = 0;
    int bits = 8;           // of each byte that carry the number: MIDI's bytes carry 7
    int plusAt = -1;        // where a 4-byte length stands that at counts after, for a first part of any
                            // size (the matrix before a MAT file's samples); -1 for none
    bool codedOnly = false; // a count for coded audio alone (WAV's fact chunk): audio whose samples
                            // have a fixed size (PCM, float) gives its length by its data's size
};

// The packets of a MIDI sample dump, each a fixed number of bytes of which some carry samples in
// 7-bit bytes; the library reads past the last whole one, so the frames held are counted from them.
struct Packets {
    int first = 0;  // where the first packet starts; 0 for a container of no packets
    int bytes = 0;  // of a packet
    int data = 0;   // of the samples in a packet
    int bitsAt = 0; // where the header gives the bits of a sample
};

// What a data size of all ones says: a size like any other, that the data runs to the file's end (a
// stream's), or that it runs to the end as the last chunk, so that a chunk after it is damage.
enum AllOnesSays { kASize, kToTheEnd, kToTheEndAsTheLast };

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

// How a container declares the length of its audio. Most are a list of chunks, each an id and a size;
// the samples are the body of one of them, after lead bytes that its size counts too. Others give the
// size in a fixed header.
struct Container {
    std::string_view magic; // the file's first bytes
    std::string_view form;  // bytes at formAt that must follow, or "" for none
    int formAt;
    bool bigEndian;
    int firstChunk;                        // where the list of chunks starts; 0 for a fixed header
    int idBytes;                           // a chunk's id, compared whole
    int sizeBytes;                         // a chunk's size
    bool sizeCountsHeader;                 // the size counts the chunk's id and size too (W64)
    int align;                             // chunks start at multiples of this
    const char* dataId;                    // the chunk that holds the samples, by its id's first bytes
    std::span<const std::string_view> ids; // of the chunks that may follow the data, whole, data's too
    int lead;                              // bytes of the data chunk that its size counts before the samples
    AllOnesSays allOnes;                   // what a data size of all ones says
    ChunkField largeSize; // where a 64-bit size stands when the data chunk's is all ones (RF64)
    ChunkField frames;    // the frame count the header gives besides the size ("" in a fixed header)
    int sizeAt;           // a fixed header's data size; 0 for none
    int startAt;          // a fixed header's field of the samples' offset; 0 for none
    Packets packets;
    const char* countText; // in a text header, the words before the frame count's digits
    int samplesAt;         // a fixed header's samples' offset, where no field gives it
    int leadPlusAt = -1;   // where in the lead a 4-byte count of more bytes before the samples stands
                           // (AIFF's SSND offset); -1 for none
    bool zeroSizeSaysNothing = false; // a data size of 0 gives no length (an XI file's, as the library
                                      // writes it)
};

// One row per container whose header declares how much audio it holds; VOC's blocks the host reads
// itself (VocData). The others are read as the library reads them: FLAC gives the library its count,
// and so does MPEG with a Xing or Info frame, and reading ends early in such a file cut short; the
// library refuses an HTK or Opus file cut short; IRCAM, PVF, PAF and Ogg headers give no length, nor
// does MPEG without such a frame or a VBRI frame, whose count the host reads (MpegStartOf).
// One row a line, its columns as Container lists them.
// clang-format off
constexpr Container kContainers[] = {
    {"RIFF", "WAVE", 8, false, 12, 4, 4, false, 2, "data", kWavIds, 0, kToTheEnd, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0},
    {"RIFX", "WAVE", 8, true, 12, 4, 4, false, 2, "data", kWavIds, 0, kToTheEnd, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0},
    {"RF64", "WAVE", 8, false, 12, 4, 4, false, 2, "data", kWavIds, 0, kASize, {"ds64", 8, 8}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0},
    {"riff", "wave", 24, false, 40, 16, 8, true, 8, "data", kW64Ids, 24, kASize, {}, {"fact", 0, 4, 8, -1, true}, 0, 0, {}, nullptr, 0},
    // The SSND chunk's offset moves the samples' start on.
    {"FORM", "AIFF", 8, true, 12, 4, 4, false, 2, "SSND", kAiffIds, 8, kASize, {}, {"COMM", 2, 4}, 0, 0, {}, nullptr, 0, 0},
    {"FORM", "AIFC", 8, true, 12, 4, 4, false, 2, "SSND", kAiffIds, 8, kASize, {}, {"COMM", 2, 4}, 0, 0, {}, nullptr, 0, 0},
    {"FORM", "8SVX", 8, true, 12, 4, 4, false, 2, "BODY", kSvxIds, 0, kASize, {}, {}, 0, 0, {}, nullptr, 0},
    {"FORM", "16SV", 8, true, 12, 4, 4, false, 2, "BODY", kSvxIds, 0, kASize, {}, {}, 0, 0, {}, nullptr, 0},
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

// The whole id of the row's chunk that name (its first four bytes) stands for, such as a W64 GUID; ""
// for none.
constexpr std::string_view WholeId(const Container& c, const char* name)
{
    const auto id = std::ranges::find_if(
        c.ids, [name](std::string_view known) { return name && *name && known.substr(0, 4) == name; });
    return id == c.ids.end() ? std::string_view() : *id;
}

// Every id a row compares whole is as long as the row's ids, and a list of chunks knows the whole ids
// of the chunks it looks for: a chunk is found by its whole id, not by the first bytes of a GUID.
static_assert(std::ranges::all_of(kContainers, [](const Container& c) {
    const auto whole = [&c](std::string_view id) { return id.size() == std::size_t(c.idBytes); };
    return std::ranges::all_of(c.ids, whole) &&
           (!c.firstChunk ||
            (whole(WholeId(c, c.dataId)) && (!c.largeSize.chunk || whole(WholeId(c, c.largeSize.chunk))) &&
             (!c.frames.chunk || whole(WholeId(c, c.frames.chunk)))));
}));

// Bytes per sample of the subtypes whose frames the data size gives; 0 for the others.
int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
        return 1;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_DPCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// What a header says about the audio it holds.
struct DataChunk {
    std::optional<std::uint64_t> bytes;  // of the samples; none for a streamed file's unknown size
    std::optional<std::uint64_t> frames; // the header's own count, where it gives one
    bool framesOfCodedOnly = false;      // that count is for coded audio alone (ChunkField::codedOnly)
    bool framesEnd = false;              // that count is where the samples end (a fixed header's)
    std::optional<std::uint64_t> held;   // the frames held, where the library would read past them
    off_t start = 0;                     // of the samples
    off_t sizeAt = -1;                   // the size the library reads, to show it another
    int sizeBytes = 0;
    bool sizeElsewhere = false; // the size meant is another (an RF64 data chunk's own, not its ds64's)
    bool bigEndian = false;
    std::uint64_t lead = 0;
    std::vector<Source::Piece> pieces; // the view of the file, where it differs from the file
    std::vector<unsigned char> made;   // the bytes the view adds
    sf_count_t samplesEnd = -1;        // where the samples end in that view; -1 at the file's end
    std::string refused;               // why the file is not read, after its name; "" for no refusal
    std::vector<std::string> warnings; // what was left out, each after the file's name
};

// The data size of a header whose size field is at sizeAt and counts lead bytes before the samples. A
// size that says nothing (0 where the row says so) is left as it stands.
void TakeSize(const Container& c, ContainerFd fd, off_t sizeAt, int sizeBytes, std::uint64_t lead,
              DataChunk* data)
{
    const std::optional<std::uint64_t> size = ReadNumberAt(fd, sizeAt, sizeBytes, c.bigEndian);
    if (size == std::uint64_t(0) && c.zeroSizeSaysNothing) {
        return;
    }
    data->sizeAt = sizeAt;
    data->sizeBytes = sizeBytes;
    data->bigEndian = c.bigEndian;
    data->lead = lead;
    if (size && !(c.allOnes != kASize && AllOnes(*size, sizeBytes))) {
        data->bytes = *size > lead ? *size - lead : 0;
    }
}

// The frame count at, where the row's field says a count is; none for all ones where that says the
// length is unknown.
void TakeFrames(const Container& c, ContainerFd fd, off_t at, DataChunk* data)
{
    const std::optional<std::uint64_t> frames =
        ReadNumberAt(fd, at, c.frames.bytes, c.bigEndian, c.frames.bits);
    if (frames && !(c.allOnes != kASize && AllOnes(*frames, c.frames.bytes))) {
        data->frames = frames;
        data->framesOfCodedOnly = c.frames.codedOnly;
    }
}

// The frames in the whole packets of the file, each sample in as many 7-bit bytes as its bits need.
std::optional<std::uint64_t> FramesInPackets(const Packets& packets, ContainerFd fd, off_t length)
{
    const std::optional<std::uint64_t> bits = ReadNumberAt(fd, packets.bitsAt, 1, false);
    if (!bits || *bits == 0 || length < packets.first) {
        return std::nullopt;
    }
    const std::uint64_t sampleBytes = (*bits + 6) / 7;
    return std::uint64_t(length - packets.first) / std::uint64_t(packets.bytes) *
           (std::uint64_t(packets.data) / sampleBytes);
}

// The frame count that a text header gives in digits after the words text; none where it gives none
// in its first kTextHeaderBytes or gives more digits than a 64-bit count holds.
std::optional<std::uint64_t> CountInText(const char* text, ContainerFd fd)
{
    char header[kTextHeaderBytes + 1] = {};
    const ssize_t got = pread(fd, header, kTextHeaderBytes, 0);
    const char* at = got > 0 ? std::strstr(header, text) : nullptr;
    if (!at) {
        return std::nullopt;
    }
    std::uint64_t count = 0;
    const char* digit = at + std::strlen(text);
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        if (__builtin_mul_overflow(count, 10u, &count) ||
            __builtin_add_overflow(count, unsigned(*digit - '0'), &count)) {
            return std::nullopt;
        }
    }
    return digit == at + std::strlen(text) ? std::nullopt : std::optional<std::uint64_t>(count);
}

// Where a fixed header's field stands: at, or at after the length at plusAt; none where the file ends
// before that length.
std::optional<off_t> FixedFieldAt(const Container& c, const ChunkField& field, ContainerFd fd)
{
    if (field.plusAt < 0) {
        return field.at;
    }
    const std::optional<std::uint64_t> skipped = ReadNumberAt(fd, field.plusAt, 4, c.bigEndian);
    return skipped ? std::optional<off_t>(off_t(*skipped) + field.at) : std::nullopt;
}

// The data of a fixed header: its frame count, or its data size and the samples' start that one of its
// fields gives, and the frames its packets hold.
std::optional<DataChunk> FixedHeaderData(const Container& c, ContainerFd fd, off_t length)
{
    DataChunk data;
    if (c.countText) {
        data.frames = CountInText(c.countText, fd);
    }
    if (c.frames.chunk) {
        const std::optional<off_t> at = FixedFieldAt(c, c.frames, fd);
        if (!at) {
            return std::nullopt;
        }
        TakeFrames(c, fd, *at, &data);
    }
    data.framesEnd = data.frames.has_value();
    if (c.packets.first) {
        data.held = FramesInPackets(c.packets, fd, length);
    }
    if (c.sizeAt) {
        const std::optional<std::uint64_t> start =
            c.startAt ? ReadNumberAt(fd, c.startAt, 4, c.bigEndian) : std::uint64_t(c.samplesAt);
        if (!start) {
            return std::nullopt;
        }
        data.start = off_t(*start);
        TakeSize(c, fd, c.sizeAt, 4, 0, &data);
    }
    return data;
}

// The first offset from at on where a chunk of the row may start.
off_t Aligned(const Container& c, off_t at)
{
    return at + (c.align - at % c.align) % c.align;
}

// Where the chunk after the one at, whose size field says size (at most the file's length, so that no
// sum overflows), starts; never before the chunk's own header ends.
off_t NextChunk(const Container& c, off_t at, std::uint64_t size)
{
    const off_t body = at + c.idBytes + c.sizeBytes;
    return std::max(Aligned(c, (c.sizeCountsHeader ? at : body) + off_t(size)), body);
}

// The ids that the row's family knows, by their first four bytes, which tell most places of a file from
// them at a glance.
class KnownIds {
public:
    explicit KnownIds(const Container& c) : mBytes(std::size_t(c.idBytes))
    {
        for (const std::string_view id : c.ids) {
            mIds.emplace_back(Head(reinterpret_cast<const unsigned char*>(id.data())), id);
        }
        std::ranges::sort(mIds);
    }

    // Whether the id at p is one of them, compared whole.
    bool At(const unsigned char* p) const
    {
        const std::uint32_t head = Head(p);
        const auto first = std::ranges::lower_bound(mIds, head, {}, &Id::first);
        const std::string_view id(reinterpret_cast<const char*>(p), mBytes);
        for (auto it = first; it != mIds.end() && it->first == head; ++it) {
            if (it->second == id) {
                return true;
            }
        }
        return false;
    }

private:
    using Id = std::pair<std::uint32_t, std::string_view>;

    static std::uint32_t Head(const unsigned char* p) { return std::uint32_t(ReadNumber(p, 4, true)); }

    std::size_t mBytes;
    std::vector<Id> mIds;
};

// What the size of a chunk that the row's family knows says of where it ends: exactly at the file's end,
// at the end as a size of all ones says, where the next chunk may start, or nowhere in the file.
enum class ChunkEnd { kNowhere, kAtTheEnd, kAllOnes, kAtNext };

// Where the chunk at at in the file's tail, which starts at first in the file, ends, and the next starts
// (within the tail) where it ends at one.
std::pair<ChunkEnd, std::size_t> EndOfChunk(const Container& c, std::span<const unsigned char> tail,
                                            off_t first, std::size_t at)
{
    const std::size_t header = std::size_t(c.idBytes + c.sizeBytes);
    const std::uint64_t size = ReadNumber(&tail[at + std::size_t(c.idBytes)], c.sizeBytes, c.bigEndian);
    const std::uint64_t rest = tail.size() - at - (c.sizeCountsHeader ? 0 : header);
    if (size == rest) {
        return {ChunkEnd::kAtTheEnd, tail.size()};
    } else if (AllOnes(size, c.sizeBytes)) {
        return {ChunkEnd::kAllOnes, tail.size()};
    } else if (size < rest && !(c.sizeCountsHeader && size < header)) {
        const off_t next = NextChunk(c, first + off_t(at), size) - first;
        if (next <= off_t(tail.size())) {
            return {ChunkEnd::kAtNext, std::size_t(next)};
        }
    }
    return {ChunkEnd::kNowhere, 0};
}

// A run of chunks to the file's end: where it starts, and, where its last chunk's size is all ones, which
// says nothing of where the chunk's bytes start, that chunk's place and whole id.
struct ChunksRun {
    off_t first = 0;
    off_t toTheEndAt = -1; // -1 where the last chunk's size ends it at the file's end
    std::string toTheEndId;
};

// The run of chunks that starts at at in the file's tail, which starts at first in the file.
ChunksRun RunFrom(const Container& c, std::span<const unsigned char> tail, off_t first, std::size_t at)
{
    ChunksRun run;
    run.first = first + off_t(at);
    for (;;) {
        const auto [end, next] = EndOfChunk(c, tail, first, at);
        if (end == ChunkEnd::kAllOnes) {
            run.toTheEndAt = first + off_t(at);
            run.toTheEndId.assign(reinterpret_cast<const char*>(&tail[at]), std::size_t(c.idBytes));
        }
        if (end != ChunkEnd::kAtNext || next == tail.size()) {
            return run;
        }
        at = next;
    }
}

// The chunks after the data, in a file whose data says it runs to the end or past it: among the file's
// last kTailBytes after from, the first of a run of chunks that ends where the file does, each where the
// row's chunks may start, of an id that the container's family knows and a size that reaches the next,
// the last's the file's end exactly or all ones (to the end). Samples may look like a chunk of any other
// id, so no other run is taken for one. None where no such run is found.
std::optional<ChunksRun> ChunksToTheEnd(const Container& c, ContainerFd fd, off_t from, off_t length)
{
    const std::size_t header = std::size_t(c.idBytes + c.sizeBytes);
    const off_t first = std::max(from, length - kTailBytes);
    if (length - first < off_t(header)) {
        return std::nullopt;
    }
    std::vector<unsigned char> tail(std::size_t(length - first));
    if (pread(fd, tail.data(), tail.size(), first) != ssize_t(tail.size())) {
        return std::nullopt;
    }
    // Whether a run of chunks from at reaches the end, worked out from the end back; the end reaches
    // itself, so that the last chunk may end in its padding.
    std::vector<bool> reaches(tail.size() + 1, false);
    reaches.back() = true;
    std::optional<std::size_t> firstReaching;
    const KnownIds known(c);
    for (std::size_t at = tail.size() - header + 1; at-- > 0;) {
        if (Aligned(c, first + off_t(at)) != first + off_t(at) || !known.At(&tail[at])) {
            continue;
        }
        const auto [end, next] = EndOfChunk(c, tail, first, at);
        reaches[at] = end == ChunkEnd::kAtTheEnd || end == ChunkEnd::kAllOnes ||
                      (end == ChunkEnd::kAtNext && reaches[next]);
        if (reaches[at]) {
            firstReaching = at;
        }
    }
    return firstReaching ? std::optional<ChunksRun>(RunFrom(c, tail, first, *firstReaching)) : std::nullopt;
}

// The chunks after data whose size runs to the file's end or past it; none for data whose size ends in
// the file, or where no run of chunks to the end follows it.
std::optional<ChunksRun> ChunksAfter(const Container& c, ContainerFd fd, off_t length, const DataChunk& data)
{
    if (data.start > length || (data.bytes && *data.bytes <= std::uint64_t(length - data.start))) {
        return std::nullopt;
    }
    return ChunksToTheEnd(c, fd, data.start, length);
}

// A chunk's whole id as a message names it: its first four characters, or, for a W64 GUID that begins
// with none, the GUID in its usual form (its first three fields stand least significant byte first).
std::string ChunkName(std::string_view id)
{
    const std::string_view head = id.substr(0, 4);
    if (id.size() != 16 || std::ranges::all_of(head, [](char ch) { return ch >= 0x20 && ch < 0x7F; })) {
        return PrintableText(head);
    }
    constexpr int kOrder[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    for (const int at : kOrder) {
        if (at < 0) {
            name += '-';
            continue;
        }
        const auto byte = static_cast<unsigned char>(id[std::size_t(at)]);
        name += kHex[byte >> 4];
        name += kHex[byte & 15];
    }
    return name;
}

// What a run of chunks whose last runs to the end by its size of all ones takes: that chunk's bytes,
// samples perhaps, which a warning names.
std::string ToTheEndWarning(const ChunksRun& run, off_t length)
{
    return " holds a chunk '" + ChunkName(run.toTheEndId) + "' at byte " + std::to_string(run.toTheEndAt) +
           " whose size says it runs to the end: its " + std::to_string(length - run.toTheEndAt) +
           " bytes were taken as that chunk, not as audio";
}

// A chunk's place and what its size field says.
struct ChunkAt {
    off_t at = 0;
    std::uint64_t size = 0;
};

// The first chunk of the row's data id, compared whole, among the chunks that follow one another from
// at, each handed to seen (its whole id and where its body starts) before; none where the list holds
// none among its first kMaxChunks, or runs past the file's end first.
template <typename Seen>
std::optional<ChunkAt> DataChunkFrom(const Container& c, ContainerFd fd, off_t at, off_t length, Seen seen)
{
    const std::size_t idBytes = std::size_t(c.idBytes);
    for (int chunk = 0; chunk < kMaxChunks && at < length; ++chunk) {
        char bytes[16];
        const std::optional<std::uint64_t> size = ReadNumberAt(fd, at + c.idBytes, c.sizeBytes, c.bigEndian);
        if (idBytes > sizeof bytes || pread(fd, bytes, idBytes, at) != ssize_t(idBytes) || !size) {
            return std::nullopt;
        }
        const std::string_view id(bytes, idBytes);
        if (id == WholeId(c, c.dataId)) {
            return ChunkAt{at, *size};
        }
        seen(id, at + c.idBytes + c.sizeBytes);
        // A size past the file's end ends the list; below that no sum overflows.
        if (*size > std::uint64_t(length)) {
            return std::nullopt;
        }
        at = NextChunk(c, at, *size);
    }
    return std::nullopt;
}

// Ends the view of the file before a second data chunk among the chunks from at, and says so. The
// library would read the last data chunk, or join it to the first, or refuse the file.
void LeaveOutSecondData(const Container& c, ContainerFd fd, off_t length, off_t at, DataChunk* data)
{
    const std::optional<ChunkAt> second = DataChunkFrom(c, fd, at, length, [](std::string_view, off_t) {});
    if (!second) {
        return;
    }
    data->warnings.push_back(" holds a second " + std::string(c.dataId) +
                             " chunk after the first, which was left out");
    if (data->pieces.empty()) {
        data->pieces = {{0, 0, second->at}};
    }
}

// The data chunk at, whose size field says size: where its samples start and how many bytes they are
// (from the ds64 chunk where that gives the size), and where they end where their size runs to the end
// or past it but chunks follow them: a chunk's header is never audio, nor is a second data chunk. A file
// whose data's size is nowhere, or whose data says it runs to the end as the last chunk where a chunk
// follows, is refused.
DataChunk DataAt(const Container& c, ContainerFd fd, off_t length, off_t at, std::uint64_t size,
                 std::optional<off_t> largeSizeAt, DataChunk data)
{
    const off_t body = at + c.idBytes + c.sizeBytes;
    const std::uint64_t lead =
        std::uint64_t(c.lead) +
        (c.leadPlusAt >= 0 ? ReadNumberAt(fd, body + c.leadPlusAt, 4, c.bigEndian).value_or(0) : 0);
    data.start = (c.sizeCountsHeader ? at : body) + off_t(lead);
    const bool allOnes = AllOnes(size, c.sizeBytes);
    if (c.largeSize.chunk && allOnes && !largeSizeAt) {
        data.refused = " is damaged: its data's size is in no ds64 chunk before the data";
        return data;
    }
    TakeSize(c, fd, largeSizeAt && allOnes ? *largeSizeAt : at + c.idBytes,
             largeSizeAt && allOnes ? c.largeSize.bytes : c.sizeBytes, lead, &data);
    if (largeSizeAt && !allOnes) {
        // The ds64 chunk's size counts only for a data size of all ones, but the library reads it
        // whatever the data's own says.
        data.sizeAt = *largeSizeAt;
        data.sizeBytes = c.largeSize.bytes;
        data.sizeElsewhere = true;
    }
    if (const std::optional<ChunksRun> chunks = ChunksAfter(c, fd, length, data)) {
        if (c.allOnes == kToTheEndAsTheLast && allOnes) {
            data.refused = " is damaged: its data's size says it runs to the end, but a chunk follows it";
        }
        // The size is then a file's cut short, or a stream's that was not known.
        data.samplesEnd = chunks->first;
        data.pieces = {{0, 0, chunks->first}};
        LeaveOutSecondData(c, fd, length, chunks->first, &data);
        if (chunks->toTheEndAt >= 0) {
            data.warnings.push_back(ToTheEndWarning(*chunks, length));
        }
    } else if (data.start <= length && data.bytes && *data.bytes <= std::uint64_t(length - data.start)) {
        LeaveOutSecondData(c, fd, length, Aligned(c, data.start + off_t(*data.bytes)), &data);
    }
    return data;
}

// The data chunk of a list of chunks, and the fields of the chunks before it; none where the list
// holds no data chunk among its first kMaxChunks or runs past the file's end first.
std::optional<DataChunk> ChunkedData(const Container& c, ContainerFd fd, off_t length)
{
    DataChunk data;
    std::optional<off_t> largeSizeAt;
    const std::optional<ChunkAt> found =
        DataChunkFrom(c, fd, c.firstChunk, length, [&](std::string_view id, off_t body) {
            if (c.largeSize.chunk && id == WholeId(c, c.largeSize.chunk)) {
                largeSizeAt = body + c.largeSize.at;
            }
            if (c.frames.chunk && id == WholeId(c, c.frames.chunk)) {
                TakeFrames(c, fd, body + c.frames.at, &data);
            }
        });
    if (!found) {
        return std::nullopt;
    }
    return DataAt(c, fd, length, found->at, found->size, largeSizeAt, std::move(data));
}

// VOC: after a header whose bytes 20 and 21 say where they start, blocks of a one-byte type and a 3-byte
// size, up to one of type 0. Samples come in blocks of type 9, after 12 bytes of their format, or of
// type 1, after two bytes of the rate's time constant and the coding of mono samples, which a block of
// type 8 just before it (4 bytes) replaces with a 16-bit constant, the coding (the same, or the file is
// refused) and the channels less one. Blocks of type 2 carry the samples on; markers (4) and text (5)
// carry no audio.
constexpr std::string_view kVocMagic = "Creative Voice File\x1A";
enum VocType {
    kVocEnd = 0,
    kVocSamples = 1,
    kVocMore = 2,
    kVocMarker = 4,
    kVocText = 5,
    kVocExtended = 8,
    kVocFormatted = 9
};
constexpr int kVocBlockHeader = 4;
// A block of type 9's format: the rate (4 bytes), bits, channels and coding (2 bytes), then 4 reserved
// bytes.
constexpr std::size_t kVocFormatBytes = 12;
// The view's own block of type 9 before the samples, its format, and the 0 that ends the list.
constexpr std::size_t kVocMadeBlock = kVocBlockHeader + kVocFormatBytes;

// The format of a block's samples, as the block gives it.
struct VocFormat {
    std::uint32_t rate = 0;
    std::uint32_t bits = 0;
    std::uint32_t channels = 0;
    std::uint32_t coding = 0;
};
// What two blocks must share for the second to carry the first's samples on.
constexpr std::uint32_t VocFormat::*kVocJoinedBy[] = {&VocFormat::rate, &VocFormat::bits,
                                                      &VocFormat::channels, &VocFormat::coding};

// The codings a block may give, by their number (a byte in a block of type 1 or 8, two in one of type 9),
// whether the library decodes them as sox does, and the bits of a sample, by which the library reads a
// block of type 9. It decodes none of Creative's ADPCM: it refuses them in a block of type 9 and reads
// them in one of type 1 as 8-bit PCM.
struct VocCoding {
    std::uint32_t number;
    const char* name;
    bool rendered;
    std::uint32_t bits; // of the samples rendered
};
constexpr VocCoding kVocCodings[] = {
    {0x0000, "8-bit unsigned PCM", true, 8},
    {0x0001, "Creative 4-bit ADPCM", false, 0},
    {0x0002, "Creative 2.6-bit ADPCM", false, 0},
    {0x0003, "Creative 2-bit ADPCM", false, 0},
    {0x0004, "16-bit signed PCM", true, 16},
    {0x0006, "A-law", true, 8},
    {0x0007, "u-law", true, 8},
    {0x0200, "Creative 16-bit-to-4-bit ADPCM", false, 0},
};

const VocCoding* FindVocCoding(std::uint32_t number)
{
    const auto row = std::ranges::find(kVocCodings, number, &VocCoding::number);
    return row == std::end(kVocCodings) ? nullptr : row;
}

// The coding of the number as a message names it.
std::string VocCodingName(std::uint32_t number)
{
    const VocCoding* coding = FindVocCoding(number);
    return coding ? coding->name : "in an unknown coding (" + std::to_string(number) + ")";
}

// Why samples of the format are not rendered, after the file's name; "" where they are. The view's block
// of type 9 holds at most 255 channels, where a block of type 8 gives as many as 256.
std::string VocFormatRefusal(const VocFormat& format)
{
    const VocCoding* coding = FindVocCoding(format.coding);
    if (!coding || !coding->rendered) {
        return " is not read: its samples are " + VocCodingName(format.coding) +
               ", which ostrel-host does not render";
    }
    if (format.channels < 1 || format.channels > 255) {
        return " is not read: its samples are of " + std::to_string(format.channels) +
               " channels, which ostrel-host does not render";
    }
    return "";
}

struct VocBlock {
    int type = kVocEnd;
    off_t body = 0;
    std::uint64_t size = 0; // as declared
    std::uint64_t held = 0; // of those in the file
};

// The block at; none where the file ends in its header.
std::optional<VocBlock> VocBlockAt(ContainerFd fd, off_t at, off_t length)
{
    const std::optional<std::uint64_t> type = ReadNumberAt(fd, at, 1, false);
    const std::optional<std::uint64_t> size = ReadNumberAt(fd, at + 1, 3, false);
    if (!type || !size) {
        return std::nullopt;
    }
    const off_t body = at + kVocBlockHeader;
    return VocBlock{int(*type), body, *size, std::min<std::uint64_t>(*size, std::uint64_t(length - body))};
}

// The format of a block of type 1 whose lead bytes are lead, after the block of type 8 extended (if
// any). The rates are those the library gives a file of one block.
VocFormat VocType1Format(const unsigned char* lead, const std::optional<std::uint32_t>& extended)
{
    VocFormat format{std::uint32_t(1000000 / (256 - lead[0])), 0, 1, lead[1]};
    if (extended) {
        format.channels = ((*extended >> 24) & 0xFF) + 1;
        format.coding = (*extended >> 16) & 0xFF;
        format.rate =
            std::uint32_t(256000000 / ((65536 - (*extended & 0xFFFF)) * std::uint64_t(format.channels)));
    }
    const VocCoding* coding = FindVocCoding(format.coding);
    format.bits = coding ? coding->bits : 0;
    return format;
}

// The format of the samples of a block of type 1 or 9; none where the file ends in its lead bytes.
std::optional<VocFormat> VocBlockFormat(ContainerFd fd, const VocBlock& block,
                                        const std::optional<std::uint32_t>& extended)
{
    unsigned char lead[kVocFormatBytes] = {};
    const std::size_t bytes = block.type == kVocFormatted ? kVocFormatBytes : 2;
    if (block.held < bytes || pread(fd, lead, bytes, block.body) != ssize_t(bytes)) {
        return std::nullopt;
    }
    if (block.type != kVocFormatted) {
        return VocType1Format(lead, extended);
    }
    return VocFormat{std::uint32_t(ReadNumber(lead, 4, false)), lead[4], lead[5],
                     std::uint32_t(ReadNumber(lead + 6, 2, false))};
}

// Why the samples of a block of type 1 after a block of type 8 (extended) are not rendered, after the
// file's name, where the two blocks give other codings; "" where they give the same. Readers differ on
// which one counts: sox and the library read the coding of the block of type 1, and 8-bit samples as
// 16-bit ones by that of the block of type 8 would be noise.
std::string VocCodingsClash(ContainerFd fd, const VocBlock& block, std::uint32_t extended)
{
    const std::uint32_t given = (extended >> 16) & 0xFF;
    const std::optional<std::uint64_t> own = ReadNumberAt(fd, block.body + 1, 1, false);
    if (!own || *own == given) {
        return "";
    }
    return " is not read: its samples are " + VocCodingName(given) + " by a block of type 8 but " +
           VocCodingName(std::uint32_t(*own)) +
           " by the block of type 1 after it, which ostrel-host does not render";
}

bool VocJoined(const VocFormat& first, const VocFormat& next)
{
    return std::ranges::all_of(kVocJoinedBy, [&](auto field) { return first.*field == next.*field; });
}

std::string VocRefusal(int type)
{
    return " is not read: its samples go on in a block of type " + std::to_string(type) +
           " (silence, a repeat or another format), which ostrel-host does not render";
}

// The block of type 9 that the view shows before samples of format of which held bytes are in the file,
// and the end after them: the bits are the coding's, which sox reads by, where the library would read
// by the bits. A size too large for the block's 3 bytes is shown as the largest, which the library
// reads on past all the same.
std::vector<unsigned char> VocMadeBlock(const VocFormat& format, std::uint64_t held)
{
    const std::uint64_t size = std::min<std::uint64_t>(kVocFormatBytes + held, 0xFFFFFF);
    std::vector<unsigned char> made(kVocMadeBlock + 1, kVocEnd);
    const auto put = [&made](std::size_t at, std::uint64_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            made[at + std::size_t(k)] = static_cast<unsigned char>(value >> (8 * k));
        }
    };
    made[0] = kVocFormatted;
    put(1, size, 3);
    put(kVocBlockHeader, format.rate, 4);
    put(kVocBlockHeader + 4, FindVocCoding(format.coding)->bits, 1);
    put(kVocBlockHeader + 5, format.channels, 1);
    put(kVocBlockHeader + 6, format.coding, 2);
    return made;
}

// The samples of a VOC file as the view shows them to the library: the file's header, then one block of
// type 9 of the first samples' format, made by the view, that holds the samples of every block that
// carries them on or repeats their format, without the blocks' headers, and the end (the library reads
// such a block up to the byte before the file's end). None where the library is left the file as it is:
// where no samples come before a block of another kind, or the first samples' format is cut short.
// Refuses a file whose samples the host does not render (VocFormatRefusal), whose blocks of type 8 and 1
// give two codings (VocCodingsClash), or whose samples go on in a block the view cannot join: silence, a
// repeat, or another format.
std::optional<DataChunk> VocData(ContainerFd fd, off_t length)
{
    const std::optional<std::uint64_t> first = ReadNumberAt(fd, 20, 2, false);
    if (!first || *first < kVocMagic.size() || off_t(*first) > length) {
        return std::nullopt;
    }
    DataChunk data;
    data.start = off_t(*first) + off_t(kVocMadeBlock);
    data.pieces = {{0, 0, off_t(*first)}, {off_t(*first), 0, sf_count_t(kVocMadeBlock), true}};
    std::optional<VocFormat> format;
    std::optional<std::uint32_t> extended; // a block of type 8's, for the block of type 1 after it
    std::uint64_t declared = 0;
    off_t at = off_t(*first);
    for (std::size_t blocks = 0; at < length; ++blocks) {
        const std::optional<VocBlock> block = VocBlockAt(fd, at, length);
        if (!block || block->type == kVocEnd) {
            break; // the end, or a header cut short
        }
        at = block->body + off_t(block->held);
        const std::optional<std::uint32_t> before = std::exchange(extended, std::nullopt);
        std::uint64_t lead = 0;
        if (blocks == kMaxBlocks) {
            data.refused = " is not read: it holds more than " + std::to_string(kMaxBlocks) + " blocks";
            return data;
        } else if (block->type == kVocExtended) {
            extended = block->size >= 4 ? ReadNumberAt(fd, block->body, 4, false) : std::nullopt;
            continue;
        } else if (block->type == kVocMarker || block->type == kVocText) {
            continue;
        } else if (block->type == kVocSamples || block->type == kVocFormatted) {
            lead = block->type == kVocFormatted ? kVocFormatBytes : 2;
            const std::optional<VocFormat> blockFormat = VocBlockFormat(fd, *block, before);
            if (!blockFormat && !format) {
                return std::nullopt;
            } else if (!blockFormat) {
                declared += block->size - std::min(block->size, lead);
                break; // cut short in the block's format
            }
            data.refused = before && block->type == kVocSamples ? VocCodingsClash(fd, *block, *before) : "";
            if (data.refused.empty()) {
                data.refused = VocFormatRefusal(*blockFormat);
            }
            if (data.refused.empty() && format && !VocJoined(*format, *blockFormat)) {
                data.refused = VocRefusal(block->type);
            }
            if (!data.refused.empty()) {
                return data;
            }
            format = blockFormat;
        } else if (!format) {
            return std::nullopt;
        } else if (block->type != kVocMore) {
            data.refused = VocRefusal(block->type);
            return data;
        }
        declared += block->size - lead;
        data.pieces.push_back({data.pieces.back().at + data.pieces.back().bytes, block->body + off_t(lead),
                               sf_count_t(block->held - lead)});
    }
    if (!format) {
        return std::nullopt;
    }
    data.samplesEnd = data.pieces.back().at + data.pieces.back().bytes;
    data.bytes = declared;
    data.made = VocMadeBlock(*format, std::uint64_t(data.samplesEnd - data.start));
    data.pieces.push_back({data.samplesEnd, off_t(kVocMadeBlock), 1, true});
    return data;
}

// What the header of the container at fd, of length bytes, declares about its audio; none when it is no
// VOC file or container of kContainers or declares nothing. Reads with pread, so the file's position
// stays as it is.
std::optional<DataChunk> FindDataChunk(ContainerFd fd, off_t length)
{
    char bytes[128];
    const ssize_t got = pread(fd, bytes, sizeof bytes, 0);
    const std::string_view head(bytes, std::size_t(std::max<ssize_t>(got, 0)));
    if (head.starts_with(kVocMagic)) {
        return VocData(fd, length);
    }
    for (const Container& c : kContainers) {
        if (!head.starts_with(c.magic) ||
            (!c.form.empty() &&
             head.substr(std::min(head.size(), std::size_t(c.formAt)), c.form.size()) != c.form)) {
            continue;
        }
        return c.firstChunk ? ChunkedData(c, fd, length) : FixedHeaderData(c, fd, length);
    }
    return std::nullopt;
}

// What the header of the container in the file at fd, of length bytes, behind its ID3v2 tags (which end
// at tagsEnd) declares about its audio, as the same container alone declares it: the view shows the
// library the container alone.
std::optional<DataChunk> DataBehindTags(int fd, off_t length, off_t tagsEnd)
{
    std::optional<DataChunk> data =
        tagsEnd <= length ? FindDataChunk({fd, tagsEnd}, length - tagsEnd) : std::nullopt;
    if (data && tagsEnd > 0) {
        if (data->pieces.empty()) {
            data->pieces = {{0, 0, length - tagsEnd}};
        }
        for (Source::Piece& piece : data->pieces) {
            piece.from += piece.made ? 0 : tagsEnd;
        }
    }
    return data;
}

// What the decoder leaves out of MPEG audio, each a warning after the file's name.
std::vector<std::string> MpegWarnings(const MpegStart& mpeg)
{
    std::vector<std::string> warnings;
    if (mpeg.pastCount > 0) {
        warnings.push_back(": " + std::to_string(mpeg.pastCount) +
                           " frames past the header's count were left out");
    }
    for (const MpegOtherStream& other : mpeg.others) {
        warnings.push_back(": " + std::to_string(other.samples) + " frames of another stream (" +
                           MpegStreamName(other.first) + ") after byte " + std::to_string(other.at) +
                           " were left out");
    }
    if (mpeg.moreStreamsAt > 0) {
        warnings.push_back(": the streams after byte " + std::to_string(mpeg.moreStreamsAt) +
                           " were left out too");
    }
    if (mpeg.unreadAt > 0) {
        warnings.push_back(": the " + std::to_string(mpeg.unreadBytes) + " bytes after byte " +
                           std::to_string(mpeg.unreadAt) +
                           " were not read as audio, as no frame of the stream follows within " +
                           std::to_string(kMpegGapBytes) + " bytes");
    }
    return warnings;
}

// Whether the file gives its length: not a stream's (the library's largest count), and in MPEG audio
// only by a frame count.
bool LengthGiven(const SF_INFO& info, const MpegStart& mpeg)
{
    if (info.frames == SF_COUNT_MAX) {
        return false;
    }
    return (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG || mpeg.decoderCounts || mpeg.counted;
}

// Where the samples end in the view of the file.
sf_count_t SamplesEnd(const DataChunk& data, const Source& source)
{
    return data.samplesEnd >= 0 ? data.samplesEnd : source.length;
}

// Shows the library the view of the file that the header's data asks for, its pieces joined, or the
// MPEG audio alone, without the tags and frames before it that hold none, or a file of another format
// without the tags before it.
void ShowPieces(const std::optional<DataChunk>& data, const MpegStart& mpeg, Source* source)
{
    if (data && !data->pieces.empty()) {
        source->pieces = data->pieces;
        source->made = data->made;
    } else if (const off_t start = mpeg.framed ? mpeg.audio : mpeg.tagsEnd; start > 0) {
        source->pieces = {{0, start, std::max<sf_count_t>(source->length - start, 0)}};
    } else {
        return;
    }
    source->length = source->pieces.back().at + source->pieces.back().bytes;
}

// Shows the library a data size beyond the file's end, or one that says the data runs to it, as the
// bytes the file holds, and the size the header means where the library reads another. The library
// refuses some sizes beyond the end (an RF64 size of 2^64 - 1, a CAF file's of all ones) and reads no
// audio for others (an AU size of 2^31); whatever its value, such a size means a file cut short, which
// is read up to its end.
void PatchSize(const std::optional<DataChunk>& data, Source* source)
{
    if (!data || data->sizeAt < 0 || data->start > SamplesEnd(*data, *source)) {
        return;
    }
    const std::uint64_t held = std::uint64_t(SamplesEnd(*data, *source) - data->start);
    if (data->bytes && *data->bytes <= held && !data->sizeElsewhere) {
        return;
    }
    const std::uint64_t shown = std::min(data->bytes.value_or(held), held) + std::uint64_t(data->lead);
    const std::size_t bytes = std::size_t(data->sizeBytes);
    if (bytes > sizeof source->patch || (bytes < sizeof source->patch && shown >> (8 * bytes))) {
        return; // a field the patch cannot hold, or a size the field cannot
    }
    for (std::size_t k = 0; k < bytes; ++k) {
        source->patch[data->bigEndian ? bytes - 1 - k : k] = static_cast<unsigned char>(shown >> (8 * k));
    }
    source->patchAt = data->sizeAt;
    source->patchBytes = int(bytes);
}

// The frame the header says the samples end before, where the library may read on past it: a data
// size in frames of a fixed size (W64 and 8SVX read to the file's end whatever their data's says), a
// fixed header's count (AVR, WVE, NIST, MAT5 and MPC2K read to the end too) and the frames in a sample
// dump's whole packets. None where the header says nothing of it; beyond what the file holds, it ends
// nothing.
std::optional<std::uint64_t> SamplesEndFrame(const DataChunk& data, const SF_INFO& info)
{
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    std::optional<std::uint64_t> end = data.held;
    const auto endAt = [&end](std::uint64_t frame) { end = std::min(end.value_or(frame), frame); };
    if (data.bytes && frameBytes > 0) {
        endAt(*data.bytes / std::uint64_t(frameBytes));
    }
    if (data.frames && data.framesEnd) {
        endAt(*data.frames);
    }
    return end;
}

// The frames the header declares, where it declares more than the library found: its own count (a
// count for coded audio alone only where the samples have no fixed size), its data size in frames of
// a fixed size, or, for a coding whose frames differ in size, where its count says no more (AIFF-C's
// IMA counts packets), the frames found in the bytes held scaled to the bytes declared.
std::uint64_t DeclaredFrames(const std::optional<DataChunk>& data, const SF_INFO& info, std::int64_t frames,
                             const Source& source)
{
    const std::uint64_t found = std::uint64_t(frames);
    if (!data) {
        return found;
    }
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    const bool countTaken = !(data->framesOfCodedOnly && frameBytes > 0);
    std::uint64_t declared = std::max(found, countTaken ? data->frames.value_or(0) : 0);
    const sf_count_t end = SamplesEnd(*data, source);
    const std::uint64_t held = data->start < end ? std::uint64_t(end - data->start) : 0;
    if (data->bytes && frameBytes > 0) {
        declared = std::max(declared, *data->bytes / std::uint64_t(frameBytes));
    } else if (data->bytes && declared == found && held > 0 && *data->bytes > held) {
        const long double scaled = static_cast<long double>(found) * static_cast<long double>(*data->bytes) /
                                   static_cast<long double>(held);
        const long double largest = static_cast<long double>(~std::uint64_t(0));
        declared =
            std::max({declared, found + 1, scaled >= largest ? ~std::uint64_t(0) : std::uint64_t(scaled)});
    }
    return declared;
}

sf_count_t SourceLength(void* user)
{
    return static_cast<Source*>(user)->length;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    Source& source = *static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.length : 0;
    sf_count_t position = 0;
    if (__builtin_add_overflow(base, offset, &position) || position < 0) {
        return -1;
    }
    source.position = position;
    return position;
}

// The piece of the view that holds its byte at, and how many of its bytes follow from there; a piece of
// no bytes past the view's last.
std::pair<Source::Piece, sf_count_t> PieceAt(const Source& source, sf_count_t at)
{
    if (source.pieces.empty()) {
        return {{at, off_t(at), std::numeric_limits<sf_count_t>::max()}, 0};
    }
    const auto after = std::upper_bound(source.pieces.begin(), source.pieces.end(), at,
                                        [](sf_count_t byte, const Source::Piece& p) { return byte < p.at; });
    const Source::Piece& piece = *std::prev(after); // the first piece starts at 0
    return {piece, std::min<sf_count_t>(at - piece.at, piece.bytes)};
}

sf_count_t SourceRead(void* into, sf_count_t count, void* user)
{
    Source& source = *static_cast<Source*>(user);
    auto* bytes = static_cast<unsigned char*>(into);
    sf_count_t got = 0;
    while (got < count) {
        const auto [piece, skipped] = PieceAt(source, source.position + got);
        const sf_count_t run = piece.bytes - skipped;
        if (run <= 0) {
            break;
        }
        const std::size_t want = std::size_t(std::min(count - got, run));
        const off_t from = piece.from + off_t(skipped);
        if (piece.made) {
            std::memcpy(bytes + got, source.made.data() + from, want);
        }
        const ssize_t n = piece.made ? ssize_t(want) : ::pread(source.fd, bytes + got, want, from);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    if (source.patchAt >= 0) {
        const sf_count_t from = std::max<sf_count_t>(source.position, source.patchAt);
        const sf_count_t to = std::min<sf_count_t>(source.position + got, source.patchAt + source.patchBytes);
        for (sf_count_t at = from; at < to; ++at) {
            bytes[at - source.position] = source.patch[at - source.patchAt];
        }
    }
    source.position += got;
    return got;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return static_cast<Source*>(user)->position;
}

SF_VIRTUAL_IO kSourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

// Opens the library's reader on the view of the file, with the frames of MPEG audio counted where no
// Xing or Info frame counts them; none where the library refuses it (sf_error says why).
SNDFILE* OpenView(Source* source, const MpegStart& mpeg, SF_INFO* info)
{
    const MpegFramesCounted counted(!mpeg.decoderCounts);
    source->position = 0;
    return sf_open_virtual(&kSourceIo, SFM_READ, info, source);
}

} // namespace

AudioFile::AudioFile() = default;

AudioFile::~AudioFile()
{
    Close();
}

void AudioFile::Close()
{
    if (mFile) {
        sf_close(mFile);
        mFile = nullptr;
    }
    mSource.reset();
    mWarnings.clear();
    mLeftOutAudio = false;
    mEndReached = false;
    mFramesAfterStop = 0;
}

bool AudioFile::Open(const std::string& path, std::string* error)
{
    Close();
    const std::string shown = PrintableText(path);
    auto source = std::make_unique<Source>();
    const OutsideDocument::FileStatus status = OutsideDocument::Open(path.c_str(), &source->fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        *error = shown + " " + OutsideDocument::Describe(status);
        return false;
    }
    struct stat identity {};
    fstat(source->fd, &identity);
    source->fileBytes = identity.st_size;
    source->length = identity.st_size;
    const std::optional<DataChunk> data = DataBehindTags(source->fd, source->length, Id3TagsEnd(source->fd));
    if (data && !data->refused.empty()) {
        *error = shown + data->refused;
        return false;
    }
    MpegStart mpeg = data ? MpegStart{} : MpegStartOf(source->fd, source->length, false);
    ShowPieces(data, mpeg, source.get());
    PatchSize(data, source.get());
    SF_INFO info{};
    SNDFILE* file = OpenView(source.get(), mpeg, &info);
    if (!file && !data && !mpeg.framed && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) {
        // No reader knows the file: it may be MPEG audio after other bytes, a capture's or a cut file's.
        mpeg = MpegStartOf(source->fd, source->length, true);
        ShowPieces(data, mpeg, source.get());
        file = mpeg.framed ? OpenView(source.get(), mpeg, &info) : nullptr;
    }
    if (!file) {
        // The library says of MPEG audio it cannot decode that the file is missing or no regular file.
        *error = shown + (mpeg.framed || mpeg.tagsEnd > 0
                              ? " is damaged or cut short: it holds no MPEG audio frame that can be decoded"
                              : " is damaged or not an audio file: " + std::string(sf_strerror(nullptr)));
        return false;
    }
    if (info.channels < 1 || info.frames < 0) {
        *error = shown + " is damaged: it holds no usable audio";
    } else if (CheckRenderRate(info.samplerate, shown, error)) {
        mSource = std::move(source);
        mFile = file;
        mWarnings = data ? data->warnings : std::vector<std::string>{};
        mInfo = info;
        mRead = 0;
        mFrames = std::min<std::int64_t>(info.frames, kMaxFrames);
        // A count that the library does not read limits reading as its own would.
        if (const std::optional<std::uint64_t> held = data ? SamplesEndFrame(*data, info) : std::nullopt) {
            mFrames =
                std::min<std::int64_t>(mFrames, std::int64_t(std::min<std::uint64_t>(*held, kMaxFrames)));
        }
        // A VBRI frame's count is no length, as no decoder stops there; a count above the frames held
        // still tells a file cut short.
        mDeclaredFrames = !LengthGiven(info, mpeg) ? 0
                          : mpeg.counted           ? std::max(*mpeg.counted, std::uint64_t(mFrames))
                                                   : ::DeclaredFrames(data, info, mFrames, *mSource);
        const std::vector<std::string> mpegWarnings = MpegWarnings(mpeg);
        mWarnings.insert(mWarnings.end(), mpegWarnings.begin(), mpegWarnings.end());
        mLeftOutAudio = !mpegWarnings.empty();
        mSource->mpeg = mpeg;
        return true;
    }
    sf_close(file);
    return false;
}

int AudioFile::Read(float* interleaved, int frames)
{
    // The library reads on past a count it does not know (a VBRI frame's, a sample dump's whole packets).
    const sf_count_t want = std::min<std::int64_t>(frames, mFrames - mRead);
    TakeMpegFramesDecoded(); // of another file's reads
    const sf_count_t got =
        mFile && want > 0 ? std::max<sf_count_t>(sf_readf_float(mFile, interleaved, want), 0) : 0;
    mRead += got;
    if (got < want) {
        mFrames = mRead; // the end, where the library gives fewer frames than asked for: none after it
    }
    if (mFile && mRead == mFrames && !mEndReached) {
        mEndReached = true;
        WarnOfDecoderStop(TakeMpegFramesDecoded());
    }
    return int(got);
}

void AudioFile::WarnOfDecoderStop(std::int64_t decoded)
{
    const MpegStart& mpeg = mSource->mpeg;
    if (!mpeg.framed || mpeg.frameSamples <= 0) {
        return;
    }
    // Where the decoder does not count the stream, it gives every sample of every frame it decodes.
    const std::uint64_t read = std::uint64_t(mRead), samples = std::uint64_t(mpeg.frameSamples);
    const std::uint64_t decodedFrames = decoded >= 0 ? std::uint64_t(decoded) : read / samples;
    if (decodedFrames >= mpeg.frames) {
        return;
    }
    // The frames it would have given had it followed the stream: every sample of the frames after its
    // stop, and where a Xing or Info frame counts them, up to the end of the count (the library's length),
    // which the encoder's padding ends sooner and past which frames are named apart. (A stop before the
    // end of the encoder's delay, where the decoder has given nothing yet, counts the delay's samples in
    // those frames too.)
    std::uint64_t held = read + (mpeg.frames - decodedFrames) * samples;
    if (mpeg.decoderCounts) {
        held = std::min(held, std::uint64_t(std::min<std::int64_t>(mInfo.frames, kMaxFrames)));
    }
    if (held <= read) {
        return;
    }
    mFramesAfterStop = std::int64_t(held - read);
    const off_t stop = MpegFramesEnd(mSource->fd, mSource->fileBytes, mpeg, decodedFrames);
    // First, as its frames come before those past a count or of another stream.
    mWarnings.insert(mWarnings.begin(), ": " + std::to_string(mFramesAfterStop) +
                                            " frames of the stream after byte " + std::to_string(stop) +
                                            " were left out, where the decoder lost it");
    mLeftOutAudio = true;
}

bool AudioFile::Rewind()
{
    if (!mFile || sf_seek(mFile, 0, SEEK_SET) != 0) {
        return false;
    }
    mRead = 0;
    return true;
}

bool CheckRenderRate(int rate, const std::string& what, std::string* error)
{
    if (rate >= AudioFile::kMinRate && rate <= AudioFile::kMaxRate) {
        return true;
    }
    *error = what + ": a sample rate of " + std::to_string(rate) + " Hz is outside the " +
             std::to_string(AudioFile::kMinRate) + " to " + std::to_string(AudioFile::kMaxRate) +
             " Hz the host renders at";
    return false;
}
