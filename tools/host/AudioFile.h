// Audio files through libsndfile, read as a stream of interleaved blocks.
#pragma once

#include <cstdint>
#include <string>

#include <sndfile.h>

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
    // The frames the file declares; reading may end sooner in a damaged file.
    std::int64_t Frames() const { return mInfo.frames; }
    // Reads up to frames interleaved frames; answers how many were read (0 at the end).
    int Read(float* interleaved, int frames);
    // Goes back to the first frame; false when the file cannot seek.
    bool Rewind();

private:
    SNDFILE* mFile = nullptr;
    SF_INFO mInfo{};
};

// Whether a render may run at this rate; false with a message naming what has the rate.
bool CheckRenderRate(int rate, const std::string& what, std::string* error);
