// The tags and other bytes after a stream's last frame.
#include "tools/reader/BytesAfterAudio.h"

#include <optional>

#include "tools/reader/MpegStart.h"
#include "tools/reader/MpegTag.h"

FileOffset TagsEndFrom(int fd, FileOffset at, FileOffset end)
{
    while (const std::optional<MpegTag> tag = MpegTagAt(fd, off_t(at.Bytes()), off_t(end.Bytes()))) {
        at = FileOffset(tag->end);
    }
    return at;
}

std::string NotReadAsAudio(std::int64_t bytes, FileOffset at)
{
    return ": the " + std::to_string(bytes) + " bytes after byte " + std::to_string(at.Bytes()) +
           " were not read as audio, as no frame of the stream follows within " +
           std::to_string(kMpegGapBytes) + " bytes";
}
