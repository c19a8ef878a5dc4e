// Which samples of an MPEG stream's frames are its audio, where a Xing or Info frame says where it starts
// and ends: the samples a gapless decoder gives.
#pragma once

#include <cstdint>

class MpegGapless {
public:
    // The decoder's own delay, in samples, which every layer III decoder adds before the encoder's.
    static constexpr std::int64_t kDecoderDelay = 529;

    // Every sample of every frame: a stream that no Xing or Info frame counts.
    explicit MpegGapless(int frameSamples) : mFrameSamples(frameSamples) {}
    // A stream whose Xing or Info frame counts count frames (more than 0) and whose LAME tag gives the
    // encoder's delay and padding (0 and 0 without one): its audio starts after both delays and ends
    // before the padding, within the counted frames; frames past the count are audio whole (they were
    // joined to the stream after it was counted), but for those before its start.
    MpegGapless(int frameSamples, std::uint64_t count, std::int64_t delay, std::int64_t padding);

    // The samples of a frame that are audio, from first up to last within it (last <= first for none).
    struct Kept {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::int64_t Samples() const { return last > first ? last - first : 0; }
    };
    // Those of the frame in slot slot of the stream's time.
    Kept KeptOf(std::uint64_t slot) const;
    // The samples of audio in the frames before slot.
    std::uint64_t Before(std::uint64_t slot) const;

private:
    // The samples of audio within the count's frames before the sample at.
    std::uint64_t CountedBefore(std::uint64_t at) const;

    std::int64_t mFrameSamples;
    std::uint64_t mCount = 0; // 0 where nothing is cut
    std::uint64_t mBegin = 0; // the first sample of audio, counted from the first frame's first
    std::uint64_t mEnd = 0;   // the sample after the last within the count; 0 for none
    std::uint64_t mFirstFrame = 0;
};
