// The header of a rendered 32-bit float WAV file, which becomes an RF64 header once the file outgrows
// the 32-bit sizes of WAV.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::size_t kFloatWavHeaderBytes = 94;
constexpr int kFloatWavSampleBytes = 4;

// Whether a file whose data chunk holds dataBytes bytes outgrows WAV's 32-bit sizes, and so is RF64.
bool FloatWavIsRf64(std::uint64_t dataBytes);

// The header of a file whose data chunk holds dataBytes bytes of interleaved little-endian float
// samples: RIFF with a JUNK chunk that holds the place of RF64's ds64 chunk, which takes that place
// when the RIFF size would pass 32 bits; then the format (IEEE float, whose fmt chunk carries the size
// of its extension, 0, as a format other than PCM must), the frame count and the data chunk's header.
// The data follows it directly.
std::array<unsigned char, kFloatWavHeaderBytes> FloatWavHeader(std::uint64_t dataBytes, int channels,
                                                               int rate);

// The low bytes of value, least significant first, as RIFF files keep their numbers.
void PutLittleEndian(unsigned char* at, std::uint64_t value, int bytes);
