// Four-character codes as the host library's 32-bit integers, first character most significant.
#pragma once

#include <cstdint>
#include <string>

using FourCC = std::uint32_t;

constexpr FourCC MakeFourCC(const char (&text)[5])
{
    return (FourCC(std::uint8_t(text[0])) << 24) | (FourCC(std::uint8_t(text[1])) << 16) |
           (FourCC(std::uint8_t(text[2])) << 8) | FourCC(std::uint8_t(text[3]));
}

// The four characters of a code, for messages and listings.
inline std::string FourCCText(FourCC code)
{
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}
