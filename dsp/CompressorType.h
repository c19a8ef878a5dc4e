// The three compressor characters and which core and detector window each one uses.
#pragma once

// Stored as the value of the compressor type parameters: the numbers must not change.
enum class CompressorType : int {
    Vca = 0,
    Fet = 1,
    Opto = 2,
};

inline constexpr int kCompressorTypeCount = 3;

// Display texts in value order.
inline constexpr const char* kCompressorTypeNames[kCompressorTypeCount] = {"VCA", "FET", "OPTO"};

// Mean-square window the VCA core is set up with for a character: a window of 0 ms becomes one
// sample (the magnitude itself). FET runs its own core but the VCA core is still set up with 8 ms.
inline constexpr double CompressorWindowMs(CompressorType type)
{
    return type == CompressorType::Vca ? 0.0 : 8.0;
}
