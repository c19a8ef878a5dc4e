// The sizes that writers leave in a header where they could not go back to write the true ones.
#pragma once

#include <cstdint>
#include <span>

// A data size that a writer that cannot go back to its sizes (one writing to a pipe) leaves where it does
// not know them: no length, as a whole size of 0 or all ones is none (IsPlaceholder).
struct Placeholder {
    std::uint64_t bytes = 0;
    bool inWholeFrames = false; // rounded down to whole frames of the samples (sox's)
    // only with a whole size that ends the container where the samples start, the sizes of a file of no
    // samples written before any (mpg123's)
    bool withWholeOfNoSamples = false;
};

// Whether a data size of bytes, of samples whose frames are frameBytes each (0 for compressed ones, whose
// frames have no fixed size), is one of the placeholders, and so no length; one that goes with a whole
// size of no samples only where wholeOfNoSamples says that the whole size is such.
bool IsPlaceholder(std::span<const Placeholder> placeholders, std::uint64_t bytes, std::uint64_t frameBytes,
                   bool wholeOfNoSamples);
