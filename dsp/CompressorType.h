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
// sample (the magnitude itself). Only OPTO averages; FET runs its own core, and the VCA core it also
// sets up detects the magnitude like VCA.
inline constexpr double CompressorWindowMs(CompressorType type)
{
    return type == CompressorType::Opto ? 8.0 : 0.0;
}
