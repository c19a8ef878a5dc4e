// The warning of bytes not read as audio, in one wording for every format.
#include "tools/reader/UnreadBytes.h"

std::string UnreadBytesWarning(std::int64_t bytes, FileOffset at, std::string_view why)
{
    return ": the " + std::to_string(bytes) + " bytes after byte " + std::to_string(at.Bytes()) +
           " were not read as audio, " + std::string(why);
}
