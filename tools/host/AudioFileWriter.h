// A rendered file written as a stream into a temporary file beside its target, which replaces the
// target only once it is complete: a failed render leaves an earlier file as it was. A symbolic link
// is followed (its target is replaced, the link stays); a device, FIFO, socket or directory is
// refused.
#pragma once

#include <cstdint>
#include <string>

#include <sndfile.h>

class AudioFileWriter {
public:
    // Largest number of frames a 32-bit float WAV of this many channels can hold.
    static std::int64_t MaxFrames(int channels);

    AudioFileWriter() = default;
    ~AudioFileWriter(); // an unfinished file is removed
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Starts a 32-bit float WAV file, or a 24-bit FLAC file where the path ends in ".flac". False
    // with a message when the path is refused or the temporary file cannot be made.
    bool Open(const std::string& path, int rate, int channels, std::string* error);
    // Appends interleaved frames; false with a message naming the reason (the system's, or the FLAC
    // encoder's refusal of a sample beyond full scale) when they cannot all be written.
    bool Write(const float* interleaved, int frames, std::string* error);
    // Completes the file and puts it in place of path. False with a message naming the reason when
    // anything failed; path then stays as it was.
    bool Finish(std::string* error);

private:
    void Abandon();
    // Why a write failed, from its errno value (0 when the library gave none).
    std::string Reason(int error) const;

    std::string mPath, mTarget, mTempPath; // as given, as followed, and the file being written
    int mFd = -1;
    SNDFILE* mFile = nullptr;
    bool mFailed = false;
    bool mFlac = false;
};
