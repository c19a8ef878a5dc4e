// Helpers for two-dimensional channel buffers (arrays of per-channel sample arrays).
#pragma once

// Copies count samples from source to destination + offset; nothing when either is missing.
void CopySamplesAt(const double* source, double* destination, int count, int destinationOffset);
// Sets frames samples of each of the channels to zero; missing arrays are skipped.
void ClearChannelArrays(double** arrays, int frames, int channels);
