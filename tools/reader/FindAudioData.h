// The entry of the readers of headers: what a file's header declares about its audio, behind its
// ID3v2 tags too.
#pragma once

#include <optional>

#include "tools/reader/DataChunk.h"

// What the header of the container in the file at fd, which ends at end, behind its ID3v2 tags (which
// end at tagsEnd) declares about its audio, as the same container alone declares it: the view shows the
// library the container alone. None when it is no VOC file or container of the table, or declares nothing.
// A file of any format behind more tags one after the other than Id3TagsEnd walks is refused
// (TooManyTagsRefusal). Reads with pread, so the file's position stays as it is.
std::optional<DataChunk> DataBehindTags(int fd, FileOffset end, FileOffset tagsEnd);
