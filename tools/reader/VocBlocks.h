// VOC files: blocks of samples read as one, without the headers between them.
#pragma once

#include <optional>
#include <string_view>

#include "tools/reader/ContainerFd.h"
#include "tools/reader/DataChunk.h"

// What a VOC file starts with.
constexpr std::string_view kVocMagic = "Creative Voice File\x1A";

// The samples of a VOC file as the view shows them to the library: the file's header, then one block of
// type 9 of the first samples' format, made by the view, that holds the samples of every block that
// carries them on or repeats their format, without the blocks' headers, and the end (the library reads
// such a block up to the byte before the file's end). None where the library is left the file as it is:
// where no samples come before a block of another kind, or the first samples' format is cut short.
// The first samples end where VocSamplesEnd finds, and the blocks after them where the end's 0 stands: the
// bytes after it are no audio, tags or others, and a warning names the others. Refuses a file whose
// samples the host does not render (VocFormatRefusal), whose blocks of type 8 and 1 give two codings
// (VocCodingsClash), or whose samples go on in a block the view cannot join, naming what it is: silence,
// a repeat, or another format, by the fields that differ.
std::optional<DataChunk> VocData(ContainerFd fd, ContainerOffset end);
