// Whether a header's size is a writer's placeholder.
#include "tools/reader/Placeholder.h"

#include <algorithm>

bool IsPlaceholder(std::span<const Placeholder> placeholders, std::uint64_t bytes, std::uint64_t frameBytes,
                   bool wholeOfNoSamples)
{
    return std::ranges::any_of(placeholders, [&](const Placeholder& p) {
        if (p.inWholeFrames) {
            return frameBytes > 0 && bytes == p.bytes / frameBytes * frameBytes;
        }
        return bytes == p.bytes && (!p.withWholeOfNoSamples || wholeOfNoSamples);
    });
}
