// The search, among a file's last bytes, for a run of chunks that ends where the file does: where samples
// whose size is not known end.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "tools/reader/ContainerTable.h"

// A run of chunks to the file's end: where it starts, and, where its last chunk's size is all ones, which
// says nothing of where the chunk's bytes start, that chunk's place and whole id.
struct ChunksRun {
    ContainerOffset first;
    std::optional<ContainerOffset> toTheEndAt; // none where the last chunk's size ends it at the file's end
    std::string toTheEndId;
};

// Among the bytes of tail, which start at first in the file and run to its end, the first of a run of
// chunks that ends where the file does, each where the row's chunks may start, of an id that the
// container's family knows and a size that reaches the next, the last's the file's end exactly or all
// ones (to the end). Samples may look like a chunk of any other id, so no other run is taken for one.
// None where no such run is found.
std::optional<ChunksRun> ChunksToTheEnd(const Container& c, std::span<const unsigned char> tail,
                                        ContainerOffset first);
