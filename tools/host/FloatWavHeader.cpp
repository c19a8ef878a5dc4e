// The float WAV and RF64 header of a rendered file.
#include "tools/host/FloatWavHeader.h"

#include <cstring>

namespace {
constexpr std::uint64_t kLargestRiffSize = 0xFFFFFFFF;
// What RF64 writes in a 32-bit size that its ds64 chunk gives.
constexpr std::uint64_t kSizeInDs64 = kLargestRiffSize;
constexpr std::uint16_t kIeeeFloat = 3;
// The ds64 chunk's body: RIFF size, data size, frame count, and an empty table of other sizes.
constexpr std::uint64_t kDs64Bytes = 28;
constexpr std::uint64_t kFmtBytes = 18;
constexpr std::uint64_t kFactBytes = 4;
} // namespace

void PutLittleEndian(unsigned char* at, std::uint64_t value, int bytes)
{
    // The shift must stay below the 64 bits of value, so bytes can be at most 8; higher bytes that
    // do not fit are dropped silently.
    for (int k = 0; k < bytes; ++k) {
        at[k] = static_cast<unsigned char>(value >> (8 * k));
    }
}

bool FloatWavIsRf64(std::uint64_t dataBytes)
{
    // The RIFF size leaves out the 8 bytes of its own tag and size field, so 86 header bytes
    // count: 4294967209 data bytes still fit, one more makes the file RF64.
    return kFloatWavHeaderBytes - 8 + dataBytes > kLargestRiffSize;
}

std::array<unsigned char, kFloatWavHeaderBytes> FloatWavHeader(std::uint64_t dataBytes, int channels,
                                                               int rate)
{
    // Zero-filled because some bytes are never written below: the JUNK body, the ds64 table's
    // count at h + 44 and the extension's size.
    std::array<unsigned char, kFloatWavHeaderBytes> header{};
    unsigned char* h = header.data();
    const std::uint64_t frameBytes = std::uint64_t(kFloatWavSampleBytes) * std::uint64_t(channels);
    const std::uint64_t riffSize = kFloatWavHeaderBytes - 8 + dataBytes;
    // Needs at least one channel, or this divides by zero; a trailing partial frame is not
    // counted.
    const std::uint64_t frames = dataBytes / frameBytes;
    const bool rf64 = FloatWavIsRf64(dataBytes);
    std::memcpy(h, rf64 ? "RF64" : "RIFF", 4);
    PutLittleEndian(h + 4, rf64 ? kSizeInDs64 : riffSize, 4);
    std::memcpy(h + 8, "WAVE", 4);
    std::memcpy(h + 12, rf64 ? "ds64" : "JUNK", 4);
    // Both forms take the same 28 bytes, h + 20 up to h + 48, so the later offsets hold for
    // either.
    PutLittleEndian(h + 16, kDs64Bytes, 4);
    if (rf64) {
        PutLittleEndian(h + 20, riffSize, 8);
        PutLittleEndian(h + 28, dataBytes, 8);
        PutLittleEndian(h + 36, frames, 8);
    }
    std::memcpy(h + 48, "fmt ", 4);
    PutLittleEndian(h + 52, kFmtBytes, 4);
    PutLittleEndian(h + 56, kIeeeFloat, 2);
    PutLittleEndian(h + 58, std::uint64_t(channels), 2);
    PutLittleEndian(h + 60, std::uint64_t(rate), 4);
    // Bytes per second: 48000 Hz in stereo gives 48000 * 8 = 384000.
    PutLittleEndian(h + 64, std::uint64_t(rate) * frameBytes, 4);
    PutLittleEndian(h + 68, frameBytes, 2);
    PutLittleEndian(h + 70, 8 * kFloatWavSampleBytes, 2);
    // h + 72: the extension's size, 0
    std::memcpy(h + 74, "fact", 4);
    PutLittleEndian(h + 78, kFactBytes, 4);
    PutLittleEndian(h + 82, rf64 ? kSizeInDs64 : frames, 4);
    std::memcpy(h + 86, "data", 4);
    PutLittleEndian(h + 90, rf64 ? kSizeInDs64 : dataBytes, 4);
    return header;
}
