// Header fields of the host's state chunk, in the machine's byte order.
#include "platform/rtas/HostStateChunk.h"

#include <cstring>

// Reads and writes two header fields in place in the host's buffer. The fields are copied with
// memcpy because a byte buffer need not be aligned for 32-bit access.
std::int32_t HostStateChunk::TotalSize() const
{
    std::int32_t size;
    std::memcpy(&size, mBytes + kTotalSizeOffset, sizeof size);
    return size;
}

void HostStateChunk::SetTotalSize(std::int32_t size)
{
    std::memcpy(mBytes + kTotalSizeOffset, &size, sizeof size);
}

FourCC HostStateChunk::ChunkId() const
{
    FourCC id;
    std::memcpy(&id, mBytes + kChunkIdOffset, sizeof id);
    return id;
}

void HostStateChunk::SetChunkId(FourCC id)
{
    std::memcpy(mBytes + kChunkIdOffset, &id, sizeof id);
}

bool HostStateChunk::HasValidSize() const
{
    const std::int32_t size = TotalSize();
    // The total includes the header: with a capacity of 100, totals from 56 to 100 pass, and a
    // negative one fails the first test.
    return size >= kHeaderSize && size <= mCapacity;
}
