// Banded PNG files: the encoder behind RasterWritePNG and the band decoder (zlib's raw inflate from a
// band's first byte, the five row filters undone, RGBA bytes turned into the kit's A, R, G, B).
#include "platform/raster/RasterPngBands.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/raster/RasterPng.h"

namespace {

// Encode filters each row, deflates all rows as one zlib stream and notes the byte offset where
// each band begins; the chunks are put around the finished stream. Open walks a file's chunks and
// keeps the band offsets and the position of each IDAT piece. DecodeRows then turns a row range
// into a range of stream bytes, lets ReadStream gather them from the pieces, and inflates and
// unfilters row by row. Both sides must agree on the filter arithmetic, on offsets counted from
// the zlib header's first byte, and on a band's first row using only the none or sub filter.
constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint32_t kHeaderBytes = 13;
constexpr int kBitDepth = 8;
constexpr int kColourTypeRgba = 6;
constexpr int kBytesPerPixel = 4;
// The zlib header in front of the first band's deflate data.
constexpr std::uint64_t kZlibHeaderBytes = 2;
// Longest chunk a file may declare (the format's own limit).
constexpr std::uint32_t kMaxChunk = 0x7fffffffu;

// The values are the filter bytes stored in front of each row, and their order matters: FilterRow
// uses kUp as the count of filters that read nothing above, and DecodeRows tests a band's first
// row with <= kSub.
enum Filter : unsigned char { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kFilters = 5 };

std::uint32_t BigEndian32(const unsigned char* b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 |
           std::uint32_t(b[3]);
}

void PutBigEndian32(std::vector<unsigned char>* out, std::uint32_t v)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    out->insert(out->end(), bytes, bytes + 4);
}

// Appends length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data, so start is taken after the length is written.
void PutChunk(std::vector<unsigned char>* out, const char* type, const unsigned char* data,
              std::size_t length)
{
    PutBigEndian32(out, std::uint32_t(length));
    const std::size_t start = out->size();
    out->insert(out->end(), type, type + 4);
    if (length > 0) {
        out->insert(out->end(), data, data + length);
    }
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), out->data() + start, uInt(4 + length));
    PutBigEndian32(out, std::uint32_t(crc));
}

// Picks whichever of left, above and above left is nearest to a + b - c. With a = 10, b = 20, c =
// 12 the estimate is 18, the distances are 8, 2 and 6, and b is taken. Ties go to a, then b;
// encoder and decoder share this order, or rows would decode wrongly.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return a;
    }
    return pb <= pc ? b : c;
}

// The prediction of byte i of a row from its left neighbour a, the byte above b and the one above
// left c (0 outside the row or above the first row).
unsigned char Predict(Filter filter, const unsigned char* row, const unsigned char* above, std::size_t i)
{
    const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int b = above[i];
    const int c = i >= kBytesPerPixel ? above[i - kBytesPerPixel] : 0;
    switch (filter) {
    case kSub:
        return static_cast<unsigned char>(a);
    case kUp:
        return static_cast<unsigned char>(b);
    // The sum is formed in int and so keeps its ninth bit: 255 and 253 average to 254, where a
    // byte sum would wrap.
    case kAverage:
        return static_cast<unsigned char>((a + b) / 2);
    case kPaeth:
        return static_cast<unsigned char>(Paeth(a, b, c));
    default:
        return 0;
    }
}

// Filters one row with the filter among the allowed ones whose output has the smallest sum of
// absolute values (as signed bytes), the usual heuristic; out gets the filter byte and the row.
void FilterRow(const unsigned char* row, const unsigned char* above, std::size_t bytes, bool bandStart,
               std::vector<unsigned char>* out, std::vector<unsigned char>* trial)
{
    // A band's first row reads nothing above it, so that the band decodes on its own.
    const int filters = bandStart ? kUp : kFilters;
    // Negative until the first filter has been tried, so kNone always fills out, even when its
    // cost is 0.
    long best = -1;
    for (int f = kNone; f < filters; ++f) {
        long cost = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            const auto v = static_cast<unsigned char>(row[i] - Predict(Filter(f), row, above, i));
            (*trial)[i] = v;
            // A residual counts by its distance from 0 in either direction: 3 costs 3, and 254,
            // which stands for -2, costs 2.
            cost += v < 128 ? v : 256 - v;
        }
        // The strict comparison keeps the lower-numbered filter on a tie, so the choice depends on
        // the pixels alone.
        if (best < 0 || cost < best) {
            best = cost;
            (*out)[0] = static_cast<unsigned char>(f);
            std::memcpy(out->data() + 1, trial->data(), bytes);
        }
    }
}

