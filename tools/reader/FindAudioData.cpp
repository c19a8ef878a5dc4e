// Finds the container a file holds, by its first bytes, and what its header declares.
#include "tools/reader/FindAudioData.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "tools/reader/ChunkList.h"
#include "tools/reader/ContainerTable.h"
#include "tools/reader/FixedHeader.h"
#include "tools/reader/TagsRefusal.h"
#include "tools/reader/VocBlocks.h"

namespace {

// What the header of the container at fd, of length bytes, declares about its audio; none when it is no
// VOC file or container of kContainers or declares nothing. Reads with pread, so the file's position
// stays as it is.
std::optional<DataChunk> FindDataChunk(ContainerFd fd, ContainerOffset end)
{
    char bytes[128];
    const ssize_t got = fd.Read(bytes, sizeof bytes, ContainerOffset(0));
    const std::string_view head(bytes, std::size_t(std::max<ssize_t>(got, 0)));
    if (head.starts_with(kVocMagic)) {
        return VocData(fd, end);
    }
    for (const Container& c : Containers()) {
        if (!head.starts_with(c.magic) ||
            (!c.form.empty() &&
             head.substr(std::min(head.size(), std::size_t(c.formAt)), c.form.size()) != c.form)) {
            continue;
        }
        return c.firstChunk ? ChunkedData(c, fd, end) : FixedHeaderData(c, fd, end);
    }
    return std::nullopt;
}

} // namespace

std::optional<DataChunk> DataBehindTags(int fd, FileOffset end, FileOffset tagsEnd)
{
    if (std::string tooMany = TooManyTagsRefusal(fd, tagsEnd); !tooMany.empty()) {
        DataChunk refused;
        refused.refused = std::move(tooMany);
        return refused;
    }
    if (tagsEnd > end) {
        return std::nullopt;
    }
    const ContainerFd container{fd, tagsEnd};
    std::optional<DataChunk> data = FindDataChunk(container, ContainerOffset(end - tagsEnd));
    if (data && data->pieces.empty() && tagsEnd > FileOffset(0)) {
        data->pieces = {
            ViewPiece::OfFile(ViewOffset(0), container.InFile(ContainerOffset(0)), end - tagsEnd)};
    }
    return data;
}
