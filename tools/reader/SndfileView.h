// The view of a file that libsndfile reads: the file's bytes, or pieces of them and of bytes the view
// makes one after the other, with one size of the header replaced.
#pragma once

#include <sys/types.h>

#include <optional>
#include <vector>

#include <sndfile.h>

#include "tools/reader/DataChunk.h"
#include "tools/reader/MpegStart.h"

// The open file as the library reads it, through the view's own I/O.
struct SndfileView {
    int fd = -1;
    off_t fileBytes = 0;
    sf_count_t length = 0; // of the view
    ViewOffset position;
    std::vector<ViewPiece> pieces;     // in order, the first at 0; none for the file as it is
    std::vector<unsigned char> made;   // the bytes the view adds, such as a header of its own
    std::optional<ViewOffset> patchAt; // where the replaced size starts; none for none
    int patchBytes = 0;
    unsigned char patch[8] = {};

    SndfileView() = default;
    ~SndfileView();
    SndfileView(const SndfileView&) = delete;
    SndfileView& operator=(const SndfileView&) = delete;
};

// Where the samples end in the view of the file.
ViewOffset SamplesEnd(const DataChunk& data, const SndfileView& view);

// Shows the library the view of the file that the header's data asks for, its pieces joined, or a file
// without the ID3v2 tags before it (those mpeg found).
void ShowPieces(const std::optional<DataChunk>& data, const MpegStart& mpeg, SndfileView* source);

// Shows the library a data size beyond the file's end, or one that says the data runs to it, as the
// bytes the file holds, and the size the header means where the library reads another. The library
// refuses some sizes beyond the end (an RF64 size of 2^64 - 1, a CAF file's of all ones) and reads no
// audio for others (an AU size of 2^31); whatever its value, such a size means a file cut short, which
// is read up to its end.
void PatchSize(const std::optional<DataChunk>& data, SndfileView* source);

// Opens the library's reader on the view of the file; none where the library refuses it (sf_error says
// why).
SNDFILE* OpenView(SndfileView* source, SF_INFO* info);
