// Names and values of the 17 factory presets; every preset names the same parameters.
#include "plugin/FactoryPresetTable.h"

#include <iterator>

#include "model/ParamIndex.h"
#include "model/ParameterTable.h"

namespace {

// A name's position is its preset number, and the same position picks the column in each row's
// values below: position 0, "Kick Drum", goes with the first value of a row and position 16,
// "Analog fresh up", with the last. Inserting, removing or moving a name therefore needs the same
// change in every row. The size comes from kNumPresets, so an extra name does not compile, while a
// missing one would leave a null pointer at the end; a row with too few values is likewise filled
// up with 0.
constexpr const char* kNames[FactoryPresetTable::kNumPresets] = {"Kick Drum",
                                                                 "Snare Drum",
                                                                 "Hi Hat",
                                                                 "Rack Tom",
                                                                 "Floor Tom",
                                                                 "Over Heads",
                                                                 "Room",
                                                                 "Bass",
                                                                 "Lead Vocal",
                                                                 "Backing Vocals",
                                                                 "Acoustic Guitar",
                                                                 "Classical Guitar",
                                                                 "Electric Guitar",
                                                                 "Rhythm Guitar",
                                                                 "Strings",
                                                                 "Piano",
                                                                 "Analog fresh up"};

// Frequencies keep the decimal they were tuned with, although their parameters step by 1 Hz.
constexpr FactoryPresetTable::Row kRows[] = {
    {kOS_mode, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {kBypass_offon, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kPhase0_offon, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kAnalog_offon, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kGate0_offon, {0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kGate0_thres,
     {-60, -18.7, -18.7, -16, -17.5, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -16, -60}},
    {kGate0_attack, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
    {kGate0_hold, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50}},
    {kGate0_release, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
    {kAllEQ0_offon, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {kFilter0HP_offon, {0, 0, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {kFilter0HP_freq,
     {30, 30, 170.9, 167.7, 167.7, 311, 23.6, 23.6, 114.9, 114.9, 114.9, 64.9, 33.9, 85.1, 34.7, 22.2, 30}},
    {kFilter0HP_slope, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {kFilter0LP_offon, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
    {kFilter0LP_freq,
     {20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 20000, 11463.8,
      12579.1, 15687.7, 20000}},
    {kFilter0LP_slope, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    {kFilter0HF_offon, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {kFilter0HF_type, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 0, 1, 0, 0}},
    {kFilter0HF_freq,
     {5572.6, 9009.6, 10125.1, 10125.1, 10950.8, 14838, 8215.4, 8215.4, 12792.5, 12792.5, 7921.9, 7921.9,
      9110, 9110, 14295.7, 10176.4, 5000}},
    {kFilter0HF_gain, {16.6, 8.5, 5.9, 1.8, 1.6, 4.6, -1.7, -0.8, 2.7, 3.4, 3.4, 2, -1.9, -7, 2.8, 4.9, 6.3}},
    {kFilter0HMF_offon, {1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0}},
    {kFilter0HMF_freq,
     {6679.4, 4464.6, 4464.6, 5177.4, 5177.4, 5359.8, 5359.8, 5359.8, 3915.9, 3915.9, 3915.9, 3915.9, 3915.9,
      5323.2, 6029.6, 1991.9, 6000}},
    {kFilter0HMF_gain, {-5.6, 2.7, 0, 3.3, 4, 2.5, 2.9, -2.1, 2, -0.7, -0.7, -0.7, -0.7, 4.4, 2.7, 2.7, 0}},
    {kFilter0HMF_q, {1, 2.8, 2.8, 1.9, 1.9, 1.5, 0.7, 0.7, 0.6, 0.6, 0.6, 0.6, 0.6, 0.7, 0.7, 0.7, 0.7}},
    {kFilter0MF_offon, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {kFilter0MF_freq,
     {1011.4, 1011.4, 807.7, 535.9, 773.9, 1479.8, 1754.8, 1183, 1019.6, 1700.2, 1700.2, 1700.2, 1147.4,
      1147.4, 2306.2, 741.5, 1500}},
    {kFilter0MF_gain,
     {-10.2, 3.8, -9, -11.2, -6.7, -3.3, 5.3, -2.6, 2.3, -2.1, -2.1, 0.9, 7.9, 0.5, -2.5, 4.5, 0}},
    {kFilter0MF_q, {0.9, 0.9, 0.5, 1, 1, 1.2, 0.9, 0.7, 1.8, 1.3, 1.3, 1.3, 0.6, 0.6, 0.6, 2.5, 0.7}},
    {kFilter0LMF_offon, {1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0}},
    {kFilter0LMF_freq,
     {170.9, 170.9, 249.7, 245.9, 309.2, 309.2, 294.7, 294.7, 583, 432.5, 432.5, 432.5, 432.5, 366.1, 377.6,
      128.2, 250}},
    {kFilter0LMF_gain,
     {-2.3, 2.9, 2.9, -11.6, 0.9, 0.9, 7.3, 7.3, 1.6, 0.7, -3.1, -2.2, -2.2, -2.9, 0.9, -0.3, 0}},
    {kFilter0LMF_q, {0.7, 0.7, 0.7, 5.8, 0.5, 2.8, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7, 0.7}},
    {kFilter0LF_offon, {1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0}},
    {kFilter0LF_type, {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0}},
    {kFilter0LF_freq,
     {50.5, 216, 216, 216, 201.9, 266, 320.6, 320.6, 322.5, 322.5, 322.5, 322.5, 322.5, 138.2, 138.2, 78.2,
      150}},
    {kFilter0LF_gain,
     {3.1, 2.1, 2.1, 2.1, 4.1, 17.7, -3.3, -3.3, 0.4, 0.4, 0.4, 0.4, 0.4, -3.2, -3.2, -2.5, 0}},
    {kComp0_offon, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {kComp0_thres,
     {-15.1, -14.5, -9.8, -11.1, -13.5, -19.6, -20.4, -19.6, -14.7, -16, -16.3, -16.6, -19.2, -13, -13, -12.9,
      -9}},
    {kComp0_attack, {9.3, 20.1, 3.6, 3.6, 15, 8.3, 5.7, 8.3, 25.9, 8.3, 8.3, 9.1, 9.1, 31.7, 31.7, 8.8, 10}},
    {kComp0_release,
     {0.23, 0.43, 0.43, 1.04, 1.04, 0.25, 0.22, 0.96, 0.47, 0.47, 0.47, 0.98, 0.96, 0.26, 1.24, 0.7, 0.1}},
    {kComp0_ratio, {5.7, 10.5, 10.2, 9.8, 10, 39.3, 32.9, 6.2, 8.8, 8.8, 8.9, 3.5, 6.1, 6.1, 3.2, 4, 2}},
    {kComp0_autorelease, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kComp0_makeupgain, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {kComp0_mix, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
};

} // namespace

// Hands out a view of the static array without copying it. The array and its strings last as long
// as the program, so a caller may keep the view. Ostrel::CreateFactoryPresets indexes it with the
// same number it passes to Pairs, which keeps names and values together.
std::span<const char* const> FactoryPresetTable::Names()
{
    return kNames;
}

std::span<const FactoryPresetTable::Row> FactoryPresetTable::Rows()
{
    // The span takes its length from the array, so a row added to kRows shows up here and in Pairs
    // with no count to adjust.
    return kRows;
}

// Reads one column out of a table stored by parameter: preset 1 takes the second value of every
// row, such as -18.7 for kGate0_thres and 9009.6 for kFilter0HF_freq. Each call builds a new
// vector that belongs to the caller.
std::vector<PresetParamValue> FactoryPresetTable::Pairs(int preset)
{
    std::vector<PresetParamValue> pairs;
    // Must come before the loop, since preset indexes the 17 values of a row unchecked there: 0
    // and 16 pass, -1 and 17 leave with the empty list.
    if (preset < 0 || preset >= kNumPresets) {
        return pairs;
    }
    // Each row adds exactly one pair, so this reservation is the final size and the vector never
    // reallocates while it fills.
    pairs.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        const double value = row.values[preset];
        // The parameter's kind decides the number type, not the look of the value: a double
        // parameter gets a double even where the table says 0 or 100. Find's result is used
        // without a null check, so every index in kRows needs a row in ParameterTable.
        if (ParameterTable::Find(row.index)->kind == ParameterTable::Kind::Double) {
            pairs.emplace_back(row.index, value);
        } else {
            // The cast makes the pair an integer one. It drops any fraction, so 1 stays 1 but 2.9
            // would become 2; this is why rows of enumerated and integer parameters must hold
            // whole numbers.
            pairs.emplace_back(row.index, int(value));
        }
    }
    return pairs;
}
