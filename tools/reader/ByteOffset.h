// A byte's place, counted in one of the three ways the readers count: in the file as it lies on the
// disk, in a container that stands behind ID3v2 tags (from the container's first byte), or in the view
// of the file that the library reads (its pieces joined). Each is a type of its own, so that a place of
// one kind is never taken for one of another: a warning names a byte of the file, a header's sizes
// count from the container's start, and the library asks for bytes of its view.
#pragma once

#include <compare>
#include <cstdint>

template <class Kind> class ByteOffset {
public:
    constexpr ByteOffset() = default;
    constexpr explicit ByteOffset(std::int64_t bytes) : mBytes(bytes) {}

    // The place as a count of bytes from the start of its kind, for a system call or a message.
    constexpr std::int64_t Bytes() const { return mBytes; }

    // Moved on (or back) by a number of bytes: a place of the same kind.
    constexpr ByteOffset operator+(std::int64_t bytes) const { return ByteOffset(mBytes + bytes); }
    constexpr ByteOffset operator-(std::int64_t bytes) const { return ByteOffset(mBytes - bytes); }
    constexpr ByteOffset& operator+=(std::int64_t bytes)
    {
        mBytes += bytes;
        return *this;
    }
    // The bytes from other up to this place, both of one kind.
    constexpr std::int64_t operator-(ByteOffset other) const { return mBytes - other.mBytes; }

    constexpr auto operator<=>(const ByteOffset&) const = default;

private:
    std::int64_t mBytes = 0;
};

// A place in the file as it lies on the disk: what pread takes and what a warning names.
using FileOffset = ByteOffset<struct InTheFile>;
// A place in a container, from its first byte, which follows the file's ID3v2 tags where it has any.
using ContainerOffset = ByteOffset<struct InTheContainer>;
// A place in the view of the file that the library reads.
using ViewOffset = ByteOffset<struct InTheView>;
