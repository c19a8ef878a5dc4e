// The run of chunks to a file's end, found from the end back over the bytes of its tail.
#include "tools/reader/ChunkTail.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/reader/HeaderNumbers.h"

namespace {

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
                                            ContainerOffset first, std::size_t at)
{
    const std::size_t header = std::size_t(c.idBytes + c.sizeBytes);
    const std::uint64_t size = ReadNumber(&tail[at + std::size_t(c.idBytes)], c.sizeBytes, c.bigEndian);
    const std::uint64_t rest = tail.size() - at - (c.sizeCountsHeader ? 0 : header);
    if (size == rest) {
        return {ChunkEnd::kAtTheEnd, tail.size()};
    } else if (AllOnes(size, c.sizeBytes)) {
        return {ChunkEnd::kAllOnes, tail.size()};
    } else if (size < rest && !(c.sizeCountsHeader && size < header)) {
        const std::int64_t next = NextChunk(c, first + std::int64_t(at), size) - first;
        if (next <= std::int64_t(tail.size())) {
            return {ChunkEnd::kAtNext, std::size_t(next)};
        }
    }
    return {ChunkEnd::kNowhere, 0};
}

// The run of chunks that starts at at in the file's tail, which starts at first in the file.
ChunksRun RunFrom(const Container& c, std::span<const unsigned char> tail, ContainerOffset first,
                  std::size_t at)
{
    ChunksRun run;
    run.first = first + std::int64_t(at);
    for (;;) {
        const auto [end, next] = EndOfChunk(c, tail, first, at);
        if (end == ChunkEnd::kAllOnes) {
            run.toTheEndAt = first + std::int64_t(at);
            run.toTheEndId.assign(reinterpret_cast<const char*>(&tail[at]), std::size_t(c.idBytes));
        }
        if (end != ChunkEnd::kAtNext || next == tail.size()) {
            return run;
        }
        at = next;
    }
}

} // namespace

std::optional<ChunksRun> ChunksToTheEnd(const Container& c, std::span<const unsigned char> tail,
                                        ContainerOffset first)
{
    const std::size_t header = std::size_t(c.idBytes + c.sizeBytes);
    if (tail.size() < header) {
        return std::nullopt;
    }
    // Whether a run of chunks from at reaches the end, worked out from the end back; the end reaches
    // itself, so that the last chunk may end in its padding.
    std::vector<bool> reaches(tail.size() + 1, false);
    reaches.back() = true;
    std::optional<std::size_t> firstReaching;
    const KnownIds known(c);
    for (std::size_t at = tail.size() - header + 1; at-- > 0;) {
        if (Aligned(c, first + std::int64_t(at)) != first + std::int64_t(at) || !known.At(&tail[at])) {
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
