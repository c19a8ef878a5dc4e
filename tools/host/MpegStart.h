// Where the MPEG audio of a file starts, after its tags and a frame that holds none, and how its
// frames are counted.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

// Where an MPEG file's audio starts, and how its frames are counted.
struct MpegStart {
    off_t tagsEnd = 0;                    // of the ID3v2 tags that open the file; 0 for none
    bool framed = false;                  // a frame header follows them: the file is MPEG audio
    off_t audio = 0;                      // its first frame of audio, after a VBRI frame, which holds none
    bool decoderCounts = false;           // a Xing or Info frame counts the frames, as the decoder reads
    std::optional<std::uint64_t> counted; // the frames a VBRI frame counts, which the decoder does not read
};

// Where the MPEG audio that the file at fd, of length bytes, holds starts, after its ID3v2 tags, and how
// its frames are counted. Reads with pread, so the file's position stays as it is.
MpegStart MpegStartOf(int fd, off_t length);
