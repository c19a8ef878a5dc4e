// The walk along a list of chunks to its data chunk, and the chunks after the data where its size does
// not say where the samples end.
#include "tools/reader/ChunkList.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrintableText.h"
#include "tools/reader/ChunkTail.h"

namespace {

// The chunks looked at before a data chunk, or after it for a second; a file has a handful.
constexpr int kMaxChunks = 64;
// Whether the bytes bytes of samples from start end inside the container that ends at end.
bool EndsInside(ContainerOffset start, std::optional<std::uint64_t> bytes, ContainerOffset end)
{
    return start <= end && bytes && *bytes <= std::uint64_t(end - start);
}

// The chunks after the data whose samples start at start and whose size runs to the file's end or past it,
// among the file's last ContainerFd::kTailBytes after the samples' start; none for data whose size ends in
// the file, or where no run of chunks to the end follows it.
std::optional<ChunksRun> ChunksAfter(const Container& c, ContainerFd fd, ContainerOffset end,
                                     ContainerOffset start, const DataChunk& data)
{
    if (start > end || EndsInside(start, data.bytes, end)) {
        return std::nullopt;
    }
    const std::optional<ContainerFd::Tail> tail = fd.TailFrom(start, end);
    if (!tail || tail->bytes.size() < std::size_t(c.idBytes + c.sizeBytes)) {
        return std::nullopt;
    }
    return ChunksToTheEnd(c, tail->bytes, tail->first);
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
// samples perhaps, which a warning names at its byte in the file, whatever tags stand before the
// container.
std::string ToTheEndWarning(const ChunksRun& run, ContainerFd fd, ContainerOffset end)
{
    return " holds a chunk '" + ChunkName(run.toTheEndId) + "' at byte " +
           std::to_string(fd.InFile(*run.toTheEndAt).Bytes()) + " whose size says it runs to the end: its " +
           std::to_string(end - *run.toTheEndAt) + " bytes were taken as that chunk, not as audio";
}

// Whether the whole container's size, outer, says that its writer could not go back to write the sizes
// (Container::outerSize): 0 or all ones, or, with a data size of bytes that is a placeholder that goes with
// it, a size that ends the container where the samples start, before the file's end (the size of no
// samples).
bool OuterSaysStreamed(const Container& c, std::optional<std::uint64_t> outer, std::uint64_t bytes,
                       ContainerOffset start, ContainerOffset end)
{
    if (!outer) {
        return false;
    }
    // The whole size counts the bytes after its own field (every byte, in W64).
    const std::int64_t uncounted = c.sizeCountsHeader ? 0 : c.outerSize.at + c.outerSize.bytes;
    const bool ofNoSamples = start < end && *outer + std::uint64_t(uncounted) == std::uint64_t(start.Bytes());
    return *outer == 0 || AllOnes(*outer, c.outerSize.bytes) ||
           (ofNoSamples && IsPlaceholder(c.placeholders, bytes, 0, true));
}

// A chunk's place and what its size field says.
struct ChunkAt {
    ContainerOffset at;
    std::uint64_t size = 0;
};

// The first chunk of the row's data id, compared whole, among the chunks that follow one another from
// at, each handed to seen (its whole id and where its body starts) before; none where the list holds
// none among its first kMaxChunks, or runs past the file's end first.
template <typename Seen>
std::optional<ChunkAt> DataChunkFrom(const Container& c, ContainerFd fd, ContainerOffset at,
                                     ContainerOffset end, Seen seen)
{
    const std::size_t idBytes = std::size_t(c.idBytes);
    for (int chunk = 0; chunk < kMaxChunks && at < end; ++chunk) {
        char bytes[16];
        const std::optional<std::uint64_t> size = fd.NumberAt(at + c.idBytes, c.sizeBytes, c.bigEndian);
        if (idBytes > sizeof bytes || fd.Read(bytes, idBytes, at) != ssize_t(idBytes) || !size) {
            return std::nullopt;
        }
        const std::string_view id(bytes, idBytes);
        if (id == WholeId(c, c.dataId)) {
            return ChunkAt{at, *size};
        }
        seen(id, at + c.idBytes + c.sizeBytes);
        // A size past the file's end ends the list; below that no sum overflows.
        if (*size > std::uint64_t(end.Bytes())) {
            return std::nullopt;
        }
        at = NextChunk(c, at, *size);
    }
    return std::nullopt;
}

// The view of the container's bytes up to at alone, from its first byte.
ViewPiece ViewPieceUpTo(ContainerFd fd, ContainerOffset at)
{
    return ViewPiece::OfFile(ViewOffset(0), fd.InFile(ContainerOffset(0)), at.Bytes());
}

// Ends the view of the file before a second data chunk among the chunks from at, and says so. The
// library would read the last data chunk, or join it to the first, or refuse the file.
void LeaveOutSecondData(const Container& c, ContainerFd fd, ContainerOffset end, ContainerOffset at,
                        DataChunk* data)
{
    const std::optional<ChunkAt> second =
        DataChunkFrom(c, fd, at, end, [](std::string_view, ContainerOffset) {});
    if (!second) {
        return;
    }
    data->warnings.push_back(" holds a second " + std::string(c.dataId) +
                             " chunk after the first, which was left out");
    if (data->pieces.empty()) {
        data->pieces = {ViewPieceUpTo(fd, second->at)};
    }
}

// The data chunk at, whose size field says size: where its samples start and how many bytes they are
// (from the ds64 chunk where that gives the size), and where they end where their size runs to the end
// or past it but chunks follow them: a chunk's header is never audio, nor is a second data chunk. Where
// the container was streamed (by its whole size, or a data size below the bytes it must count), its
// sizes and count are no length: the samples run as a stream's do. A file whose data's size is nowhere,
// or whose data says it runs to the end as the last chunk where a chunk follows, is refused.
DataChunk DataAt(const Container& c, ContainerFd fd, ContainerOffset end, ContainerOffset at,
                 std::uint64_t size, std::optional<ContainerOffset> largeSizeAt,
                 std::optional<std::uint64_t> outer, DataChunk data)
{
    const ContainerOffset body = at + c.idBytes + c.sizeBytes;
    const std::uint64_t lead =
        std::uint64_t(c.lead) +
        (c.leadPlusAt >= 0 ? fd.NumberAt(body + c.leadPlusAt, 4, c.bigEndian).value_or(0) : 0);
    const ContainerOffset start = (c.sizeCountsHeader ? at : body) + std::int64_t(lead);
    data.start = fd.InView(start);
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
        data.sizeAt = fd.InView(*largeSizeAt);
        data.sizeBytes = c.largeSize.bytes;
        data.sizeElsewhere = true;
    }
    if (OuterSaysStreamed(c, outer, size - std::min(size, lead), start, end) ||
        size < std::uint64_t(c.lead)) {
        data.bytes.reset();
        data.frames.reset();
    }
    data.placeholders = c.placeholders;
    if (const std::optional<ChunksRun> chunks = ChunksAfter(c, fd, end, start, data)) {
        if (c.allOnes == kToTheEndAsTheLast && allOnes) {
            data.refused = " is damaged: its data's size says it runs to the end, but a chunk follows it";
        }
        // The size is then a file's cut short, or a stream's that was not known.
        data.samplesEnd = fd.InView(chunks->first);
        data.pieces = {ViewPieceUpTo(fd, chunks->first)};
        LeaveOutSecondData(c, fd, end, chunks->first, &data);
        if (chunks->toTheEndAt) {
            data.warnings.push_back(ToTheEndWarning(*chunks, fd, end));
        }
    } else if (EndsInside(start, data.bytes, end)) {
        const ContainerOffset samplesEnd = start + std::int64_t(*data.bytes);
        if (c.libraryReadsOn) {
            data.pieces = {ViewPieceUpTo(fd, samplesEnd)};
        }
        LeaveOutSecondData(c, fd, end, Aligned(c, samplesEnd), &data);
    }
    return data;
}

} // namespace

