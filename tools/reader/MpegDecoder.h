// MPEG audio decoded by libmpg123 as the mpg123 program has it decode, frame by frame, each frame in its
// own place in time: a damaged frame is silence of its length, in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/reader/AudioDecoder.h"
#include "tools/reader/ByteOffset.h"
#include "tools/reader/DamageReport.h"
#include "tools/reader/MpegGapless.h"
#include "tools/reader/MpegSlots.h"
#include "tools/reader/MpegStart.h"

struct MpegInput;
struct mpg123_handle_struct;

class MpegDecoder final : public AudioDecoder {
public:
    // Opens the decoder on the file at fd, which ends at end, at the first frame that start found, and
    // reads its first frame; none where it decodes none there (a file cut short before its first whole
    // frame) or the stream's time holds no frame. The decoder is libmpg123 as the mpg123 program
    // configures it, quiet, handing on every frame as it decodes it; the encoder's delay and padding are
    // cut as it would cut them (MpegGapless), by each frame's place in the stream's time rather than by
    // the count of frames it decoded, which a damaged frame puts out.
    static std::unique_ptr<MpegDecoder> Open(int fd, FileOffset end, const MpegStart& start);
    ~MpegDecoder() override;
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    // Its frames are the samples of the stream's time, those of frames lost in damage and past a Xing or
    // Info frame's count too, as the gapless decoder gives them; the frames declared are those of the
    // count where the stream holds fewer (by more than one, as writers that count the Xing frame too
    // write it, or by one where its last frame is cut), and of a VBRI frame's count where it says more.
    // The warnings name the streams after the first, which are left out, the bytes after the last that
    // are not read as audio, and, where nothing else is named, a count that leaves none of the frames
    // the file holds as audio.
    const DecodedStream& Stream() const override { return mStream; }
    // Each slot of the stream's time in its place: the frame the decoder decoded there, or silence where
    // it decoded none (a damaged frame's, which a warning names). Reading ends where the decoder ends
    // short of the stream's frames (where it lost its stream among bytes it does not look through),
    // unless those bytes are damaged frames whose number their lengths tell: it starts again after them.
    int Read(float* interleaved, int frames) override;
    bool Rewind() override;
    // The damaged places, then where the decoder lost its stream.
    std::vector<std::string> WarningsFoundReading() const override;
    std::int64_t FramesAfterStop() const override { return mAfterStop; }

private:
    MpegDecoder(int fd, FileOffset end, const MpegStart& start);
    // Makes the decoder and opens it on the file from the frame at from; false where it cannot.
    bool StartDecoder(FileOffset from);
    // Where the decoder gave up its stream among damaged bytes (longer than the 1023 it looks through, as
    // a frame of more bytes made zeros is) and the frames lost among them are told, starts it again at the
    // frame after them, as at the start of a file; false where the next place the stream goes on after
    // other bytes is no such frame.
    bool StartAfterDamage();
    void StopDecoder();
    // Whether the slot to read has its samples (a decoded frame's, or silence), decoding on where no frame
    // waits: false where no slot is left, or where the decoder ended short of the slot.
    bool SlotReady();
    // Decodes up to the next frame of the stream, which then waits for its slot; none waits where the
    // decoder ends first, or goes past the stream.
    void DecodeNextFrame();
    // Names the slot to read as damage, rendered as silence, where it holds audio.
    void NoteSilence();

    int mFd;
    FileOffset mEnd;
    const MpegStart mStart;
    MpegSlots mSlots;
    MpegGapless mGapless;
    DecodedStream mStream;
    std::unique_ptr<MpegInput> mInput;
    mpg123_handle_struct* mDecoder = nullptr;
    bool mDecoderEnded = false;
    // The frame decoded that waits for its slot: its slot, interleaved samples and end.
    std::optional<std::uint64_t> mWaitingSlot;
    std::vector<float> mWaiting;
    FileOffset mWaitingEnd;
    std::uint64_t mSlot = 0;  // the slot read from
    std::int64_t mWithin = 0; // the samples of its audio read
    std::int64_t mRead = 0;   // the samples read
    FileOffset mLastEnd;      // where the last frame read ends
    FileOffset mDecodedAt;    // where the last frame the decoder decoded stands
    DamageReport mDamage;
    std::optional<FileOffset> mLostAt; // where the decoder lost the stream, which reading ended at
    std::int64_t mAfterStop = 0;       // the samples of the stream's time after it
};