// Undoes the row's filter in place; above is the previous row already undone (zeros for none).
bool Unfilter(unsigned char filter, unsigned char* row, const unsigned char* above, std::size_t bytes)
{
    constexpr std::size_t bpp = kBytesPerPixel;
    switch (filter) {
    case kNone:
        return true;
    case kSub:
        // Runs left to right because row[i - bpp] must already hold the restored byte. The first
        // pixel has no left neighbour and stays as stored.
        for (std::size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
        return true;
    case kUp:
        for (std::size_t i = 0; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + above[i]);
        return true;
    case kAverage:
        // The first pixel's left neighbour counts as 0, which leaves half of the byte above.
        for (std::size_t i = 0; i < bpp && i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + above[i] / 2);
        for (std::size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + (row[i - bpp] + above[i]) / 2);
        return true;
    case kPaeth:
        // With left and above left both 0 the Paeth choice is always the byte above, so the first
        // pixel needs no call.
        for (std::size_t i = 0; i < bpp && i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + above[i]);
        for (std::size_t i = bpp; i < bytes; ++i)
            row[i] = static_cast<unsigned char>(row[i] + Paeth(row[i - bpp], above[i], above[i - bpp]));
        return true;
    // Filter bytes above 4 come only from damaged data; the row is refused.
    default:
        return false;
    }
}

// R, G, B, A bytes to the kit's pixels (A, R, G, B in memory): on this little-endian target a rotation
// of each pixel's word by one byte, which the compiler turns into vector shuffles.
void RgbaToPixels(const unsigned char* rgba, int width, RasterPixel* out)
{
    static_assert(std::endian::native == std::endian::little);
    for (int x = 0; x < width; ++x) {
        std::uint32_t word;
        // Copied rather than read through a pointer, since the rows start one byte into their
        // buffer, after the filter byte. Bytes 11 22 33 44 (hex) load as 0x44332211 and rotate to
        // 0x33221144: alpha 44 in the low byte, then red, green, blue.
        std::memcpy(&word, rgba + std::size_t(x) * kBytesPerPixel, sizeof word);
        out[x] = std::rotl(word, 8);
    }
}

// Inflates exactly out.size() bytes; false when the data ends or is damaged first.
bool InflateExactly(z_stream* z, std::vector<unsigned char>* out)
{
    z->next_out = out->data();
    z->avail_out = uInt(out->size());
    while (z->avail_out > 0) {
        // A call with no input left may still finish a copy the last one began; one that can make
        // no progress answers Z_BUF_ERROR.
        const int status = inflate(z, Z_NO_FLUSH);
        // The end of the stream is a success only if it falls exactly on the last byte asked for.
        if (status == Z_STREAM_END) {
            return z->avail_out == 0;
        }
        if (status != Z_OK) {
            return false;
        }
    }
    return true;
}

// Size and modification time in nanoseconds, taken in Open and compared in DecodeRows: the stored
// offsets mean nothing once the file's content has changed.
struct FileIdentity {
    off_t size = 0;
    std::int64_t time = 0;
};

bool Identify(std::FILE* file, FileIdentity* identity)
{
    // Asks about the open handle, not the path, so the answer belongs to the very file being read
    // even if the path is replaced meanwhile.
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        return false;
    }
    identity->size = info.st_size;
    identity->time = std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::vector<unsigned char> RasterPngBands::Encode(const RasterBitmap* bitmap, int bandRows)
{
    std::vector<unsigned char> png;
    if (!bitmap || !bitmap->GetBits()) {
        return png;
    }
    const int width = bitmap->GetWidth(), height = bitmap->GetHeight();
    // A band height of 0 or less, or one not below the image height, gives a single band over the
    // whole image.
    const int rowsPerBand = bandRows > 0 && bandRows < height ? bandRows : height;
    const std::size_t rowBytes = std::size_t(width) * kBytesPerPixel;
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS, 8, Z_FILTERED) != Z_OK) {
        return png;
    }
    // One filter byte per row is included in the bound. The extra 64 bytes per row leave room for
    // the full flushes, of which there is at most one per row.
    std::vector<unsigned char> stream(deflateBound(&z, uLong((rowBytes + 1) * height)) +
                                      64 * std::size_t(height));
    z.next_out = stream.data();
    z.avail_out = uInt(stream.size());
    std::vector<std::uint32_t> bandStarts;
    std::vector<unsigned char> rgba(rowBytes), above(rowBytes, 0), filtered(rowBytes + 1), trial(rowBytes);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const bool bandStart = y % rowsPerBand == 0;
        if (bandStart && y > 0) {
            // Nothing after a full flush refers to data before it: the band decodes from here.
            ok = deflate(&z, Z_FULL_FLUSH) == Z_OK;
        }
        if (bandStart) {
            // The flush ends on a byte boundary with its output written, so total_out is exactly
            // where the next band's data begins. The first band starts after the zlib header,
            // because DecodeRows inflates raw data.
            bandStarts.push_back(y == 0 ? std::uint32_t(kZlibHeaderBytes) : std::uint32_t(z.total_out));
        }
        const RasterPixel* row = bitmap->Row(y);
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgba[std::size_t(x) * kBytesPerPixel];
            p[0] = static_cast<unsigned char>(RasterRed(row[x]));
            p[1] = static_cast<unsigned char>(RasterGreen(row[x]));
            p[2] = static_cast<unsigned char>(RasterBlue(row[x]));
            p[3] = static_cast<unsigned char>(RasterAlpha(row[x]));
        }
        FilterRow(rgba.data(), above.data(), rowBytes, bandStart, &filtered, &trial);
        // The filters predict from unfiltered bytes, so the row just read becomes the next one's
        // above; the old buffer is overwritten in full.
        above.swap(rgba);
        z.next_in = filtered.data();
        z.avail_in = uInt(filtered.size());
        // Input left over would mean the output buffer ran full, and counts as a failure.
        ok = ok && deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
    }
    ok = ok && deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::size_t streamLength = z.total_out;
    deflateEnd(&z);
    if (!ok) {
        return png;
    }

    png.assign(kSignature, kSignature + sizeof kSignature);
    std::vector<unsigned char> header;
    PutBigEndian32(&header, std::uint32_t(width));
    PutBigEndian32(&header, std::uint32_t(height));
    // The three zeros are the compression method, filter method and no interlacing; Open insists
    // on the same five bytes.
    header.insert(header.end(), {kBitDepth, kColourTypeRgba, 0, 0, 0});
    PutChunk(&png, "IHDR", header.data(), header.size());
    // Written even for a single band, and before IDAT, where Open needs it. A height of 250 in
    // bands of 100 gives the row count and three starts, 16 bytes.
    if (bandRows > 0) {
        std::vector<unsigned char> bands;
        PutBigEndian32(&bands, std::uint32_t(rowsPerBand));
        for (std::uint32_t start : bandStarts) {
            PutBigEndian32(&bands, start);
        }
        PutChunk(&png, RasterPngBands::kChunkType, bands.data(), bands.size());
    }
    PutChunk(&png, "IDAT", stream.data(), streamLength);
    PutChunk(&png, "IEND", nullptr, 0);
    return png;
}

