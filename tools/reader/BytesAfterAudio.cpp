// The tags and other bytes after a stream's last frame.
#include "tools/reader/BytesAfterAudio.h"

#include <optional>

#include "tools/reader/MpegTag.h"

FileOffset TagsEndFrom(int fd, FileOffset at, FileOffset end)
{
    // Each tag found must end past its start, since only at changes between passes and the loop
    // would otherwise never finish.
    while (const std::optional<MpegTag> tag = MpegTagAt(fd, at, end)) {
        at = tag->end;
    }
    return at;
}

std::string NotReadAsAudio(std::int64_t bytes, FileOffset at, const std::string& why)
{
    // Noun and verb both turn on a count of exactly 1, so 0 gives "0 bytes" and "were".
    return ": the " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") + " after byte " +
           std::to_string(at.Bytes()) + (bytes == 1 ? " was" : " were") + " not read as audio, as " + why;
}
