// Audio files through libsndfile, read as a stream of interleaved blocks.
#pragma once

#include <cstdint>
#include <string>

#include <sndfile.h>
#include <sys/types.h>

class AudioFile {
public:
    // The sample rates the host renders at; a file or option outside them is refused.
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 768000;

    AudioFile() = default;
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Opens a regular file of any type libsndfile knows, without blocking. False with a message
    // naming the path and what is wrong (missing, unreadable, not a regular file, damaged or of
    // an unknown type, a rate outside kMinRate..kMaxRate, more frames declared than a render can
    // write); the reader then stays closed.
    bool Open(const std::string& path, std::string* error);
    int Channels() const { return mInfo.channels; }
    int SampleRate() const { return mInfo.samplerate; }
    // The frames the library finds in the file; reading may end sooner in a damaged file.
    std::int64_t Frames() const { return mInfo.frames; }
    // The frames the file's header declares: more than Frames() in a WAV file cut short (whose
    // data chunk declares more bytes than the file holds, where the library counts only those),
    // Frames() where the header says no more or cannot be read so.
    std::int64_t DeclaredFrames() const { return mDeclaredFrames; }
    // Whether the path names the file this reader has open (the same device and inode, whatever
    // link or other name leads there).
    bool Holds(const std::string& path) const;
    // Reads up to frames interleaved frames; answers how many were read (0 at the end).
    int Read(float* interleaved, int frames);
    // Goes back to the first frame; false when the file cannot seek.
    bool Rewind();

private:
    SNDFILE* mFile = nullptr;
    SF_INFO mInfo{};
    std::int64_t mDeclaredFrames = 0;
    dev_t mDevice = 0;
    ino_t mInode = 0;
};

// Whether a render may run at this rate; false with a message naming what has the rate.
bool CheckRenderRate(int rate, const std::string& what, std::string* error);
