// MPEG audio frame headers read by the tables of the MPEG-1 and MPEG-2 audio standards.
#include "tools/reader/MpegFrame.h"

#include <algorithm>
#include <iterator>

namespace {

// One row per version family and layer: the samples per channel of a frame, the bytes of a slot (a
// frame holds whole slots, and its padding is one), and the bitrate of each index in kbit/s.
struct LayerRow {
    bool mpeg1;
    int layer;
    int samples;
    int slotBytes;
    int kbps[15];
};
// clang-format off
constexpr LayerRow kLayers[] = {
    {true, 1, 384, 4, {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}},
    {true, 2, 1152, 1, {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384}},
    {true, 3, 1152, 1, {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {false, 1, 384, 4, {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256}},
    {false, 2, 1152, 1, {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
    {false, 3, 576, 1, {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
// clang-format on
// MPEG-1's rates by index; MPEG-2 halves them and MPEG-2.5 quarters them.
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

// The header's fields: its version (3 for MPEG-1, 2 for MPEG-2, 0 for MPEG-2.5), layer, bitrate index
// and rate index.
int Version(std::uint32_t h)
{
    return int((h >> 19) & 3);
}
int Layer(std::uint32_t h)
{
    return 4 - int((h >> 17) & 3);
}
int BitrateIndex(std::uint32_t h)
{
    return int((h >> 12) & 0xF);
}
int RateIndex(std::uint32_t h)
{
    return int((h >> 10) & 3);
}
bool Mono(std::uint32_t h)
{
    return ((h >> 6) & 3) == 3;
}

} // namespace

bool MpegFrame::SameStream(std::uint32_t other) const
{
    constexpr std::uint32_t kStream = 0xFFFE0C00; // the sync, version, layer and rate
    return IsMpegHeader(other) && (other & kStream) == (header & kStream) && Mono(other) == Mono(header);
}

bool IsMpegHeader(std::uint32_t h)
{
    return (h >> 21) == 0x7FF && Version(h) != 1 && Layer(h) != 4 && BitrateIndex(h) != 0xF &&
           RateIndex(h) != 3;
}

std::optional<MpegFrame> MpegFrameOf(std::uint32_t h, std::int64_t freeBytes)
{
    const bool mpeg1 = Version(h) == 3;
    const auto row = std::find_if(std::begin(kLayers), std::end(kLayers),
                                  [&](const LayerRow& r) { return r.mpeg1 == mpeg1 && r.layer == Layer(h); });
    const bool free = BitrateIndex(h) == 0;
    if (!IsMpegHeader(h) || (free && freeBytes <= 0) || row == std::end(kLayers)) {
        return std::nullopt;
    }
    MpegFrame frame;
    frame.header = h;
    frame.layer = row->layer;
    frame.mpeg1 = mpeg1;
    frame.rate = kMpeg1Rates[RateIndex(h)] >> (mpeg1 ? 0 : Version(h) == 2 ? 1 : 2);
    frame.mono = Mono(h);
    frame.kbps = row->kbps[BitrateIndex(h)];
    frame.samples = row->samples;
    if (free) {
        // The decoder pads a frame of free format by a byte, in every layer.
        frame.bytes = freeBytes + int((h >> 9) & 1);
        return frame;
    }
    const int slots = row->samples / (8 * row->slotBytes) * row->kbps[BitrateIndex(h)] * 1000 / frame.rate;
    frame.bytes = std::int64_t(slots + int((h >> 9) & 1)) * row->slotBytes;
    return frame;
}

std::optional<std::int64_t> MpegFreeFormatBytes(std::uint32_t h, const unsigned char* bytes,
                                                std::size_t count)
{
    // The sync, version, layer, bitrate index, rate and channels.
    constexpr std::uint32_t kSame = 0xFFFEFCC0;
    // The decoder looks for the next header from the 5th byte on, up to the most bytes a frame has.
    constexpr std::size_t kFirstLooked = 5, kMostFrameBytes = 3456 + 4;
    for (std::size_t at = kFirstLooked; at + 4 <= count && at <= kMostFrameBytes; ++at) {
        const auto next = std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
                          std::uint32_t(bytes[at + 2]) << 8 | std::uint32_t(bytes[at + 3]);
        if ((next & kSame) == (h & kSame)) {
            return std::int64_t(at) - int((h >> 9) & 1);
        }
    }
    return std::nullopt;
}

std::string MpegStreamName(const MpegFrame& frame)
{
    constexpr const char* kVersionNames[4] = {"2.5", "", "2", "1"};
    constexpr const char* kLayerNames[4] = {"", "I", "II", "III"};
    return std::string("MPEG-") + kVersionNames[Version(frame.header)] + " layer " +
           kLayerNames[frame.layer] + " at " + std::to_string(frame.rate) + " Hz, " +
           (frame.mono ? "1 channel" : "2 channels");
}
