// The pages an Ogg Vorbis or Opus stream has lost (damaged ones, whose check sum fails, and missing
// ones), found where the pages after them go on in their numbering, and where in time the frames that
// libsndfile reads on either side of each belong; and bytes after the stream's last page.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/reader/ByteOffset.h"

// Pages lost one after the other. libsndfile reads on after them without a gap: the frames it gives
// after them belong later, by the granule positions of the pages that follow, and are kept there after
// silence of the frames lost. Where those positions cannot tell (the stream's last page follows, whose
// position may count fewer samples than it holds), the frames lost are left out.
struct OggHole {
    FileOffset at;                 // the first byte after the last page read whole before them
    std::int64_t libraryFrame = 0; // the frames libsndfile gives before them
    std::int64_t frame = 0;        // where they start in time, in frames from the stream's first
    std::int64_t frames = 0;       // the frames they cost: up to where libsndfile's frames go on
    bool silenced = true;          // kept as silence; false where left out
    std::int64_t lengthChange = 0; // to libsndfile's length, which counts the frames of holes inside
                                   // it, not those before its first page, nor those left out
};

// What a walk through the pages finds.
struct OggReading {
    std::vector<OggHole> holes;
    FileOffset unreadAt;          // where bytes after the stream's last page start that are neither a
    std::int64_t unreadBytes = 0; // tag nor a page; none of them for most files
};

// The holes in the first logical stream of the Ogg file at fd, from start (after the file's ID3v2 tags)
// to end, as libsndfile reads it: Vorbis or Opus, its headers whole; nothing for another codec or where
// the headers are damaged (libsndfile refuses such a file). A stream cut short loses no page: it ends
// sooner. Reads with pread, so the file's position stays as it is.
OggReading OggReadingOf(int fd, FileOffset start, FileOffset end);
