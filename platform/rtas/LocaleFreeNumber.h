// Number text that ignores the C locale: files and listings always use a decimal point.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

inline std::string LocaleFreeNumber(double value, int decimals)
{
    if (std::isnan(value)) {
        return "nan";
    }
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        return std::isinf(value) ? (value < 0 ? "-inf" : "inf") : "?";
    }
    return std::string(text, end);
}
