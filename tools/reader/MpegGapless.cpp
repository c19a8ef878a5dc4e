// The samples of an MPEG stream's frames that a gapless decoder gives.
#include "tools/reader/MpegGapless.h"

#include <algorithm>
#include <limits>

// Places the audio as a half-open range of samples, mBegin to mEnd, on a time line of equal slots,
// and clips frames to it. KeptOf gives one frame's part and Before sums those parts over the
// frames ahead of a slot, so both must treat slots past the count alike.
MpegGapless::MpegGapless(int frameSamples, std::uint64_t count, std::int64_t delay, std::int64_t padding)
    : mFrameSamples(frameSamples), mCount(count)
{
    mBegin = std::uint64_t(delay + kDecoderDelay);
    const std::int64_t end = std::int64_t(count) * frameSamples - padding + kDecoderDelay;
    // A padding beyond the counted frames leaves the end where the frames put it.
    mEnd = end > 0 ? std::uint64_t(end) : std::numeric_limits<std::uint64_t>::max();
    // With 1152 samples a frame and a delay of 1105, mBegin is 1634 and this is slot 1.
    mFirstFrame = mBegin / std::uint64_t(frameSamples);
}

MpegGapless::Kept MpegGapless::KeptOf(std::uint64_t slot) const
{
    const auto samples = std::uint64_t(mFrameSamples);
    if (mCount == 0 || (slot >= mCount && slot >= mFirstFrame)) {
        return {0, mFrameSamples};
    }
    if (slot < mFirstFrame) {
        return {};
    }
    const std::uint64_t first = std::max(slot * samples, mBegin), last = std::min((slot + 1) * samples, mEnd);
    // For a frame wholly after mEnd, last lies before the frame's start; without the max the
    // unsigned subtraction would wrap.
    return {std::int64_t(first - slot * samples), std::int64_t(std::max(last, first) - slot * samples)};
}

std::uint64_t MpegGapless::CountedBefore(std::uint64_t at) const
{
    const std::uint64_t last = std::min(at, mEnd);
    return last > mBegin ? last - mBegin : 0;
}

std::uint64_t MpegGapless::Before(std::uint64_t slot) const
{
    const auto samples = std::uint64_t(mFrameSamples);
    if (mCount == 0) {
        return slot * samples;
    }
    const std::uint64_t counted = std::min(slot, mCount);
    // Where the delay outlasts the counted frames, whole frames start at mFirstFrame, as in
    // KeptOf.
    const std::uint64_t wholeFrom = std::max(mCount, mFirstFrame);
    return CountedBefore(counted * samples) + (slot > wholeFrom ? (slot - wholeFrom) * samples : 0);
}
