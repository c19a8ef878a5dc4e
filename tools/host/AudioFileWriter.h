// A rendered file written as a stream into a temporary file beside its target, which replaces the
// target only once it is complete: a failed render leaves an earlier file as it was. A symbolic link
// is followed (its target is replaced, the link stays); a device, FIFO, socket or directory is
// refused. The format follows the name's ending: 32-bit float WAV (RF64 once it outgrows WAV's 4 GiB),
// or 24-bit FLAC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sndfile.h>

#include "core/ReplaceFile.h"

class AudioFileWriter {
public:
    enum class Format { kWav, kFlac };

    // The format a file at the path is written in, by the ending of its name without regard to case:
    // WAV for ".wav", FLAC for ".flac" (a name that is nothing but the ending too). False with a
    // message naming both endings for any other name; *format then stays as it was.
    static bool FormatOf(const std::string& path, Format* format, std::string* error);
    // The endings FormatOf takes, each with its format's name: ".wav (WAV) or .flac (FLAC)".
    static std::string WrittenEndings();

    AudioFileWriter() = default;
    ~AudioFileWriter(); // an unfinished file is removed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Starts the file in the format of its name (FormatOf), at the target resolved for the path.
    // False with a message when the path or its format is refused or the temporary file cannot be
    // made.
    bool Open(const std::string& path, OutputTarget target, int rate, int channels, std::string* error);
    // Appends interleaved frames; false with a message naming the reason (the system's, or the
    // library's) when they cannot all be written, and the unfinished file is removed then (the message
    // names it where it could not be). FLAC holds 24-bit integers: a sample is scaled by 2^23 and
    // rounded to the nearest (a half up, NaN to 0), and one that then lies beyond -8388608..8388607 is
    // written clipped to that range and counted, so +1.0 is and -1.0 is not. A float WAV keeps every
    // sample as it is.
    bool Write(const float* interleaved, int frames, std::string* error);
    // Completes the file and puts it in place of path. False with a message naming the reason when
    // anything failed; path then stays as it was, and the message names a temporary file that could
    // not be removed. Once it is true, LostSetIdBits names set-ID bits of the file replaced that
    // the new one could not keep.
    bool Finish(std::string* error);
    const LostSetIds& LostSetIdBits() const { return mLost; }

    // What the file holds: its container, sample format, channels and rate ("WAV, 32-bit float, 2
    // channels, 48000 Hz"; "RF64" for a WAV that outgrew WAV's sizes, "FLAC, 24-bit integer").
    std::string Description() const;

    // The samples that clipping changed so far, and the largest magnitude among them before clipping
    // (0 when none was).
    std::int64_t ClippedSamples() const { return mClipped; }
    double ClippedPeak() const { return mClippedPeak; }

    // Gives up the file begun: its temporary file is removed and path stays as it was. Answers what
    // a message adds about it: "" once removed, else which temporary file could not be and why.
    std::string Discard();

private:
    void Abandon();
    bool WriteWav(const float* samples, std::size_t count);
    bool WriteFlac(const float* interleaved, int frames);
    // Writes out the buffered bytes of a WAV file; false with errno set when they cannot all be.
    bool Flush();
    // Why a write failed, from its errno value (0 when the library gave none).
    std::string Reason(int error) const;
    // The message of a failure: what failed ("could not write all of "), the path, why (when not ""),
    // and what became of the file there and of the temporary file (FailedWriteEnd).
    std::string Failure(const char* what, const std::string& why) const;
    // The library's file operations, on the temporary file. A write of the library's that fails is
    // recorded (mLibraryWriteFailed), as the library does not report those it makes as the file is
    // closed (the encoder's last frames and the header).
    static SF_VIRTUAL_IO* LibraryFileAccess();
    // Closes the library's file, with a header even when it holds no frames; false with errno set
    // (0 when the system gave no reason) when any of its writes failed.
    bool CloseFlac();

    std::string mPath, mTempPath; // as given, and the file being written
    OutputTarget mTarget;         // where it goes, its folder held open
    LeftBehind mLeft;             // a temporary file that a failure could not remove
    LostSetIds mLost;             // set-ID bits the file put in place could not keep
    int mFd = -1;
    Format mFormat = Format::kWav;
    int mRate = 0, mChannels = 0;
    bool mFailed = false;
    // WAV: the bytes not yet written, and the count of sample bytes so far.
    std::vector<unsigned char> mBuffer;
    std::size_t mBuffered = 0;
    std::uint64_t mDataBytes = 0;
    // FLAC: the library's file, a block of its integers and whether any frame was written.
    SNDFILE* mFile = nullptr;
    std::vector<int> mIntegerBlock;
    bool mFlacFrames = false;
    bool mLibraryWriteFailed = false;
    int mLibraryWriteError = 0; // the failed write's errno
    std::int64_t mClipped = 0;
    double mClippedPeak = 0;
};
