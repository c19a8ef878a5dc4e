// Growable byte buffer that carries length-prefixed state records.
#include "core/IStateChunk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

namespace {
// A series of appends (one per printed document) should not reallocate every time.
constexpr std::int64_t kGranularity = 4096;
} // namespace

IStateChunk::IStateChunk(const IStateChunk& other)
{
    if (Reserve(other.mSize) && other.mSize > 0) {
        std::memcpy(mBytes.get(), other.mBytes.get(), static_cast<size_t>(other.mSize));
        mSize = other.mSize;
    }
}

IStateChunk& IStateChunk::operator=(const IStateChunk& other)
{
    if (this != &other) {
        IStateChunk copy(other);
        *this = std::move(copy);
    }
    return *this;
}

IStateChunk::IStateChunk(IStateChunk&& other) noexcept
    : mBytes(std::move(other.mBytes)), mSize(std::exchange(other.mSize, 0)),
      mCapacity(std::exchange(other.mCapacity, 0))
{
}

IStateChunk& IStateChunk::operator=(IStateChunk&& other) noexcept
{
    mBytes = std::move(other.mBytes);
    mSize = std::exchange(other.mSize, 0);
    mCapacity = std::exchange(other.mCapacity, 0);
    return *this;
}

bool IStateChunk::Reserve(std::int64_t needed)
{
    if (needed < 0 || needed > INT_MAX)
        return false;
    if (needed <= mCapacity)
        return true;
    std::int64_t grown = std::max<std::int64_t>(needed, std::int64_t(mCapacity) * 2);
    grown = (grown + kGranularity - 1) / kGranularity * kGranularity;
    if (grown > INT_MAX)
        grown = INT_MAX;
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[static_cast<size_t>(grown)]);
    if (!bytes)
        return false;
    if (mSize > 0)
        std::memcpy(bytes.get(), mBytes.get(), static_cast<size_t>(mSize));
    mBytes = std::move(bytes);
    mCapacity = static_cast<int>(grown);
    return true;
}

bool IStateChunk::Resize(int n)
{
    if (n < 0 || !Reserve(n))
        return false;
    if (n > mSize)
        std::memset(mBytes.get() + mSize, 0, static_cast<size_t>(n - mSize));
    mSize = n;
    return true;
}

bool IStateChunk::AppendBytes(const void* data, int n)
{
    if (n < 0 || (n > 0 && !data))
        return false;
    if (!Reserve(std::int64_t(mSize) + n))
        return false;
    if (n > 0)
        std::memcpy(mBytes.get() + mSize, data, static_cast<size_t>(n));
    mSize += n;
    return true;
}

bool IStateChunk::ReadInt32(std::int64_t pos, std::int32_t* out) const
{
    if (pos < 0 || pos + std::int64_t(sizeof(std::int32_t)) > mSize)
        return false;
    std::memcpy(out, mBytes.get() + pos, sizeof(std::int32_t));
    return true;
}
