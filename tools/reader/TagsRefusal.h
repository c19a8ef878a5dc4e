// Why a file whose ID3v2 tags are followed by nothing that can be read is refused, naming the tag.
#pragma once

#include <string>

#include "tools/reader/ByteOffset.h"

// Why the file at fd, which ends at end, whose ID3v2 tags end at tagsEnd and behind which no audio file or
// MPEG audio was read, is not read, after the file's name: tags that run to the file's end or past it
// (a file cut short in its tags), more tags one after the other than Id3TagsEnd walks, or, where the
// library does not recognise what stands at tagsEnd (recognised false), a last tag whose size ends it
// where no file starts (a size that is wrong, by however little: the host does not guess where the file
// meant starts), which the refusal names with the bytes found there. "" where the tags are not at
// fault: there are none, or what stands behind them is recognised, whose own fault is then said as for
// the same file alone.
std::string TagsRefusal(int fd, FileOffset end, FileOffset tagsEnd, bool recognised);

// Why the file at fd is not read, after its name, where another ID3v2 tag follows those that end at
// tagsEnd: more tags one after the other than Id3TagsEnd walks, whatever stands behind them. "" where
// none follows.
std::string TooManyTagsRefusal(int fd, FileOffset tagsEnd);
