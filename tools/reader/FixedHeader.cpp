// Fixed headers: a frame count, a data size and the samples' start in fields of their own, a count in a
// text header, or a MIDI sample dump's packets.
#include "tools/reader/FixedHeader.h"

#include <cstring>

namespace {

// The bytes of a text header looked at, which NIST files give as the size of their own.
constexpr int kTextHeaderBytes = 1024;

// The frames in the whole packets of the file, each sample in as many 7-bit bytes as its bits need.
std::optional<std::uint64_t> FramesInPackets(const Packets& packets, ContainerFd fd, ContainerOffset end)
{
    const ContainerOffset first(packets.first);
    const std::optional<std::uint64_t> bits = fd.NumberAt(ContainerOffset(packets.bitsAt), 1, false);
    if (!bits || *bits == 0 || end < first) {
        return std::nullopt;
    }
    const std::uint64_t sampleBytes = (*bits + 6) / 7;
    return std::uint64_t(end - first) / std::uint64_t(packets.bytes) *
           (std::uint64_t(packets.data) / sampleBytes);
}

// The frame count that a text header gives in digits after the words text; none where it gives none
// in its first kTextHeaderBytes or gives more digits than a 64-bit count holds.
std::optional<std::uint64_t> CountInText(const char* text, ContainerFd fd)
{
    char header[kTextHeaderBytes + 1] = {};
    const ssize_t got = fd.Read(header, kTextHeaderBytes, ContainerOffset(0));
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
std::optional<ContainerOffset> FixedFieldAt(const Container& c, const ChunkField& field, ContainerFd fd)
{
    if (field.plusAt < 0) {
        return ContainerOffset(field.at);
    }
    const std::optional<std::uint64_t> skipped = fd.NumberAt(ContainerOffset(field.plusAt), 4, c.bigEndian);
    return skipped ? std::optional<ContainerOffset>(ContainerOffset(std::int64_t(*skipped) + field.at))
                   : std::nullopt;
}

} // namespace

std::optional<DataChunk> FixedHeaderData(const Container& c, ContainerFd fd, ContainerOffset end)
{
    DataChunk data;
    if (c.countText) {
        data.frames = CountInText(c.countText, fd);
    }
    if (c.frames.chunk) {
        const std::optional<ContainerOffset> at = FixedFieldAt(c, c.frames, fd);
        if (!at) {
            return std::nullopt;
        }
        TakeFrames(c, fd, *at, &data);
    }
    data.framesEnd = data.frames.has_value();
    if (c.packets.first) {
        data.held = FramesInPackets(c.packets, fd, end);
    }
    if (c.sizeAt) {
        const std::optional<std::uint64_t> start =
            c.startAt ? fd.NumberAt(ContainerOffset(c.startAt), 4, c.bigEndian) : std::uint64_t(c.samplesAt);
        if (!start) {
            return std::nullopt;
        }
        data.start = fd.InView(ContainerOffset(std::int64_t(*start)));
        TakeSize(c, fd, ContainerOffset(c.sizeAt), 4, 0, &data);
    }
    return data;
}
