// Silence put into a stream of frames at given places: frames that a reader lost without a gap, kept as
// silence at their time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class SilenceSplices {
public:
    // Silence of frames put before the stream's frame at (counted in the stream without silence).
    struct Splice {
        std::int64_t at = 0;
        std::int64_t frames = 0;
    };
    // Reads up to frames interleaved frames of the stream into interleaved, as many as it gives; fewer
    // than asked for only at its end.
    using StreamRead = std::function<std::int64_t(float* interleaved, std::int64_t frames)>;

    SilenceSplices() = default;
    // The splices, in the order of their places.
    explicit SilenceSplices(std::vector<Splice> splices) : mSplices(std::move(splices)) {}

    // All the silence put in.
    std::int64_t Frames() const;
    // Reads up to frames interleaved frames of channels, the stream's with the silence put in their
    // places; fewer only where the stream ends (after the silence put at its end).
    std::int64_t Read(float* interleaved, std::int64_t frames, int channels, const StreamRead& read);
    // Back to the stream's first frame, which the caller takes the stream back to.
    void Rewind();

private:
    std::vector<Splice> mSplices;
    std::size_t mNext = 0;      // the splice still to come
    std::int64_t mGiven = 0;    // of its silence
    std::int64_t mStreamAt = 0; // the stream's frames read
};
