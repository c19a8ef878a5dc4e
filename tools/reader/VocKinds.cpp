// The VOC block types' and codings' tables, and their look-ups.
#include "tools/reader/VocKinds.h"

#include <algorithm>
#include <iterator>

namespace {

// The largest body a block's 3-byte size gives.
constexpr std::uint64_t kVocMostBytes = 0xFFFFFF;

constexpr VocKind kVocKinds[] = {
    {kVocSamples, 2, kVocMostBytes, 1, 1, nullptr},
    {kVocMore, 0, kVocMostBytes, -1, 0, nullptr},
    {kVocSilence, 3, 3, -1, 0, "of silence"},
    {kVocMarker, 2, 2, -1, 0, nullptr},
    {kVocText, 1, kVocMostBytes, -1, 0, nullptr},
    {kVocRepeat, 2, 2, -1, 0, "that starts a repeat"},
    {kVocRepeatEnd, 0, 0, -1, 0, "that ends a repeat"},
    {kVocExtended, 4, 4, 2, 1, nullptr},
    {kVocFormatted, kVocFormatBytes, kVocMostBytes, 6, 2, nullptr},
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
