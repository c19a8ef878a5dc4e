// The places where a file's audio is damaged (a frame whose check sum or header is broken), and the
// warnings that name them: where in the file, at what time, and how much audio each cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/reader/ByteOffset.h"

// One damaged place: frames in a row that the decoder could not give.
struct DamagedSpan {
    FileOffset at;          // the first damaged byte's place in the file, tags before it included
    std::int64_t frame = 0; // the first frame (per channel) of the audio it cost, from the file's first
    std::int64_t frames = 0;
    bool silenced = true; // rendered as silence in its place; false where they were left out
};

class DamageReport {
public:
    // The places named one by one; a file of more is named once more, from where the rest begin.
    static constexpr std::size_t kNamedPlaces = 16;

    // Adds a place after those added before. One that starts where the last ends, its frames too, and
    // shares its fate, continues it: a run of damaged frames is one place.
    void Add(const DamagedSpan& span);
    bool Empty() const { return mSpans.empty(); }
    // All the frames the damage cost.
    std::int64_t Frames() const;
    // A warning for each place, after the file's name (" is damaged at byte 20480: the 4096 frames from
    // 1.858 s on were rendered as silence"), then, past kNamedPlaces, one for the rest; times at rate.
    std::vector<std::string> Warnings(int rate) const;

private:
    std::vector<DamagedSpan> mSpans;
};
