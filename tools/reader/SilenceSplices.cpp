// A stream of frames with silence put in at places of its own.
#include "tools/reader/SilenceSplices.h"

#include <algorithm>
#include <limits>
#include <numeric>

std::int64_t SilenceSplices::Frames() const
{
    return std::accumulate(mSplices.begin(), mSplices.end(), std::int64_t(0),
                           [](std::int64_t sum, const Splice& splice) { return sum + splice.frames; });
}

std::int64_t SilenceSplices::Read(float* interleaved, std::int64_t frames, int channels,
                                  const StreamRead& read)
{
    const auto at = [&](std::int64_t frame) {
        return interleaved + std::size_t(frame) * std::size_t(channels);
    };
    std::int64_t done = 0;
    while (done < frames) {
        if (mNext < mSplices.size() && mStreamAt == mSplices[mNext].at) {
            const std::int64_t n = std::min(frames - done, mSplices[mNext].frames - mGiven);
            std::fill(at(done), at(done + n), 0.0f);
            done += n;
            mGiven += n;
            if (mGiven == mSplices[mNext].frames) {
                ++mNext;
                mGiven = 0;
            }
            continue;
        }
        const std::int64_t before = mNext < mSplices.size() ? mSplices[mNext].at - mStreamAt
                                                            : std::numeric_limits<std::int64_t>::max();
        const std::int64_t wanted = std::min(frames - done, before);
        const std::int64_t got = wanted > 0 ? std::clamp<std::int64_t>(read(at(done), wanted), 0, wanted) : 0;
        done += got;
        mStreamAt += got;
        if (got < wanted || wanted <= 0) {
            break; // the stream's end, before the places of any splices left
        }
    }
    return done;
}

void SilenceSplices::Rewind()
{
    mNext = 0;
    mGiven = 0;
    mStreamAt = 0;
}
