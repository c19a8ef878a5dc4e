// The VOC block types and sample codings that the reader knows, one row each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// VOC: after a header whose bytes 20 and 21 say where they start, blocks of a one-byte type and a 3-byte
// size, up to one of type 0. Samples come in blocks of type 9, after 12 bytes of their format, or of
// type 1, after two bytes of the rate's time constant and the coding of mono samples, which a block of
// type 8 just before it (4 bytes) replaces with a 16-bit constant, the coding (the same, or the file is
// refused) and the channels less one. Blocks of type 2 carry the samples on; markers (4) and text (5)
// carry no audio; silence (3) and repeats (6 and 7) the view cannot join to samples.
enum VocType {
    kVocEnd = 0,
    kVocSamples = 1,
    kVocMore = 2,
    kVocSilence = 3,
    kVocMarker = 4,
    kVocText = 5,
    kVocRepeat = 6,
    kVocRepeatEnd = 7,
    kVocExtended = 8,
    kVocFormatted = 9
};
constexpr int kVocBlockHeader = 4;
// A block of type 9's format: the rate (4 bytes), bits, channels and coding (2 bytes), then 4 reserved
// bytes.
constexpr std::size_t kVocFormatBytes = 12;

// One row per block type that the reader knows: the sizes its body may have, where in it a coding
// stands (a number of kVocCodings), for a block that samples cannot go on in, what a refusal calls it,
// and the bytes by which a writer's size of a block of samples may fall short of them (VocSamplesEnd).
struct VocKind {
    int type;
    std::uint64_t least = 0; // of the body's bytes
    std::uint64_t most = 0;
    int codingAt = -1;               // in the body; -1 for none
    int codingBytes = 0;             // of the coding's number
    const char* refusedAs = nullptr; // nullptr where samples may go on after it
    std::uint64_t shortBy = 0;
};
// The row of the block type; nullptr for a type the reader does not know.
const VocKind* FindVocKind(int type);

// The codings a block may give, by their number (a byte in a block of type 1 or 8, two in one of type 9),
// whether the library decodes them as sox does, and the bits of a sample, by which the library reads a
// block of type 9. It decodes none of Creative's ADPCM: it refuses them in a block of type 9 and reads
// them in one of type 1 as 8-bit PCM.
struct VocCoding {
    std::uint32_t number;
    const char* name;
    bool rendered;
    std::uint32_t bits; // of the samples rendered
};
// The row of the coding's number; nullptr for a coding the reader does not know.
const VocCoding* FindVocCoding(std::uint32_t number);
// The coding of the number as a message names it.
std::string VocCodingName(std::uint32_t number);
