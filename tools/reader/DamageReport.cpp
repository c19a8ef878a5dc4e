// The damaged places of a file and the warnings that name them.
#include "tools/reader/DamageReport.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {

// Seconds with three decimals and a point whatever the locale: "1.858".
std::string Seconds(std::int64_t frame, int rate)
{
    // Room for the longest result: a 64-bit frame count at a rate of 1 gives 19 digits, a point
    // and three decimals, so the conversion cannot run out of space.
    char text[32];
    // A rate of 0 or less gives "0.000" instead of a division by zero; frame 81920 at 44100 gives
    // 1.8576, written as "1.858".
    const double seconds = rate > 0 ? double(frame) / rate : 0.0;
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 3);
    return std::string(text, end.ptr);
}

std::string FramesWord(std::int64_t frames)
{
    return std::to_string(frames) + (frames == 1 ? " frame" : " frames");
}

std::string Fate(bool silenced)
{
    return silenced ? " rendered as silence" : " left out";
}

// Takes a range so that it sums either all the places or just those past the named ones; the
// 64-bit start value keeps the sum 64-bit.
template <class Spans> std::int64_t FramesIn(Spans first, Spans last)
{
    return std::accumulate(first, last, std::int64_t(0),
                           [](std::int64_t sum, const DamagedSpan& span) { return sum + span.frames; });
}

} // namespace

void DamageReport::Add(const DamagedSpan& span)
{
    if (!mSpans.empty()) {
        DamagedSpan& last = mSpans.back();
        // Compares with the last place alone, so places must come in frame order: 4096 frames from
        // 8192 are continued by a span at 12288. The joined place keeps the first one's byte
        // offset.
        if (last.silenced == span.silenced && last.frame + last.frames == span.frame) {
            last.frames += span.frames;
            return;
        }
    }
    mSpans.push_back(span);
}

std::int64_t DamageReport::Frames() const
{
    return FramesIn(mSpans.begin(), mSpans.end());
}

std::vector<std::string> DamageReport::Warnings(int rate) const
{
    std::vector<std::string> warnings;
    for (std::size_t k = 0; k < mSpans.size() && k < kNamedPlaces; ++k) {
        const DamagedSpan& span = mSpans[k];
        warnings.push_back(" is damaged at byte " + std::to_string(span.at.Bytes()) + ": the " +
                           FramesWord(span.frames) + " from " + Seconds(span.frame, rate) + " s on " +
                           (span.frames == 1 ? "was" : "were") + Fate(span.silenced));
    }
    if (mSpans.size() > kNamedPlaces) {
        const auto rest = mSpans.begin() + kNamedPlaces;
        const std::int64_t frames = FramesIn(rest, mSpans.end());
        const bool silenced =
            std::all_of(rest, mSpans.end(), [](const DamagedSpan& s) { return s.silenced; });
        // The rest holds at least one place here, so silenced and leftOut are never both true;
        // both are false when the fates are mixed, which the last wording covers.
        const bool leftOut =
            std::none_of(rest, mSpans.end(), [](const DamagedSpan& s) { return s.silenced; });
        const std::size_t places = mSpans.size() - kNamedPlaces;
        warnings.push_back(" is damaged at " + std::to_string(places) +
                           (places == 1 ? " more place" : " more places") + " from byte " +
                           std::to_string(rest->at.Bytes()) + " on: their " + FramesWord(frames) + " were" +
                           (silenced  ? Fate(true)
                            : leftOut ? Fate(false)
                                      : " rendered as silence or left out"));
    }
    return warnings;
}
