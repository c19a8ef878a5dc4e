// Lists of chunks (WAV, RF64, W64, AIFF, 8SVX, CAF): the data chunk found by its id, and where its
// samples end.
#pragma once

#include <optional>

#include "tools/reader/ContainerTable.h"
#include "tools/reader/DataChunk.h"

// The data chunk of a list of chunks that runs to end, and the fields of the chunks before it; none where
// the list holds no data chunk among its first kMaxChunks or runs past the file's end first. A file whose
// data's size is nowhere, or whose data says it runs to the end as the last chunk where a chunk follows, is
// refused (DataChunk::refused).
std::optional<DataChunk> ChunkedData(const Container& c, ContainerFd fd, ContainerOffset end);
