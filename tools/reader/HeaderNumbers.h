// Numbers in the headers of audio files, read as the bytes stand, big- or little-endian.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>

// The number in bytes bytes at p, of which each carries its low bits bits (MIDI's carry 7).
inline std::uint64_t ReadNumber(const unsigned char* p, int bytes, bool bigEndian, int bits = 8)
{
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) {
        const unsigned char byte = p[bigEndian ? bytes - 1 - k : k] & ((1u << bits) - 1);
        value |= std::uint64_t(byte) << (bits * k);
    }
    return value;
}

// Whether value is all ones in bytes bytes: a size that says it is unknown or runs to the end.
inline bool AllOnes(std::uint64_t value, int bytes)
{
    return value == (bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1);
}

// The number of bytes at the file's offset at; none where the file ends sooner.
inline std::optional<std::uint64_t> ReadNumberAt(int fd, off_t at, int bytes, bool bigEndian, int bits = 8)
{
    unsigned char p[8];
    if (bytes < 1 || bytes > 8 || pread(fd, p, std::size_t(bytes), at) != ssize_t(bytes)) {
        return std::nullopt;
    }
    return ReadNumber(p, bytes, bigEndian, bits);
}
