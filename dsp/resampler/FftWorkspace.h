// Per-size work object of the real FFT: its twiddle and bit-reversal tables, built on first use.
#pragma once

#include <vector>

class FftWorkspace {
public:
    // Tables are zeroed here and filled by the first RealFft done with this workspace.
    explicit FftWorkspace(int log2Size);

    int log2Size;
    int size;     // n = 2^log2Size
    double scale; // 2 / n: makes an inverse of a forward transform give back the data
    FftWorkspace* next = nullptr;
    // Entry 0 is 0 until the tables are built, then n.
    std::vector<int> bitReversal;
    // cos and sin of 2 pi j / n, interleaved, for j = 0 .. n/4 - 1 (the other twiddles are a quarter
    // turn on from these).
    std::vector<double> table;
};
