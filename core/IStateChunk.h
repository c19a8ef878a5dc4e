// Growable byte buffer that carries length-prefixed state records (host state, preset slots).
#pragma once

#include <cstdint>

#include "core/HeapBuf.h"

class IStateChunk {
public:
    int Size() const { return mBytes.GetSize(); }
    // Null while the chunk is empty.
    const unsigned char* GetBytes() const { return mBytes.Get(); }
    unsigned char* GetBytes() { return mBytes.Get(); }

    // Keeps the first min(old size, n) bytes; new bytes are zero. False (chunk unchanged) when n is
    // negative or the storage cannot grow.
    bool Resize(int n);
    void Clear() { mBytes.Clear(); }

    // Appends n bytes at the end. False (chunk unchanged) when n is negative, the size would pass
    // the 32-bit limit or the storage cannot grow.
    bool AppendBytes(const void* data, int n);
    // Appends a 32-bit integer in host byte order; false as AppendBytes.
    bool AppendInt32(std::int32_t value) { return AppendBytes(&value, sizeof value); }
    // Appends all bytes of another chunk; false as AppendBytes.
    bool AppendChunk(const IStateChunk& other) { return AppendBytes(other.GetBytes(), other.Size()); }

    // Reads a 32-bit integer in host byte order at pos. False (out unchanged) when the four bytes do
    // not lie inside the chunk.
    bool ReadInt32(std::int64_t pos, std::int32_t* out) const;

private:
    HeapBuf mBytes;
};
