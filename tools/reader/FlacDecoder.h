// FLAC files read with libFLAC directly, each frame at the place its own number gives: a damaged frame
// costs that frame alone, rendered as silence of its length, and is named.
#pragma once

#include <FLAC/stream_decoder.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/reader/AudioDecoder.h"
#include "tools/reader/ByteOffset.h"
#include "tools/reader/DamageReport.h"
#include "tools/reader/FlacFrameHeader.h"

class FlacDecoder final : public AudioDecoder {
public:
    // The FLAC stream whose "fLaC" stands at start in the file at fd, which ends at end: where libFLAC
    // reads its metadata without an error, as libsndfile reads it, and it holds samples of 8, 16 or 24
    // bits. None otherwise, which leaves the file to libsndfile, to be read or refused as before. Reads with
    // pread, so the file's position stays as it is; the file must stay open while the decoder lives.
    static std::unique_ptr<FlacDecoder> Open(int fd, FileOffset start, FileOffset end);
    ~FlacDecoder() override;
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;

    // Its length is the STREAMINFO block's total, or none where that is 0 (not known).
    const DecodedStream& Stream() const override { return mStream; }
    // The samples as libsndfile scales them (a b-bit sample over 2^(b-1)), each frame from its first
    // sample on. Frames missing before a frame (damaged ones, which libFLAC does not give) are silence,
    // up to the total where damage reaches the end; a file that ends inside a frame ends before it.
    int Read(float* interleaved, int frames) override;
    bool Rewind() override;
    // Each damaged place (DamageReport), then bytes after the last frame that are neither audio nor tags
    // (NotReadAsAudio); those of the first reading only.
    std::vector<std::string> WarningsFoundReading() const override;

private:
    struct Callbacks; // libFLAC's, which fill in the decoder's state

    FlacDecoder(int fd, FileOffset start, FileOffset end);
    // Decodes the next frame, or handles the file's end; false once there is nothing more to give.
    bool Step();
    // Decodes the frame libFLAC gave last once more, alone: where it found frames missing before it,
    // it gave it as silence. Where it cannot, the frame is not given.
    void DecodeAgainAlone();
    // Places the frame libFLAC gave last: after silence for the frames missing before it.
    void Place();
    // At the file's end short of the total (or of a length not known): silence for damaged frames at the
    // end, or the end of a file cut short.
    void EndAtFileEnd();
    // Where the frames have reached the total: the bytes after the last of them.
    void EndAfterLastFrame();
    // Silence for the frames from mNext up to end, which damage cost.
    void Silence(std::uint64_t end);
    // Names the bytes after at that are neither tags nor the stream's frames, nor an encoder's closing
    // update.
    void NameBytesAfter(FileOffset at);
    // Whether the bytes from at to the file's end are what libFLAC's encoder writes at its end to update
    // the STREAMINFO block: where it cannot go back (to a pipe), a writer that lets it think it went back
    // has them follow the last frame. They are no audio, and a habit of that writer, which says nothing.
    bool IsClosingUpdate(FileOffset at) const;
    FileOffset InFile(std::int64_t position) const { return mStart + position; }

    FLAC__StreamDecoder* mDecoder = nullptr;
    int mFd = -1;
    FileOffset mStart;            // the "fLaC", from which libFLAC reads
    FileOffset mEnd;              // the file's end
    std::int64_t mPosition = 0;   // libFLAC's next byte, from mStart
    std::int64_t mFirstFrame = 0; // where the frames start, after the metadata
    bool mReadingMetadata = true;
    bool mMetadataError = false;
    FlacStreamShape mShape;
    DecodedStream mStream;
    std::uint64_t mTotal = 0;         // the STREAMINFO block's; 0 for not known
    std::int64_t mMostFrameBytes = 0; // the most bytes a frame takes, as the block says; 0 for not known

    // The frame libFLAC gave last, interleaved as scaled.
    std::vector<float> mFrame;
    std::uint64_t mFrameFirst = 0;
    std::uint32_t mFrameLength = 0;
    int mFramesWritten = 0; // in the current step
    bool mFrameOdd = false; // of other channels or more bits than the stream's, which is not rendered

    bool mErrorSinceFrame = false; // libFLAC met damage since the last frame it gave
    bool mEndInFrame = false;      // the file ended while libFLAC read a frame
    std::uint64_t mNext = 0;       // the frame after those given and queued
    std::int64_t mFrameEnd = 0;    // the byte after the last frame given, from mStart
    std::uint64_t mSilenceLeft = 0;
    std::uint32_t mFrameAt = 0, mFrameUntil = 0; // the frame's samples still to give
    bool mEnded = false;

    bool mFirstReading = true;
    DamageReport mDamage;
    std::vector<std::string> mFound;
};
