// Tags among MPEG frames, each walked past by the size its own fields give.
#include "tools/reader/MpegTag.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "tools/reader/HeaderNumbers.h"

namespace {

constexpr int kId3Header = 10;
// An ID3v1 tag's bytes, and those of the extended block that may stand before it.
constexpr std::int64_t kId3v1Bytes = 128, kId3v1ExtendedBytes = 227;
// An APE tag's header and footer; the items of a tag without a header looked through for its footer.
constexpr std::int64_t kApeHeaderBytes = 32;
constexpr int kMaxApeItems = 4096;
constexpr std::uint64_t kApeIsHeader = 1u << 29, kApeReservedFlags = 0x1FFFFFF8;
// Lyrics3: the word that opens both versions, the most bytes of lyrics version 1 holds, and version 2's
// closing size (6 digits, the bytes from its opening word to them) and word.
constexpr const char* kLyricsBegin = "LYRICSBEGIN";
constexpr std::int64_t kLyricsBeginBytes = 11, kLyrics1MostBytes = 5100, kLyricsEndBytes = 9;
constexpr std::int64_t kLyrics2SizeDigits = 6, kLyrics2MostBytes = 999999;

// Whether the file holds bytes bytes at at, read into into.
bool BytesAt(int fd, FileOffset at, void* into, std::size_t bytes)
{
    return at >= FileOffset(0) && pread(fd, into, bytes, off_t(at.Bytes())) == ssize_t(bytes);
}

// The number that digits decimal digits at p spell; none where any is no digit.
std::optional<std::uint64_t> DecimalAt(const unsigned char* p, int digits)
{
    std::uint64_t value = 0;
    for (int k = 0; k < digits; ++k) {
        if (p[k] < '0' || p[k] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (p[k] - '0');
    }
    return value;
}

// Where the ID3v2 tag at at ends; none where its header breaks the rules (see Id3TagsEnd).
std::optional<FileOffset> Id3v2End(int fd, FileOffset at, FileOffset)
{
    unsigned char tag[kId3Header];
    if (!BytesAt(fd, at, tag, sizeof tag) || std::memcmp(tag, "ID3", 3) != 0 || tag[3] == 0xFF ||
        tag[4] == 0xFF || !std::all_of(tag + 6, tag + 10, [](unsigned char byte) { return byte < 0x80; })) {
        return std::nullopt;
    }
    const bool footer = tag[3] == 4 && (tag[5] & 0x10);
    return at + kId3Header + std::int64_t(ReadNumber(tag + 6, 4, true, 7)) + (footer ? kId3Header : 0);
}

// An ID3v1 tag is its 128 bytes.
std::optional<FileOffset> Id3v1End(int, FileOffset at, FileOffset)
{
    return at + kId3v1Bytes;
}

// The extended block stands right before an ID3v1 tag, and is known by it.
std::optional<FileOffset> Id3v1ExtendedEnd(int fd, FileOffset at, FileOffset)
{
    char tag[3];
    const FileOffset id3v1 = at + kId3v1ExtendedBytes;
    return BytesAt(fd, id3v1, tag, sizeof tag) && std::memcmp(tag, "TAG", 3) == 0
               ? std::optional<FileOffset>(id3v1 + kId3v1Bytes)
               : std::nullopt;
}

// An APE header gives the bytes of the items and footer after it (a footer met alone ends where it
// does).
std::optional<FileOffset> ApeEnd(int fd, FileOffset at, FileOffset)
{
    unsigned char header[kApeHeaderBytes];
    if (!BytesAt(fd, at, header, sizeof header)) {
        return std::nullopt;
    }
    const std::uint64_t size = ReadNumber(header + 12, 4, false);
    if (!(ReadNumber(header + 20, 4, false) & kApeIsHeader)) {
        return at + kApeHeaderBytes;
    }
    return size >= std::uint64_t(kApeHeaderBytes)
               ? std::optional<FileOffset>(at + kApeHeaderBytes + std::int64_t(size))
               : std::nullopt;
}

// An APE tag without a header is its items, each a value's size and flags, a key of printable letters
// and a zero, and the value, then the footer, which gives the bytes of the items and itself and their
// count: both must be the ones walked.
std::optional<FileOffset> ApeItemsEnd(int fd, FileOffset at, FileOffset end)
{
    FileOffset item = at;
    for (std::uint64_t items = 0; items <= kMaxApeItems && item < end; ++items) {
        unsigned char head[kApeHeaderBytes];
        if (!BytesAt(fd, item, head, 8)) {
            return std::nullopt;
        }
        if (std::memcmp(head, "APETAGEX", 8) == 0) {
            const bool footer =
                BytesAt(fd, item, head, sizeof head) &&
                ReadNumber(head + 12, 4, false) == std::uint64_t(item - at + kApeHeaderBytes) &&
                ReadNumber(head + 16, 4, false) == items && !(ReadNumber(head + 20, 4, false) & kApeIsHeader);
            return footer && items > 0 ? std::optional<FileOffset>(item + kApeHeaderBytes) : std::nullopt;
        }
        if (ReadNumber(head + 4, 4, false) & kApeReservedFlags) {
            return std::nullopt;
        }
        unsigned char key[256];
        const ssize_t got = pread(fd, key, sizeof key, off_t((item + 8).Bytes()));
        const unsigned char* const keyEnd = key + std::max<ssize_t>(got, 0);
        const unsigned char* const keyZero = std::find(static_cast<const unsigned char*>(key), keyEnd, 0);
        if (keyZero - key < 2 || keyZero == keyEnd ||
            !std::all_of(static_cast<const unsigned char*>(key), keyZero,
                         [](unsigned char c) { return c >= 0x20 && c <= 0x7E; })) {
            return std::nullopt;
        }
        item += 8 + (keyZero - key) + 1 + std::int64_t(ReadNumber(head, 4, false));
    }
    return std::nullopt;
}

// Lyrics3 version 2 is fields, each 3 capitals, its size in 5 digits and its bytes, then its own size
// and closing word.
std::optional<FileOffset> Lyrics3v2End(int fd, FileOffset at, FileOffset)
{
    for (FileOffset field = at + kLyricsBeginBytes; field - at <= kLyrics2MostBytes;) {
        unsigned char bytes[kLyrics2SizeDigits + kLyricsEndBytes];
        if (!BytesAt(fd, field, bytes, sizeof bytes)) {
            return std::nullopt;
        }
        if (std::memcmp(bytes + kLyrics2SizeDigits, "LYRICS200", kLyricsEndBytes) == 0 &&
            DecimalAt(bytes, kLyrics2SizeDigits) == std::uint64_t(field - at)) {
            return field + std::int64_t(sizeof bytes);
        }
        const std::optional<std::uint64_t> size = DecimalAt(bytes + 3, 5);
        if (!size || !std::all_of(bytes, bytes + 3, [](unsigned char c) { return c >= 'A' && c <= 'Z'; })) {
            return std::nullopt;
        }
        field += 8 + std::int64_t(*size);
    }
    return std::nullopt;
}

// Lyrics3 version 1 is lyrics of at most 5100 bytes, then its closing word.
std::optional<FileOffset> Lyrics3v1End(int fd, FileOffset at, FileOffset end)
{
    std::string bytes(
        std::size_t(std::min(end - at, kLyricsBeginBytes + kLyrics1MostBytes + kLyricsEndBytes)), '\0');
    if (!BytesAt(fd, at, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    const std::size_t found = bytes.find("LYRICSEND", std::size_t(kLyricsBeginBytes));
    return found != std::string::npos ? std::optional<FileOffset>(at + std::int64_t(found) + kLyricsEndBytes)
                                      : std::nullopt;
}

// One row per tag: the bytes it opens with ("" for none) and where it ends, looked at in this order, as
// the extended ID3v1 block opens with an ID3v1 tag's bytes, Lyrics3's versions with the same word, and
// an APE tag without a header with none.
struct TagRow {
    const char* kind;
    const char* opening;
    std::optional<FileOffset> (*end)(int fd, FileOffset at, FileOffset end);
};
constexpr TagRow kTags[] = {
    {"ID3v2", "ID3", Id3v2End},
    {"ID3v1 extended", "TAG+", Id3v1ExtendedEnd},
    {"ID3v1", "TAG", Id3v1End},
    {"APE", "APETAGEX", ApeEnd},
    {"Lyrics3 v2", kLyricsBegin, Lyrics3v2End},
    {"Lyrics3 v1", kLyricsBegin, Lyrics3v1End},
    {"APE without a header", "", ApeItemsEnd},
};

} // namespace

std::optional<MpegTag> MpegTagAt(int fd, FileOffset at, FileOffset end)
{
    char opening[kLyricsBeginBytes] = {};
    const ssize_t got =
        at >= FileOffset(0) && at < end ? pread(fd, opening, sizeof opening, off_t(at.Bytes())) : 0;
    for (const TagRow& row : kTags) {
        const std::size_t bytes = std::strlen(row.opening);
        if (ssize_t(bytes) > got || std::memcmp(opening, row.opening, bytes) != 0) {
            continue;
        }
        if (const std::optional<FileOffset> tagEnd = row.end(fd, at, end);
            tagEnd && *tagEnd > at && *tagEnd <= end) {
            return MpegTag{row.kind, *tagEnd};
        }
    }
    return std::nullopt;
}

FileOffset Id3TagEnd(int fd, FileOffset at)
{
    return Id3v2End(fd, at, at).value_or(at);
}

FileOffset Id3TagsEnd(int fd, FileOffset from)
{
    FileOffset at = from;
    for (int tags = 0; tags < kMaxId3Tags; ++tags) {
        const FileOffset end = Id3TagEnd(fd, at);
        if (end == at) {
            break;
        }
        at = end;
    }
    return at;
}