std::unique_ptr<RasterPngBands> RasterPngBands::Open(const char* path)
{
    if (!path || !*path) {
        return nullptr;
    }
    File file(std::fopen(path, "rb"));
    FileIdentity identity;
    unsigned char signature[sizeof kSignature];
    if (!file || !Identify(file.get(), &identity) ||
        std::fread(signature, 1, sizeof signature, file.get()) != sizeof signature ||
        std::memcmp(signature, kSignature, sizeof kSignature) != 0) {
        return nullptr;
    }
    std::unique_ptr<RasterPngBands> bands(new RasterPngBands);
    bands->mPath = path;
    bands->mFileSize = identity.size;
    bands->mFileTime = identity.time;
    bool headerSeen = false;
    std::vector<unsigned char> data;
    for (;;) {
        unsigned char head[8];
        if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) {
            return nullptr;
        }
        const std::uint32_t length = BigEndian32(head);
        const long dataOffset = std::ftell(file.get());
        // Data and CRC must fit in the file. Checked before any buffer is sized, so a damaged
        // length cannot ask for more memory than the file's own size.
        if (length > kMaxChunk || dataOffset < 0 || std::int64_t(dataOffset) + length + 4 > identity.size) {
            return nullptr;
        }
        const char* type = reinterpret_cast<const char*>(head + 4);
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        const bool isBands = std::memcmp(type, kChunkType, 4) == 0;
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // The band list comes before the image data: a file without one is not read further.
            if (bands->mBandStarts.empty()) {
                return nullptr;
            }
            // The IDAT chunks form one continuous stream: pieces of 100 and 50 bytes get stream
            // offsets 0 and 100, and the total becomes 150.
            bands->mSegments.push_back({bands->mStreamLength, dataOffset, length});
            bands->mStreamLength += length;
            // Skips the data and its 4 CRC bytes; this CRC is not checked.
            if (std::fseek(file.get(), long(length) + 4, SEEK_CUR) != 0) {
                return nullptr;
            }
            continue;
        }
        if (!isHeader && !isBands) {
            if (std::fseek(file.get(), long(length) + 4, SEEK_CUR) != 0) {
                return nullptr;
            }
            continue;
        }
        // The chunks the layout comes from are read whole and their CRCs checked.
        data.resize(std::size_t(length) + 4);
        if (std::fread(data.data(), 1, data.size(), file.get()) != data.size()) {
            return nullptr;
        }
        const uLong crc = crc32(crc32(crc32(0L, Z_NULL, 0), head + 4, 4), data.data(), uInt(length));
        if (crc != BigEndian32(data.data() + length)) {
            return nullptr;
        }
        if (isHeader) {
            if (headerSeen || length != kHeaderBytes || data[8] != kBitDepth || data[9] != kColourTypeRgba ||
                data[10] != 0 || data[11] != 0 || data[12] != 0) {
                return nullptr;
            }
            const std::uint32_t w = BigEndian32(data.data()), h = BigEndian32(data.data() + 4);
            if (w == 0 || h == 0 || w > std::uint32_t(kRasterMaxPngSide) ||
                h > std::uint32_t(kRasterMaxPngSide)) {
                return nullptr;
            }
            bands->mWidth = int(w);
            bands->mHeight = int(h);
            headerSeen = true;
        } else {
            // The list must follow the header, appear once, and hold whole 32-bit values: the row
            // count and at least one start.
            if (!headerSeen || !bands->mBandStarts.empty() || length < 8 || length % 4 != 0) {
                return nullptr;
            }
            // A count too large for int turns negative here and is refused by the rows <= 0 test
            // after the loop.
            bands->mBandRows = int(BigEndian32(data.data()));
            for (std::uint32_t i = 4; i < length; i += 4) {
                bands->mBandStarts.push_back(BigEndian32(data.data() + i));
            }
        }
    }
    const int rows = bands->mBandRows;
    // The number of starts must be the height divided by the band rows, rounded up: 250 rows in
    // bands of 100 need (250 + 99) / 100 = 3.
    if (!headerSeen || rows <= 0 || bands->mSegments.empty() ||
        std::int64_t(bands->mBandStarts.size()) != (std::int64_t(bands->mHeight) + rows - 1) / rows ||
        bands->mBandStarts[0] != kZlibHeaderBytes) {
        return nullptr;
    }
    // DecodeRows subtracts neighbouring starts, so each must lie beyond the one before it and
    // inside the stream.
    for (std::size_t i = 1; i < bands->mBandStarts.size(); ++i) {
        if (bands->mBandStarts[i] <= bands->mBandStarts[i - 1] ||
            bands->mBandStarts[i] >= bands->mStreamLength) {
            return nullptr;
        }
    }
    return bands;
}

