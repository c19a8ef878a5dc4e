// Channel-buffer helpers used by the audio engine on its own buffers.
#include "core/ChannelArrays.h"

#include <algorithm>

void CopySamplesAt(const double* source, double* destination, int count, int destinationOffset)
{
    if (!source || !destination || count <= 0)
        return;
    std::copy(source, source + count, destination + destinationOffset);
}

void ClearChannelArrays(double** arrays, int frames, int channels)
{
    if (!arrays || frames <= 0)
        return;
    for (int c = 0; c < channels; ++c)
        if (arrays[c])
            std::fill(arrays[c], arrays[c] + frames, 0.0);
}
