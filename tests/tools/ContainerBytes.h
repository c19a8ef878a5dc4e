// The bytes of the chunks of chunked containers (WAV, AIFF, 8SVX and the like) and of VOC blocks, laid out
// as the formats' own descriptions lay them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::test {

// The number's bytes, least significant first unless bigEndian.
inline std::string Number(std::uint64_t value, int bytes, bool bigEndian = false)
{
    std::string text(std::size_t(bytes), '\0');
    for (int k = 0; k < bytes; ++k) {
        text[std::size_t(bigEndian ? bytes - 1 - k : k)] = char((value >> (8 * k)) & 0xFF);
    }
    return text;
}

// A chunk of a 4-byte id and a 4-byte size, whose size field says declared (the body's size when none is
// given), padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& body,
                         std::optional<std::uint64_t> declared = {}, bool bigEndian = false)
{
    const std::string pad = body.size() % 2 ? std::string(1, '\0') : std::string();
    return id + Number(declared.value_or(body.size()), 4, bigEndian) + body + pad;
}

// A VOC block: its type, a 3-byte size that says declared (the body's size when none is given), and the
// body.
inline std::string VocBlock(int type, const std::string& body, std::optional<std::uint64_t> declared = {})
{
    return char(type) + Number(declared.value_or(body.size()), 3) + body;
}

} // namespace ostrel::test
