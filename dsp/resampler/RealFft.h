// Real discrete Fourier transform in place, in the packed layout the filter kernels are stored in.
#pragma once

#include "dsp/resampler/FftWorkspace.h"

// Transforms n real values in place (n a power of two, at least 4, equal to the workspace's size).
// Forward (direction +1) leaves the packed spectrum:
//   data[0] = sum x[j], data[1] = sum x[j] (-1)^j,
//   data[2k] = sum x[j] cos(2 pi j k / n), data[2k+1] = sum x[j] sin(2 pi j k / n) for 0 < k < n/2.
// Inverse (direction -1) takes that layout back to real values; forward then inverse multiplies the
// data by n/2. The workspace's tables are built by the first transform done with it.
void RealFft(int n, int direction, double* data, FftWorkspace& workspace);