// Needs from <= to. Takes from each segment its overlap with the range: with segments 0 to 100 and
// 100 to 150, the range 80 to 120 reads the last 20 bytes of the first and the first 20 of the
// second.
bool RasterPngBands::ReadStream(std::FILE* file, std::uint64_t from, std::uint64_t to,
                                std::vector<unsigned char>* out) const
{
    out->resize(std::size_t(to - from));
    std::size_t written = 0;
    for (const Segment& s : mSegments) {
        const std::uint64_t begin = std::max(from, s.streamOffset);
        const std::uint64_t end = std::min(to, s.streamOffset + s.length);
        if (begin >= end) {
            continue;
        }
        const std::size_t n = std::size_t(end - begin);
        if (std::fseek(file, s.fileOffset + long(begin - s.streamOffset), SEEK_SET) != 0 ||
            std::fread(out->data() + written, 1, n, file) != n) {
            return false;
        }
        written += n;
    }
    // Falls short when the range reaches past the last segment.
    return written == out->size();
}

std::unique_ptr<RasterBitmap> RasterPngBands::DecodeRows(int first, int last) const
{
    if (first < 0 || last > mHeight || first >= last) {
        return nullptr;
    }
    File file(std::fopen(mPath.c_str(), "rb"));
    FileIdentity identity;
    if (!file || !Identify(file.get(), &identity) || identity.size != mFileSize ||
        identity.time != mFileTime) {
        return nullptr;
    }
    // Rows 150 to 230 in bands of 100 give band 1 and endBand 229 / 100 + 1 = 3, one past the last
    // band needed. When that equals the number of bands, the data runs to the stream's end.
    const int band = first / mBandRows;
    const int endBand = (last - 1) / mBandRows + 1;
    const std::uint64_t from = mBandStarts[std::size_t(band)];
    const std::uint64_t to = endBand < Bands() ? mBandStarts[std::size_t(endBand)] : mStreamLength;
    std::vector<unsigned char> compressed;
    if (!ReadStream(file.get(), from, to, &compressed)) {
        return nullptr;
    }
    file.reset();

    std::unique_ptr<RasterBitmap> rows = RasterMemBitmap::Unfilled(mWidth, last - first);
    if (!rows->GetBits()) {
        return nullptr;
    }
    const std::size_t rowBytes = std::size_t(mWidth) * kBytesPerPixel;
    std::vector<unsigned char> current(rowBytes + 1), above(rowBytes + 1, 0);
    z_stream z{};
    // Negative window bits select raw deflate: a band has no zlib header in front, and the
    // checksum at the stream's end is not verified.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        return nullptr;
    }
    z.next_in = compressed.data();
    z.avail_in = uInt(compressed.size());
    bool ok = true;
    // Starts at the band's first row, even when first lies further down, because later rows may be
    // predicted from those above them. One inflater runs on across band borders, and rows from
    // last onward are never inflated.
    for (int y = band * mBandRows; y < last && ok; ++y) {
        // A band's first row must not read the row above, which this decode never had.
        const bool bandStart = y % mBandRows == 0;
        ok = InflateExactly(&z, &current) && (!bandStart || current[0] <= kSub) &&
             Unfilter(current[0], current.data() + 1, above.data() + 1, rowBytes);
        if (ok && y >= first) {
            RgbaToPixels(current.data() + 1, mWidth, rows->Row(y - first));
        }
        // Both buffers carry the filter byte in front, so a swap is enough to make the restored
        // row the next one's above.
        current.swap(above);
    }
    inflateEnd(&z);
    return ok ? std::move(rows) : nullptr;
}
