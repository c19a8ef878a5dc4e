// The host's state chunk record: a 56-byte header (total size, chunk id) followed by the plug-in's data.
#pragma once

#include <cstdint>

#include "platform/rtas/FourCharCode.h"

class HostStateChunk {
public:
    static constexpr int kHeaderSize = 56;
    static constexpr int kTotalSizeOffset = 0;
    static constexpr int kChunkIdOffset = 20;

    // A record over the host's buffer of capacity bytes; the caller guarantees that the buffer
    // holds at least the header (capacity >= kHeaderSize) and outlives the record.
    HostStateChunk(unsigned char* buffer, int capacity) : mBytes(buffer), mCapacity(capacity) {}

    std::int32_t TotalSize() const;
    void SetTotalSize(std::int32_t size);
    FourCC ChunkId() const;
    void SetChunkId(FourCC id);

    // Size of the host's whole buffer, and what of it the data may fill.
    int Capacity() const { return mCapacity; }
    int DataCapacity() const { return mCapacity - kHeaderSize; }
    // True when the total size covers the header and stays inside the host's buffer.
    bool HasValidSize() const;

    unsigned char* Data() { return mBytes + kHeaderSize; }
    const unsigned char* Data() const { return mBytes + kHeaderSize; }
    unsigned char* Bytes() { return mBytes; }

private:
    unsigned char* mBytes;
    int mCapacity;
};
