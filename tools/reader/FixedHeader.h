// Containers whose fixed header gives the audio's size or frame count.
#pragma once

#include <optional>

#include "tools/reader/ContainerTable.h"
#include "tools/reader/DataChunk.h"

// The data of a fixed header: its frame count, or its data size and the samples' start that one of its
// fields gives, and the frames its packets hold; none where the file ends before a field that places
// another.
std::optional<DataChunk> FixedHeaderData(const Container& c, ContainerFd fd, ContainerOffset end);