std::optional<DataChunk> ChunkedData(const Container& c, ContainerFd fd, ContainerOffset end)
{
    DataChunk data;
    std::optional<ContainerOffset> largeSizeAt;
    const ChunkField& outerSize = c.outerSize;
    std::optional<std::uint64_t> outer;
    if (outerSize.chunk && !*outerSize.chunk) {
        outer = fd.NumberAt(ContainerOffset(outerSize.at), outerSize.bytes, c.bigEndian);
    }
    const std::optional<ChunkAt> found = DataChunkFrom(
        c, fd, ContainerOffset(c.firstChunk), end, [&](std::string_view id, ContainerOffset body) {
            if (c.largeSize.chunk && id == WholeId(c, c.largeSize.chunk)) {
                largeSizeAt = body + c.largeSize.at;
            }
            if (outerSize.chunk && id == WholeId(c, outerSize.chunk)) {
                outer = fd.NumberAt(body + outerSize.at, outerSize.bytes, c.bigEndian);
            }
            if (c.frames.chunk && id == WholeId(c, c.frames.chunk)) {
                TakeFrames(c, fd, body + c.frames.at, &data);
            }
        });
    if (!found) {
        return std::nullopt;
    }
    return DataAt(c, fd, end, found->at, found->size, largeSizeAt, outer, std::move(data));
}
