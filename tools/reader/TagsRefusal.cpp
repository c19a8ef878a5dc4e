// The refusal of a file behind ID3v2 tags that lead to nothing readable: the tags' fault, named.
#include "tools/reader/TagsRefusal.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "core/PrintableText.h"
#include "tools/reader/MpegTag.h"

namespace {

// The bytes at the end of a tag that a message quotes: enough to show what stands there.
constexpr std::size_t kQuotedBytes = 4;

// Where the last of the tags that end at tagsEnd starts.
FileOffset LastTagAt(int fd, FileOffset tagsEnd)
{
    FileOffset at;
    for (FileOffset end = Id3TagEnd(fd, at); end != at && end < tagsEnd; end = Id3TagEnd(fd, at)) {
        at = end;
    }
    return at;
}

} // namespace

std::string TagsRefusal(int fd, FileOffset end, FileOffset tagsEnd, bool recognised)
{
    if (tagsEnd <= FileOffset(0)) {
        return "";
    }
    const std::string tag = "its ID3v2 tag at byte " + std::to_string(LastTagAt(fd, tagsEnd).Bytes()) +
                            " says it ends at byte " + std::to_string(tagsEnd.Bytes());
    if (tagsEnd >= end) {
        return " is damaged or cut short: " + tag + ", and the file ends at byte " +
               std::to_string(end.Bytes());
    }
    if (std::string tooMany = TooManyTagsRefusal(fd, tagsEnd); !tooMany.empty()) {
        return tooMany;
    }
    if (recognised) {
        return "";
    }
    char found[kQuotedBytes] = {};
    const ssize_t got = pread(fd, found, sizeof found, off_t(tagsEnd.Bytes()));
    return " is damaged: " + tag + ", where no audio file or MPEG frame starts (it holds '" +
           PrintableText(std::string_view(found, std::size_t(std::max<ssize_t>(got, 0)))) + "' there)";
}

std::string TooManyTagsRefusal(int fd, FileOffset tagsEnd)
{
    if (tagsEnd <= FileOffset(0) || Id3TagEnd(fd, tagsEnd) == tagsEnd) {
        return "";
    }
    return " is not read: it holds more than " + std::to_string(kMaxId3Tags) +
           " ID3v2 tags one after the other";
}
