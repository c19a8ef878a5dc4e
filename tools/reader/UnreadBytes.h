// The one warning of bytes that a reader did not read as audio, whatever the format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/reader/ByteOffset.h"

// The warning, after the file's name, of the bytes bytes from at to the file's end that were not read as
// audio, and why (", as ..."): at is the first of them, counted in the whole file, its tags included.
std::string UnreadBytesWarning(std::int64_t bytes, FileOffset at, std::string_view why);
