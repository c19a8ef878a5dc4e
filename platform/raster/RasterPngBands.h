// PNG files in bands of rows that decode on their own, so that a film strip's frame is read without
// the frames above it. The writer (RasterWritePNG with band rows) gives the first row of every band a
// filter that reads no earlier row, ends the compressed data before it with a full flush (nothing
// after it refers back), and lists in an "stRP" chunk where each band's data starts. Any PNG reader
// still reads the file whole.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/raster/RasterBitmap.h"

class RasterPngBands {
public:
    // The type of the band list chunk: ancillary, private, safe for no editor to copy (it describes
    // the image data's layout).
    static constexpr char kChunkType[5] = "stRP";

    // The PNG file of the bitmap, 8-bit RGBA, the same bytes for the same pixels. With bandRows above
    // 0 it is written in bands of that many rows (a single band when the image has no more rows)
    // with its band list; otherwise plainly. Empty for a null or empty bitmap.
    static std::vector<unsigned char> Encode(const RasterBitmap* bitmap, int bandRows);

    // The band layout of the file at path: null when it is not a banded file this decoder reads
    // (no band list before the image data, not 8-bit RGBA, interlaced, a damaged header or list, no
    // such file). Such files are decoded whole (RasterLoadPNG). Reads the chunk headers, never the
    // image data.
    static std::unique_ptr<RasterPngBands> Open(const char* path);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Rows per band; the last band may be shorter.
    int BandRows() const { return mBandRows; }
    int Bands() const { return int(mBandStarts.size()); }

    // Rows [first, last) of the image in the kit's pixel form, decoded from the start of the band
    // that holds row first: a new bitmap of Width() x (last - first). Null for rows outside the
    // image, an empty range, a file that changed since Open or damaged image data; nothing is kept.
    std::unique_ptr<RasterBitmap> DecodeRows(int first, int last) const;

private:
    struct Segment {
        std::uint64_t streamOffset; // of the segment's first byte in the concatenated image data
        long fileOffset;
        std::uint32_t length;
    };

    // Copies the image data stream's bytes [from, to) out of the file's data chunks.
    bool ReadStream(std::FILE* file, std::uint64_t from, std::uint64_t to,
                    std::vector<unsigned char>* out) const;

    std::string mPath;
    off_t mFileSize = 0;
    std::int64_t mFileTime = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mBandRows = 0;
    // Offsets into the image data stream at which each band's compressed rows start.
    std::vector<std::uint64_t> mBandStarts;
    std::uint64_t mStreamLength = 0;
    std::vector<Segment> mSegments;
};
