// The view of a file that libsndfile reads, through virtual I/O: pieces joined, a size replaced.
#include "tools/reader/SndfileView.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

SndfileView::~SndfileView()
{
    if (fd >= 0) {
        close(fd);
    }
}

ViewOffset SamplesEnd(const DataChunk& data, const SndfileView& source)
{
    return data.samplesEnd.value_or(ViewOffset(source.length));
}

void ShowPieces(const std::optional<DataChunk>& data, const MpegStart& mpeg, SndfileView* source)
{
    if (data && !data->pieces.empty()) {
        source->pieces = data->pieces;
        source->made = data->made;
    } else if (const off_t start = off_t(mpeg.tagsEnd.Bytes()); start > 0) {
        source->pieces = {ViewPiece::OfFile(ViewOffset(0), FileOffset(start),
                                            std::max<sf_count_t>(source->length - start, 0))};
    } else {
        return;
    }
    source->length = (source->pieces.back().at + source->pieces.back().bytes).Bytes();
}

void PatchSize(const std::optional<DataChunk>& data, SndfileView* source)
{
    if (!data || !data->sizeAt || data->start > SamplesEnd(*data, *source)) {
        return;
    }
    const std::uint64_t held = std::uint64_t(SamplesEnd(*data, *source) - data->start);
    if (data->bytes && *data->bytes <= held && !data->sizeElsewhere) {
        return;
    }
    const std::uint64_t shown = std::min(data->bytes.value_or(held), held) + std::uint64_t(data->lead);
    const std::size_t bytes = std::size_t(data->sizeBytes);
    if (bytes > sizeof source->patch || (bytes < sizeof source->patch && shown >> (8 * bytes))) {
        return; // a field the patch cannot hold, or a size the field cannot
    }
    for (std::size_t k = 0; k < bytes; ++k) {
        source->patch[data->bigEndian ? bytes - 1 - k : k] = static_cast<unsigned char>(shown >> (8 * k));
    }
    source->patchAt = data->sizeAt;
    source->patchBytes = int(bytes);
}

namespace {

sf_count_t SourceLength(void* user)
{
    return static_cast<SndfileView*>(user)->length;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    SndfileView& source = *static_cast<SndfileView*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? source.position.Bytes()
                            : whence == SEEK_END ? source.length
                                                 : 0;
    sf_count_t position = 0;
    if (__builtin_add_overflow(base, offset, &position) || position < 0) {
        return -1;
    }
    source.position = ViewOffset(position);
    return position;
}

// The piece of the view that holds its byte at, and how many of its bytes come before that byte; a piece
// of no bytes past the view's last.
std::pair<ViewPiece, sf_count_t> PieceAt(const SndfileView& source, ViewOffset at)
{
    if (source.pieces.empty()) {
        // The view is the file.
        return {ViewPiece::OfFile(at, FileOffset(at.Bytes()), std::numeric_limits<sf_count_t>::max()), 0};
    }
    const auto after = std::upper_bound(source.pieces.begin(), source.pieces.end(), at,
                                        [](ViewOffset byte, const ViewPiece& p) { return byte < p.at; });
    const ViewPiece& piece = *std::prev(after); // the first piece starts at 0
    return {piece, std::min<sf_count_t>(at - piece.at, piece.bytes)};
}

sf_count_t SourceRead(void* into, sf_count_t count, void* user)
{
    SndfileView& source = *static_cast<SndfileView*>(user);
    auto* bytes = static_cast<unsigned char*>(into);
    sf_count_t got = 0;
    while (got < count) {
        const auto [piece, skipped] = PieceAt(source, source.position + got);
        const sf_count_t run = piece.bytes - skipped;
        if (run <= 0) {
            break;
        }
        const std::size_t want = std::size_t(std::min(count - got, run));
        if (piece.made) {
            std::memcpy(bytes + got, source.made.data() + *piece.made + std::size_t(skipped), want);
        }
        const ssize_t n = piece.made
                              ? ssize_t(want)
                              : ::pread(source.fd, bytes + got, want, off_t((piece.from + skipped).Bytes()));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    if (source.patchAt) {
        const ViewOffset from = std::max(source.position, *source.patchAt);
        const ViewOffset to = std::min(source.position + got, *source.patchAt + source.patchBytes);
        for (ViewOffset at = from; at < to; at += 1) {
            bytes[at - source.position] = source.patch[at - *source.patchAt];
        }
    }
    source.position += got;
    return got;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t SourceTell(void* user)
{
    return static_cast<SndfileView*>(user)->position.Bytes();
}

SF_VIRTUAL_IO kSourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

} // namespace

SNDFILE* OpenView(SndfileView* source, SF_INFO* info)
{
    source->position = ViewOffset(0);
    return sf_open_virtual(&kSourceIo, SFM_READ, info, source);
}
