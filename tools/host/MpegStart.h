// Where the MPEG audio of a file starts, after its tags, other bytes and a frame that holds none, and
// how its frames are counted.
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
    std::uint64_t pastCount = 0; // the frames the stream holds past a Xing or Info frame's count, which
                                 // the decoder leaves out
};

// Where the MPEG audio that the file at fd, of length bytes, holds starts, after its ID3v2 tags, and how
// its frames are counted. The first frame is the one there; where none is, after tags, or from the
// file's start with lookPastBytes (for a file that no other reader recognises), it is the first frame
// that starts a run of frames after at most kMpegGapBytes of other bytes. Nothing is framed where none
// is found. Reads with pread, so the file's position stays as it is.
MpegStart MpegStartOf(int fd, off_t length, bool lookPastBytes);

// The most bytes looked past for the first frame of MPEG audio, as decoders look.
constexpr off_t kMpegGapBytes = 64 * 1024;
