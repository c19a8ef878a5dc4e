// A decoder of the host's own, which hands AudioFile a file's samples where libsndfile would not read
// them as the file holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a decoder knows of its file once it has opened it.
struct DecodedStream {
    int channels = 0;
    int rate = 0;
    std::int64_t frames = 0;           // the frames it gives, as AudioFile::Frames() counts them
    std::uint64_t declared = 0;        // as AudioFile::DeclaredFrames() counts them
    std::vector<std::string> warnings; // known from the start, as AudioFile::Warnings() words them
    bool leftOutAudio = false;         // audio the file holds is left out, which those warnings name
};

class AudioDecoder {
public:
    virtual ~AudioDecoder() = default;

    virtual const DecodedStream& Stream() const = 0;
    // Reads up to frames interleaved frames of Stream().channels; answers how many were read, fewer than
    // asked for only at the end, and none after it.
    virtual int Read(float* interleaved, int frames) = 0;
    // Goes back to the first frame; false where it cannot, which leaves the place as it was.
    virtual bool Rewind() = 0;
    // What reading found that a user would want told (damage is known only where reading reaches it),
    // worded as AudioFile::Warnings(); asked once, when reading has first reached the end.
    virtual std::vector<std::string> WarningsFoundReading() const = 0;
    // The frames the file holds after where reading ended short of them (where the decoder lost its
    // stream), which those warnings name; 0 for most files.
    virtual std::int64_t FramesAfterStop() const { return 0; }
};
