// Growable byte buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

class HeapBuf {
public:
    // Sets the size in bytes; new bytes are zero, old ones keep their values.
    void Resize(int bytes) { mBytes.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0); }
    // Appends count bytes (nothing for a null source or a count of 0 or less); answers the new size.
    int Append(const void* data, int count)
    {
        if (data && count > 0) {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            mBytes.insert(mBytes.end(), bytes, bytes + count);
        }
        return GetSize();
    }
    void Clear() { mBytes.clear(); }

    unsigned char* Get() { return mBytes.empty() ? nullptr : mBytes.data(); }
    const unsigned char* Get() const { return mBytes.empty() ? nullptr : mBytes.data(); }
    int GetSize() const { return static_cast<int>(mBytes.size()); }

private:
    std::vector<unsigned char> mBytes;
};
