// The containers whose headers declare how much audio they hold, one row each, and the chunk geometry
// their rows give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "tools/reader/ContainerFd.h"
#include "tools/reader/DataChunk.h"
#include "tools/reader/Placeholder.h"

// A number in the body of a chunk, such as the frame count that AIFF's COMM chunk gives.
struct ChunkField {
    const char* chunk = nullptr; // by its id's first bytes; none when the container has no such field
    int at = 0;
    int bytes = 0;
    int bits = 8;           // of each byte that carry the number: MIDI's bytes carry 7
    int plusAt = -1;        // where a 4-byte length stands that at counts after, for a first part of any
                            // size (the matrix before a MAT file's samples); -1 for none
    bool codedOnly = false; // a count for coded audio alone (WAV's fact chunk): audio whose samples
                            // have a fixed size (PCM, float) gives its length by its data's size
};

// The packets of a MIDI sample dump, each a fixed number of bytes of which some carry samples in
// 7-bit bytes; the library reads past the last whole one, so the frames held are counted from them.
struct Packets {
    int first = 0;  // where the first packet starts; 0 for a container of no packets
    int bytes = 0;  // of a packet
    int data = 0;   // of the samples in a packet
    int bitsAt = 0; // where the header gives the bits of a sample
};

// What a data size of all ones says: a size like any other, that the data runs to the file's end (a
// stream's), or that it runs to the end as the last chunk, so that a chunk after it is damage.
enum AllOnesSays { kASize, kToTheEnd, kToTheEndAsTheLast };

// How a container declares the length of its audio. Most are a list of chunks, each an id and a size;
// the samples are the body of one of them, after lead bytes that its size counts too. Others give the
// size in a fixed header. A row names the fields it gives; the rest say nothing.
struct Container {
    std::string_view magic;     // the file's first bytes
    std::string_view form = ""; // bytes at formAt that must follow, or "" for none
    int formAt = 0;
    bool bigEndian = false;

    // A list of chunks.
    int firstChunk = 0;                         // where the list of chunks starts; 0 for a fixed header
    int idBytes = 0;                            // a chunk's id, compared whole
    int sizeBytes = 0;                          // a chunk's size
    bool sizeCountsHeader = false;              // the size counts the chunk's id and size too (W64)
    int align = 1;                              // chunks start at multiples of this
    const char* dataId = "";                    // the chunk that holds the samples, by its id's first bytes
    std::span<const std::string_view> ids = {}; // of the chunks that may follow the data, whole, data's too
    int lead = 0;                 // bytes of the data chunk that its size counts before the samples
    int leadPlusAt = -1;          // where in the lead a 4-byte count of more bytes before the samples stands
                                  // (AIFF's SSND offset); -1 for none
    AllOnesSays allOnes = kASize; // what a data size of all ones says
    // The library reads compressed samples on past the data's size, to the file's end (W64's ADPCM): the
    // view ends the file where that size says, where it ends inside the file.
    bool libraryReadsOn = false;
    ChunkField largeSize = {}; // where a 64-bit size stands when the data chunk's is all ones (RF64)
    // The size of the whole container ("" at a fixed place, or in a chunk before the data: RF64's in its
    // ds64 chunk), of which 0 or all ones says that its writer could not go back to write the sizes: the
    // data's size and the frame count are then no length, nor is a data size below the bytes it must
    // count (a W64 size below its header, an AIFF one below the SSND chunk's offset and block size).
    ChunkField outerSize = {};
    // The data sizes that known writers leave when they write to a pipe (ContainerTable.cpp says whose).
    std::span<const Placeholder> placeholders = {};

    // The frame count the header gives besides the size: in a chunk, or ("") in a fixed header.
    ChunkField frames = {};

    // A fixed header.
    int sizeAt = 0;                  // the data size's field; 0 for none
    int startAt = 0;                 // the field of the samples' offset; 0 for none
    int samplesAt = 0;               // the samples' offset, where no field gives it
    bool zeroSaysNothing = false;    // a data size or frame count of 0 gives no length (an XI file's,
                                     // as the library writes it, and the counts that writers to a pipe
                                     // leave)
    const char* countText = nullptr; // in a text header, the words before the frame count's digits
    Packets packets = {};
};

// The rows, one per container (ContainerTable.cpp says which and why).
std::span<const Container> Containers();

// The whole id of the row's chunk that name (its first four bytes) stands for, such as a W64 GUID; ""
// for none.
constexpr std::string_view WholeId(const Container& c, const char* name)
{
    const auto id = std::ranges::find_if(
        c.ids, [name](std::string_view known) { return name && *name && known.substr(0, 4) == name; });
    return id == c.ids.end() ? std::string_view() : *id;
}

// The data size of a header whose size field is at sizeAt and counts lead bytes before the samples. A
// size that says nothing (0 where the row says so) is left as it stands.
void TakeSize(const Container& c, ContainerFd fd, ContainerOffset sizeAt, int sizeBytes, std::uint64_t lead,
              DataChunk* data);
// The frame count at, where the row's field says a count is; none for all ones where that says the
// length is unknown, for 0 where the row says so (Container::zeroSaysNothing), and for a count that no frame
// count can be, above AudioFile::kMaxFrames (a writer's that did not know it: libsndfile's W64 ADPCM's of
// 2^63 - 10001).
void TakeFrames(const Container& c, ContainerFd fd, ContainerOffset at, DataChunk* data);

// The first offset from at on where a chunk of the row may start.
ContainerOffset Aligned(const Container& c, ContainerOffset at);
// Where the chunk after the one at, whose size field says size (at most the file's length, so that no
// sum overflows), starts; never before the chunk's own header ends.
ContainerOffset NextChunk(const Container& c, ContainerOffset at, std::uint64_t size);
