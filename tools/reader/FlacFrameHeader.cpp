// FLAC frame headers, read field by field as the format lays them out, and found among a file's bytes.
#include "tools/reader/FlacFrameHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/reader/HeaderNumbers.h"

namespace {

// The check sum that ends a frame header: CRC-8 of polynomial x^8 + x^2 + x + 1, from 0.
std::uint8_t Crc8(const unsigned char* bytes, std::size_t size)
{
    std::uint8_t crc = 0;
    for (std::size_t k = 0; k < size; ++k) {
        crc ^= bytes[k];
        for (int bit = 0; bit < 8; ++bit) {
            crc = std::uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

// The bytes of a header, read one field after the other.
struct HeaderBytes {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t at = 0;

    // The next count bytes as a big-endian number; none where the bytes end first.
    std::optional<std::uint32_t> Take(int count)
    {
        if (at + std::size_t(count) > size) {
            return std::nullopt;
        }
        const auto value = std::uint32_t(ReadNumber(bytes + at, count, true));
        at += std::size_t(count);
        return value;
    }

    // The frame's or first sample's number, in the coded form of at most longest bytes that carries 7
    // bits in one byte and, in a longer one, 6 in each byte after the first: the first says how many follow
    // by its leading ones.
    std::optional<std::uint64_t> TakeCoded(int longest)
    {
        const std::optional<std::uint32_t> lead = Take(1);
        if (!lead) {
            return std::nullopt;
        }
        int ones = 0;
        while (ones < 8 && (*lead << ones & 0x80)) {
            ++ones;
        }
        if (ones == 1 || ones > longest || ones == 8) {
            return std::nullopt;
        }
        const int length = std::max(ones, 1);
        std::uint64_t value = *lead & (0x7Fu >> ones);
        for (int k = 1; k < length; ++k) {
            const std::optional<std::uint32_t> next = Take(1);
            if (!next || (*next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            value = value << 6 | (*next & 0x3F);
        }
        return value;
    }
};

// The block size that the code in a header's third byte gives: 0 where the header gives it after its
// number (in 8 bits for code 6, 16 for 7), none for the reserved code.
std::optional<std::uint32_t> BlocksizeOfCode(int code)
{
    if (code == 0) {
        return std::nullopt;
    } else if (code == 1) {
        return 192;
    } else if (code <= 5) {
        return 576u << (code - 2);
    } else if (code <= 7) {
        return 0;
    }
    return 256u << (code - 8);
}

// The bits per sample that the code in a header's fourth byte gives: 0 for the stream's, none for the
// reserved code.
std::optional<int> BitsOfCode(int code)
{
    constexpr int kBits[8] = {0, 8, 12, -1, 16, 20, 24, 32};
    return kBits[code] < 0 ? std::nullopt : std::optional<int>(kBits[code]);
}

// The channels that the code in a header's fourth byte gives; none for the reserved codes.
std::optional<int> ChannelsOfCode(int code)
{
    if (code < 8) {
        return code + 1;
    }
    return code <= 10 ? std::optional<int>(2) : std::nullopt;
}

// The bytes after the number that the rate code gives the rate in: 1 for code 12, 2 for 13 and 14; none
// for the invalid code 15.
std::optional<int> RateBytesOfCode(int code)
{
    if (code == 15) {
        return std::nullopt;
    }
    return code == 12 ? 1 : code == 13 || code == 14 ? 2 : 0;
}

} // namespace

std::optional<FlacFrameHeader> FlacFrameHeaderIn(const unsigned char* bytes, std::size_t size,
                                                 const FlacStreamShape& shape)
{
    HeaderBytes header{bytes, size};
    const std::optional<std::uint32_t> fixed = header.Take(4);
    if (!fixed || (*fixed >> 17) != 0x7FFC || (*fixed & 1) != 0) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> blocksize = BlocksizeOfCode(int(*fixed >> 12 & 0xF));
    const std::optional<int> rateBytes = RateBytesOfCode(int(*fixed >> 8 & 0xF));
    const std::optional<int> channels = ChannelsOfCode(int(*fixed >> 4 & 0xF));
    const std::optional<int> bits = BitsOfCode(int(*fixed >> 1 & 0x7));
    if (!blocksize || !rateBytes || channels != shape.channels || !bits ||
        (*bits != 0 && *bits != shape.bits)) {
        return std::nullopt;
    }
    const bool variable = (*fixed >> 16 & 1) != 0 || shape.minBlocksize != shape.maxBlocksize;
    const std::optional<std::uint64_t> number = header.TakeCoded(variable ? 7 : 6);
    const int blocksizeBytes = *blocksize != 0 ? 0 : (*fixed >> 12 & 0xF) == 6 ? 1 : 2;
    const std::optional<std::uint32_t> givenBlocksize = header.Take(blocksizeBytes);
    if (!number || !givenBlocksize || !header.Take(*rateBytes)) {
        return std::nullopt;
    }
    const std::size_t crcAt = header.at;
    const std::optional<std::uint32_t> crc = header.Take(1);
    if (!crc || *crc != Crc8(bytes, crcAt)) {
        return std::nullopt;
    }
    FlacFrameHeader frame;
    frame.frames = *blocksize != 0 ? *blocksize : *givenBlocksize + 1;
    frame.first = variable ? *number : *number * shape.minBlocksize;
    return frame;
}

FlacFramesFound FlacFramesBetween(int fd, FileOffset from, FileOffset to, FileOffset end,
                                  const FlacStreamShape& shape, std::uint64_t earliest)
{
    // Windows of this many starts, each read with the bytes that a header starting at its last may take.
    constexpr std::int64_t kWindow = 64 * 1024;
    FlacFramesFound found;
    std::vector<unsigned char> bytes;
    for (FileOffset at = from; at < std::min(to, end); at += kWindow) {
        const std::int64_t starts = std::min({kWindow, to - at, end - at});
        const std::int64_t wanted = std::min<std::int64_t>(starts + kFlacHeaderMaxBytes - 1, end - at);
        bytes.resize(std::size_t(wanted));
        if (pread(fd, bytes.data(), bytes.size(), at.Bytes()) != ssize_t(wanted)) {
            break;
        }
        for (std::int64_t k = 0; k < starts; ++k) {
            if (bytes[std::size_t(k)] != 0xFF) {
                continue;
            }
            const std::optional<FlacFrameHeader> header =
                FlacFrameHeaderIn(bytes.data() + k, std::size_t(wanted - k), shape);
            if (header && header->first >= earliest) {
                found.last = FoundFlacFrame{at + k, *header};
                found.first = found.first.value_or(*found.last);
            }
        }
    }
    return found;
}
