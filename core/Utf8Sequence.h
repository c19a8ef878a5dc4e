// The one reading of UTF-8 that every check of outside text shares.
#pragma once

#include <cstddef>

// Length of the valid UTF-8 sequence at p (at most end - p bytes, p < end), 0 when it is not valid:
// no stray continuation byte, no truncated or overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end);
