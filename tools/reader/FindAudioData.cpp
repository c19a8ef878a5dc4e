// Finds the container a file holds, by its first bytes, and what its header declares.
#include "tools/reader/FindAudioData.h"

#include <algorithm>
#include <string_view>

#include "tools/reader/ChunkList.h"
#include "tools/reader/ContainerTable.h"
#include "tools/reader/FixedHeader.h"
#include "tools/reader/VocBlocks.h"

namespace {

// What the header of the container at fd, of length bytes, declares about its audio; none when it is no
// VOC file or container of kContainers or declares nothing. Reads with pread, so the file's position
// stays as it is.
std::optional<DataChunk> FindDataChunk(ContainerFd fd, off_t length)
{
    char bytes[128];
    const ssize_t got = fd.Read(bytes, sizeof bytes, 0);
    const std::string_view head(bytes, std::size_t(std::max<ssize_t>(got, 0)));
    if (head.starts_with(kVocMagic)) {
        return VocData(fd, length);
    }
    for (const Container& c : Containers()) {
        if (!head.starts_with(c.magic) ||
            (!c.form.empty() &&
             head.substr(std::min(head.size(), std::size_t(c.formAt)), c.form.size()) != c.form)) {
            continue;
        }
        return c.firstChunk ? ChunkedData(c, fd, length) : FixedHeaderData(c, fd, length);
    }
    return std::nullopt;
}

} // namespace

std::optional<DataChunk> DataBehindTags(int fd, off_t length, off_t tagsEnd)
{
    std::optional<DataChunk> data =
        tagsEnd <= length ? FindDataChunk({fd, tagsEnd}, length - tagsEnd) : std::nullopt;
    if (data && tagsEnd > 0) {
        if (data->pieces.empty()) {
            data->pieces = {{0, 0, length - tagsEnd}};
        }
        for (ViewPiece& piece : data->pieces) {
            piece.from += piece.made ? 0 : tagsEnd;
        }
    }
    return data;
}
