// The VOC block types' and codings' tables, and their look-ups.
#include "tools/reader/VocKinds.h"

#include <algorithm>
#include <iterator>

namespace {

// The largest body a block's 3-byte size gives.
constexpr std::uint64_t kVocMostBytes = 0xFFFFFF;

// sox counts 4 bytes of a block of type 9's format where the block holds 12, so that its size falls 8
// bytes short of the block's samples.
constexpr VocKind kVocKinds[] = {
    {.type = kVocSamples, .least = 2, .most = kVocMostBytes, .codingAt = 1, .codingBytes = 1},
    {.type = kVocMore, .most = kVocMostBytes},
    {.type = kVocSilence, .least = 3, .most = 3, .refusedAs = "of silence"},
    {.type = kVocMarker, .least = 2, .most = 2},
    {.type = kVocText, .least = 1, .most = kVocMostBytes},
    {.type = kVocRepeat, .least = 2, .most = 2, .refusedAs = "that starts a repeat"},
    {.type = kVocRepeatEnd, .refusedAs = "that ends a repeat"},
    {.type = kVocExtended, .least = 4, .most = 4, .codingAt = 2, .codingBytes = 1},
    {.type = kVocFormatted,
     .least = kVocFormatBytes,
     .most = kVocMostBytes,
     .codingAt = 6,
     .codingBytes = 2,
     .shortBy = kVocFormatBytes - 4},
};

constexpr VocCoding kVocCodings[] = {
    {0x0000, "8-bit unsigned PCM", true, 8},
    {0x0001, "Creative 4-bit ADPCM", false, 0},
    {0x0002, "Creative 2.6-bit ADPCM", false, 0},
    {0x0003, "Creative 2-bit ADPCM", false, 0},
    {0x0004, "16-bit signed PCM", true, 16},
    {0x0006, "A-law", true, 8},
    {0x0007, "u-law", true, 8},
    {0x0200, "Creative 16-bit-to-4-bit ADPCM", false, 0},
};

} // namespace

const VocKind* FindVocKind(int type)
{
    const auto row = std::ranges::find(kVocKinds, type, &VocKind::type);
    return row == std::end(kVocKinds) ? nullptr : row;
}

const VocCoding* FindVocCoding(std::uint32_t number)
{
    const auto row = std::ranges::find(kVocCodings, number, &VocCoding::number);
    return row == std::end(kVocCodings) ? nullptr : row;
}

std::string VocCodingName(std::uint32_t number)
{
    const VocCoding* coding = FindVocCoding(number);
    return coding ? coding->name : "in an unknown coding (" + std::to_string(number) + ")";
}
