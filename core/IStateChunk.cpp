// Growable byte buffer that carries length-prefixed state records.
#include "core/IStateChunk.h"

#include <climits>
#include <cstring>
#include <new>

// A state too large for memory is a refused write or read, not an exception into the host; the
// buffer's growth changes nothing when it throws.
bool IStateChunk::Resize(int n)
{
    if (n < 0)
        return false;
    try {
        mBytes.Resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IStateChunk::AppendBytes(const void* data, int n)
{
    if (n < 0 || (n > 0 && !data) || std::int64_t(Size()) + n > INT_MAX)
        return false;
    try {
        mBytes.Append(data, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool IStateChunk::ReadInt32(std::int64_t pos, std::int32_t* out) const
{
    if (pos < 0 || pos + std::int64_t(sizeof(std::int32_t)) > Size())
        return false;
    std::memcpy(out, GetBytes() + pos, sizeof(std::int32_t));
    return true;
}
