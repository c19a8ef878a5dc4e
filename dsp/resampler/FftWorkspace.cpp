// Per-size work object of the real FFT.
#include "dsp/resampler/FftWorkspace.h"

#include <cmath>

FftWorkspace::FftWorkspace(int log2Size)
    : log2Size(log2Size), size(1 << log2Size), scale(2.0 / static_cast<double>(1 << log2Size)),
      bitReversal(2 + static_cast<int>(std::ceil(std::sqrt((1 << log2Size) / 2.0))), 0),
      table((1 << log2Size) / 2, 0.0)
{
}
