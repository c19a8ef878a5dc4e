// The bytes of the tags that MPEG audio files hold before, between and after their streams, laid out as
// the formats' own descriptions lay them out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/tools/ContainerBytes.h"

namespace ostrel::test {

// An ID3v2 tag of the version (2 to 4) and flags, whose size, in 4 bytes of 7 bits, says size; its body
// padded with zeros to that size.
inline std::string Id3(std::uint64_t size, int version = 3, int flags = 0, const std::string& body = "")
{
    std::string syncSafe;
    for (int k = 3; k >= 0; --k) {
        syncSafe += char((size >> (7 * k)) & 0x7F);
    }
    return "ID3" + std::string{char(version), '\0', char(flags)} + syncSafe + body +
           std::string(size - std::min<std::uint64_t>(size, body.size()), '\0');
}

// count empty tags, one after the other.
inline std::string EmptyId3Tags(int count)
{
    std::string tags;
    for (int tag = 0; tag < count; ++tag) {
        tags += Id3(0);
    }
    return tags;
}

// A version 4 tag of size bytes with the footer that its flag 0x10 announces: "3DI" and the header's
// other 7 bytes.
inline std::string Id3WithFooter(std::uint64_t size)
{
    const std::string tag = Id3(size, 4, 0x10);
    return tag + "3DI" + tag.substr(3, 7);
}

// An ID3v1 tag: title, artist, album, year, comment and genre.
inline std::string Id3v1()
{
    return "TAG" + std::string(30, 'T') + std::string(30, 'A') + std::string(30, 'L') + "2024" +
           std::string(30, 'c') + '\x0C';
}

// The extended block that may stand before an ID3v1 tag, and the tag.
inline std::string Id3v1Extended()
{
    return "TAG+" + std::string(223, 'x') + Id3v1();
}

// An APE item: its value's size and flags, its key and a zero, and the value.
inline std::string ApeItem(const std::string& key, const std::string& value, std::uint64_t flags = 0)
{
    return Number(value.size(), 4) + Number(flags, 4) + key + '\0' + value;
}

// An APE tag of the items, count of them, in version 2000 (with a header where asked) or 1000 (never
// with one), whose header and footer say size for the bytes of the items and footer, where given.
inline std::string Ape(const std::string& items, int count, bool header, int version = 2000,
                       std::int64_t size = -1)
{
    const auto part = [&](std::uint64_t flags) {
        return "APETAGEX" + Number(std::uint64_t(version), 4) +
               Number(size >= 0 ? std::uint64_t(size) : items.size() + 32, 4) +
               Number(std::uint64_t(count), 4) + Number(flags, 4) + std::string(8, '\0');
    };
    const std::uint64_t hasHeader = header ? 1u << 31 : 0;
    return (header ? part(hasHeader | 1u << 29) : "") + items + part(hasHeader);
}

// An APE item of a cover picture of bytes bytes, as taggers write it: the file's name, a zero and the
// picture's bytes (none of which is 0xFF, so that no MPEG frame starts in them).
inline std::string ApeCover(std::size_t bytes)
{
    return ApeItem("Cover Art (Front)", std::string("cover.jpg") + '\0' + std::string(bytes, '\x7F'), 2);
}

// A Lyrics3 version 1 tag of the lyrics.
inline std::string Lyrics3v1(const std::string& lyrics)
{
    return "LYRICSBEGIN" + lyrics + "LYRICSEND";
}

// A Lyrics3 version 2 field: its name, the size of its text in 5 digits, and the text.
inline std::string LyricsField(const std::string& name, const std::string& text)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05zu", text.size());
    return name + digits + text;
}

// A Lyrics3 version 2 tag of the fields, whose closing size says size where given.
inline std::string Lyrics3v2(const std::string& fields, std::int64_t size = -1)
{
    const std::string body = "LYRICSBEGIN" + fields;
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06lld",
                  static_cast<long long>(size >= 0 ? size : std::int64_t(body.size())));
    return body + digits + "LYRICS200";
}

} // namespace ostrel::test
