// What a header declares of the audio it holds, and the view of the file that shows the library those
// samples alone.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sndfile.h>

// Bytes that follow one another in the view of the file that the library reads.
struct ViewPiece {
    sf_count_t at = 0; // in the view
    off_t from = 0;    // in the file, or in the bytes the view makes
    sf_count_t bytes = 0;
    bool made = false;
};

// What a header says about the audio it holds.
struct DataChunk {
    std::optional<std::uint64_t> bytes;  // of the samples; none for a streamed file's unknown size
    std::optional<std::uint64_t> frames; // the header's own count, where it gives one
    bool framesOfCodedOnly = false;      // that count is for coded audio alone (ChunkField::codedOnly)
    bool framesEnd = false;              // that count is where the samples end (a fixed header's)
    std::optional<std::uint64_t> held;   // the frames held, where the library would read past them
    off_t start = 0;                     // of the samples
    off_t sizeAt = -1;                   // the size the library reads, to show it another
    int sizeBytes = 0;
    bool sizeElsewhere = false; // the size meant is another (an RF64 data chunk's own, not its ds64's)
    bool bigEndian = false;
    std::uint64_t lead = 0;
    std::vector<ViewPiece> pieces;     // the view of the file, where it differs from the file
    std::vector<unsigned char> made;   // the bytes the view adds
    sf_count_t samplesEnd = -1;        // where the samples end in that view; -1 at the file's end
    std::string refused;               // why the file is not read, after its name; "" for no refusal
    std::vector<std::string> warnings; // what was left out, each after the file's name
    std::uint64_t placeholder = 0;     // Container::placeholder, which a data size of as many bytes in
                                       // whole frames is (sox's): no length either
};
