// What a header declares of the audio it holds, and the view of the file that shows the library those
// samples alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/reader/ByteOffset.h"
#include "tools/reader/Placeholder.h"

// Bytes that follow one another in the view of the file that the library reads: the file's, or bytes
// that the view makes (DataChunk::made).
struct ViewPiece {
    ViewOffset at; // where the piece starts in the view
    std::int64_t bytes = 0;
    FileOffset from;                 // where its bytes stand in the file, for a piece of the file's
    std::optional<std::size_t> made; // where they stand in the bytes the view makes, for one of those

    static ViewPiece OfFile(ViewOffset at, FileOffset from, std::int64_t bytes)
    {
        return {at, bytes, from, {}};
    }
    static ViewPiece Made(ViewOffset at, std::size_t from, std::int64_t bytes)
    {
        return {at, bytes, {}, from};
    }
};

// What a header says about the audio it holds.
struct DataChunk {
    std::optional<std::uint64_t> bytes;  // of the samples; none for a streamed file's unknown size
    std::optional<std::uint64_t> frames; // the header's own count, where it gives one
    bool framesOfCodedOnly = false;      // that count is for coded audio alone (ChunkField::codedOnly)
    bool framesEnd = false;              // that count is where the samples end (a fixed header's)
    std::optional<std::uint64_t> held;   // the frames held, where the library would read past them
    ViewOffset start;                    // of the samples
    std::optional<ViewOffset> sizeAt;    // the size the library reads, to show it another
    int sizeBytes = 0;
    bool sizeElsewhere = false; // the size meant is another (an RF64 data chunk's own, not its ds64's)
    bool bigEndian = false;
    std::uint64_t lead = 0;
    std::vector<ViewPiece> pieces;             // the view of the file, where it differs from the file
    std::vector<unsigned char> made;           // the bytes the view adds
    std::optional<ViewOffset> samplesEnd;      // where the samples end in that view; none at the view's end
    std::string refused;                       // why the file is not read, after its name; "" for no refusal
    std::vector<std::string> warnings;         // what was left out, each after the file's name
    std::span<const Placeholder> placeholders; // Container::placeholders: data sizes that are no length
};
