// What follows a stream's last frame: tags, which are no loss and say nothing, and other bytes, which a
// warning names.
#pragma once

#include <cstdint>
#include <string>

#include "tools/reader/ByteOffset.h"

// Where the tags that stand one after the other from at in the file at fd, of end bytes, end (each as
// MpegTagAt knows it: ID3v1 and its extended block, APE, Lyrics3, ID3v2); at where none starts there.
FileOffset TagsEndFrom(int fd, FileOffset at, FileOffset end);

// The warning, after the file's name, for the bytes bytes from at on that were not read as audio, and
// why (what the reader found, or did not find, after them): ": the 3 bytes after byte 2780 were not read
// as audio, as no frame of the stream follows", ": the 1 byte after byte 2862 was ...".
std::string NotReadAsAudio(std::int64_t bytes, FileOffset at, const std::string& why);
