// Where the MPEG audio of a file starts, after its tags, other bytes and a frame that holds none, and
// where its frames lie, in the file and in time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/reader/ByteOffset.h"
#include "tools/reader/MpegFrame.h"
#include "tools/reader/MpegTag.h"

// A stream after the first that a file holds, as files of another version, layer, rate or channels
// joined with cat give: the decoder takes its first frame for a new format.
struct MpegOtherStream {
    FileOffset at;             // its first frame
    MpegFrame first;           // which names it
    std::uint64_t samples = 0; // per channel, in all its frames
};

// A place where the first stream's frames do not follow one another: tags, which hold no audio, or other
// bytes, among which frames may have been lost (damaged frames, whose headers are broken), and then the
// frame where the stream goes on.
struct MpegResume {
    FileOffset gap;          // where the tags or bytes start: the end of the frame before them
    FileOffset at;           // the frame after them
    std::uint64_t slot = 0;  // that frame's place in the stream's time, counted in frames, lost ones too
    std::uint64_t lost = 0;  // the frames lost among those bytes
    bool lossUntold = false; // bytes that are no tag, of which no frame's length tells the frames lost
};

// Where an MPEG file's audio starts, how its frames are counted, and what the decoder leaves out.
struct MpegStart {
    FileOffset tagsEnd;      // of the ID3v2 tags that open the file; 0 for none
    bool framed = false;     // a frame header follows them: the file is MPEG audio
    FileOffset audio;        // its first frame of audio, after a VBRI frame, which holds none
    FileOffset decoded;      // the first frame the decoder decodes: audio, or the one after a Xing or
                             // Info frame there, which it reads and does not decode, a count or none
    std::uint64_t count = 0; // the frames a Xing or Info frame counts, as the decoder reads it; 0 for
                             // none (a count of 0 is none)
    std::optional<std::uint64_t> counted; // the samples a VBRI frame counts, which the decoder does not read
    std::int64_t freeBytes = 0;      // the bytes of its frames without padding, where they are of free format
    bool oneBitrate = false;         // its first frame is an Info frame, which encoders write for a stream
                                     // of one bitrate (a Xing frame for one of many)
    int frameSamples = 0;            // per channel, in each frame of the first stream
    std::uint64_t frames = 0;        // the first stream's frames from decoded on, those past a count too
    std::uint64_t slots = 0;         // the frames that its time holds: those and the frames lost in damage
    std::vector<MpegResume> resumes; // where its frames do not follow one another, in order
    FileOffset end;                  // where its last frame ends
    std::uint64_t lostAtEnd = 0;     // frames lost in damaged bytes that end it, after end
    bool cut = false;                // its last frame runs past the file's end
    std::vector<MpegOtherStream> others; // the streams after the first, in order, at most kMaxOtherStreams
    std::optional<FileOffset> moreStreamsAt; // where streams after those begin
    std::optional<FileOffset> unreadAt; // where the last stream is followed by other bytes, up to the file's
                                        // end, in which no frame of it follows within reach (not tags,
                                        // which are walked past)
    std::int64_t unreadBytes = 0;       // from there to the file's end, which are not read as audio
};

// The streams after the first that are named one by one; a file of more is damaged or made to be.
constexpr std::size_t kMaxOtherStreams = 16;

// Where the MPEG audio that the file at fd, which ends at end, holds starts, after its ID3v2 tags, how
// its frames are counted, and the streams after the first. The first frame is the one there; where none
// is, after tags, or from the file's start with lookPastBytes (for a file that no other reader
// recognises), it is the first frame that starts a run of frames after at most kMpegGapBytes of other
// bytes. Nothing is framed where none is found. A stream goes on in frames of its own, each where the one
// before it ends or, after tags, at the frame after them, and after other bytes at the next run of
// frames or two of its own, or a single frame of its own before them; the frames lost in those bytes
// are counted (LostMpegFrames, or where a Xing or Info frame counts more frames than the stream's, those
// it lacks among the bytes whose losses are not told otherwise). Another stream starts at a frame of
// another one. Reads with pread, so the file's position stays as it is.
MpegStart MpegStartOf(int fd, FileOffset end, bool lookPastBytes);

// The most bytes looked past for the first frame of MPEG audio, as decoders look, and for a stream's
// frames after other bytes.
constexpr std::int64_t kMpegGapBytes = 64 * 1024;
