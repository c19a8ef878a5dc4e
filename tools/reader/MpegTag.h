// The tags that MPEG audio files hold before, between and after their streams, known by their own
// bytes, and where each ends.
#pragma once

#include <optional>

#include "tools/reader/ByteOffset.h"

// A tag among a file's MPEG frames, which holds no audio.
struct MpegTag {
    const char* kind = ""; // as a user names it: "ID3v1", "APEv2", "Lyrics3 v2"...
    FileOffset end;        // the byte after it
};

// The tag that starts at byte at of the file at fd, which ends at end: ID3v2 (one or several in a row),
// ID3v1 and its extended form, APE (with a header or, as version 1 always is, without one) and Lyrics3
// (versions 1 and 2), each by the size that its own fields give. None where the bytes there break the
// tag's rules or it would run past the file's end. Reads with pread, so the file's position stays.
std::optional<MpegTag> MpegTagAt(int fd, FileOffset at, FileOffset end);

// Where the ID3v2 tags that stand one after the other from the byte from of the file at fd (those that
// open it by default) end; from where none does. A tag's header holds its version (2, 3 or 4) and
// revision, flags, and its size in 4 bytes of 7 bits, which a header of 10 bytes precedes and, in version
// 4 alone, a footer of 10 bytes follows. Bytes that break those rules are no tag. Reads with pread, so
// the file's position stays as it is.
FileOffset Id3TagsEnd(int fd, FileOffset from = FileOffset(0));
// The ID3v2 tags that Id3TagsEnd walks one after the other; a file has one or two.
constexpr int kMaxId3Tags = 64;
// Where the single ID3v2 tag at at of the file at fd ends, by the rules of Id3TagsEnd; at where none
// starts there.
FileOffset Id3TagEnd(int fd, FileOffset at);
