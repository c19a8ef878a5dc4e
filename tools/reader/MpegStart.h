// Where the MPEG audio of a file starts, after its tags, other bytes and a frame that holds none, and
// how its frames are counted.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/reader/MpegFrame.h"
#include "tools/reader/MpegTag.h"

// A stream after the first that a file holds, as files of another version, layer, rate or channels
// joined with cat give: the decoder takes its first frame for a new format and ends its audio there.
struct MpegOtherStream {
    off_t at = 0;              // its first frame
    MpegFrame first;           // which names it
    std::uint64_t samples = 0; // per channel, in all its frames
};

// Where an MPEG file's audio starts, how its frames are counted, and what the decoder leaves out.
struct MpegStart {
    off_t tagsEnd = 0;          // of the ID3v2 tags that open the file; 0 for none
    bool framed = false;        // a frame header follows them: the file is MPEG audio
    off_t audio = 0;            // its first frame of audio, after a VBRI frame, which holds none
    off_t decoded = 0;          // the first frame the decoder decodes: audio, or the one after a Xing or
                                // Info frame there, which it reads and does not decode, a count or none
    bool decoderCounts = false; // a Xing or Info frame counts the frames, as the decoder reads
    std::optional<std::uint64_t> counted; // the frames a VBRI frame counts, which the decoder does not read
    std::uint64_t pastCount = 0; // the frames the stream holds past a Xing or Info frame's count, which
                                 // the decoder leaves out
    std::uint64_t frames = 0;    // the first stream's frames from decoded on, up to a Xing or Info frame's
                                 // count: those the decoder decodes where it follows the stream to its end
    int frameSamples = 0;        // per channel, in each of them
    std::vector<MpegOtherStream> others; // the streams after the first, in order, at most kMaxOtherStreams
    off_t moreStreamsAt = 0;             // where streams after those begin; 0 for none
    off_t unreadAt = 0;    // where the last stream is followed by other bytes, up to the file's end, in
                           // which no frame of it follows within reach (not tags, which are walked past);
                           // 0 for none
    off_t unreadBytes = 0; // from there to the file's end, which the decoder does not read as audio
};

// The streams after the first that are named one by one; a file of more is damaged or made to be.
constexpr std::size_t kMaxOtherStreams = 16;

// Where the MPEG audio that the file at fd, of length bytes, holds starts, after its ID3v2 tags, how its
// frames are counted, and the streams after the first. The first frame is the one there; where none is,
// after tags, or from the file's start with lookPastBytes (for a file that no other reader recognises),
// it is the first frame that starts a run of frames after at most kMpegGapBytes of other bytes. Nothing
// is framed where none is found. A stream goes on in frames of its own, each where the one before it
// ends or, after other bytes, at the next run of frames; another stream starts at a run of frames of
// another one. Reads with pread, so the file's position stays as it is.
MpegStart MpegStartOf(int fd, off_t length, bool lookPastBytes);

// Where the first frames of the first stream that the decoder decodes, from start.decoded on, end in the
// file at fd, of length bytes, as MpegStartOf walks them: after the last of them, or where the stream
// ends sooner. The place where a decoder that has decoded that many stopped following the stream.
off_t MpegFramesEnd(int fd, off_t length, const MpegStart& start, std::uint64_t frames);

// The most bytes looked past for the first frame of MPEG audio, as decoders look.
constexpr off_t kMpegGapBytes = 64 * 1024;
