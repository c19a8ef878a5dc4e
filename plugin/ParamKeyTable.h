// Identifier rows of the preset parameters: which parameters presets and preset files carry.
#pragma once

#include <cstdint>
#include <span>

struct ParamKey {
    const char* id;
    int32_t index;
    // 2 for enumerated and integer parameters, 4 for double ones.
    int32_t kind;
    const char* format;
};

class ParamKeyTable {
public:
    static constexpr int32_t kKindStepped = 2;
    static constexpr int32_t kKindDouble = 4;

    // One row per preset parameter in ascending index, then one row of zeros.
    static std::span<const ParamKey> Rows();
};
