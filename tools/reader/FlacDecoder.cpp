// libFLAC's stream decoder fed from the file with pread, and what it gives placed by the frames' numbers.
#include "tools/reader/FlacDecoder.h"

#include <FLAC/stream_decoder.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/HeaderNumbers.h"

namespace {

// The bits per sample libsndfile reads FLAC of; it refuses others.
bool LibraryReadsBits(unsigned bits)
{
    return bits == 8 || bits == 16 || bits == 24;
}

} // namespace

struct FlacDecoder::Callbacks {
    static FlacDecoder& Of(void* client) { return *static_cast<FlacDecoder*>(client); }

    // Where the file ends while libFLAC reads a frame, the frame is cut short by it.
    static void NoteEnd(const FLAC__StreamDecoder* decoder, FlacDecoder& flac)
    {
        if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_READ_FRAME) {
            flac.mEndInFrame = true;
        }
    }

    static FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder* decoder, FLAC__byte buffer[],
                                              size_t* bytes, void* client)
    {
        FlacDecoder& flac = Of(client);
        const std::int64_t left = (flac.mEnd - flac.mStart) - flac.mPosition;
        const std::size_t wanted = std::size_t(std::clamp<std::int64_t>(left, 0, std::int64_t(*bytes)));
        const ssize_t got =
            wanted > 0 ? pread(flac.mFd, buffer, wanted, flac.InFile(flac.mPosition).Bytes()) : 0;
        if (got < 0) {
            *bytes = 0;
            return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
        }
        *bytes = std::size_t(got);
        flac.mPosition += got;
        if (got == 0) {
            NoteEnd(decoder, flac);
            return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }
        return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
    }

    static FLAC__StreamDecoderSeekStatus Seek(const FLAC__StreamDecoder*, FLAC__uint64 to, void* client)
    {
        FlacDecoder& flac = Of(client);
        if (to > FLAC__uint64(flac.mEnd - flac.mStart)) {
            return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
        }
        flac.mPosition = std::int64_t(to);
        return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* client)
    {
        *at = FLAC__uint64(Of(client).mPosition);
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus Length(const FLAC__StreamDecoder*, FLAC__uint64* length,
                                                  void* client)
    {
        *length = FLAC__uint64(Of(client).mEnd - Of(client).mStart);
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool AtEnd(const FLAC__StreamDecoder* decoder, void* client)
    {
        FlacDecoder& flac = Of(client);
        const bool end = flac.mPosition >= flac.mEnd - flac.mStart;
        if (end) {
            NoteEnd(decoder, flac);
        }
        return end;
    }

    // Keeps the frame, as libsndfile scales it: each b-bit sample over 2^(b-1), in float. Frames that
    // libFLAC makes of silence for frames it found missing come before the frame that follows them, in
    // the same step; it makes them in the buffer of that frame's samples, which it then gives as
    // silence too. The reader makes its own silence, and decodes that frame again alone.
    static FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* client)
    {
        FlacDecoder& flac = Of(client);
        const unsigned channels = frame->header.channels, bits = frame->header.bits_per_sample;
        const std::uint32_t length = frame->header.blocksize;
        ++flac.mFramesWritten;
        flac.mFrameFirst = frame->header.number.sample_number;
        flac.mFrameLength = length;
        flac.mFrameOdd = int(channels) != flac.mShape.channels || bits < 1 || bits > 24;
        if (flac.mFrameOdd) {
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }
        const float scale = float(1.0 / (1 << (bits - 1)));
        flac.mFrame.resize(std::size_t(length) * channels);
        float* to = flac.mFrame.data();
        for (std::uint32_t s = 0; s < length; ++s) {
            for (unsigned c = 0; c < channels; ++c) {
                *to++ = float(buffer[c][s]) * scale;
            }
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    static void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* client)
    {
        FlacDecoder& flac = Of(client);
        if (block->type != FLAC__METADATA_TYPE_STREAMINFO) {
            return;
        }
        const FLAC__StreamMetadata_StreamInfo& info = block->data.stream_info;
        if (flac.mShape.channels > 0 && flac.mShape.channels != int(info.channels)) {
            flac.mMetadataError = true; // libsndfile refuses a second STREAMINFO of other channels
        }
        flac.mShape = {int(info.channels), int(info.bits_per_sample), info.min_blocksize, info.max_blocksize};
        flac.mStream.channels = int(info.channels);
        flac.mStream.rate = int(info.sample_rate);
        flac.mTotal = info.total_samples;
        flac.mMostFrameBytes = info.max_framesize;
    }

    // Damage, which costs the frame it is in; while the metadata is read, no file libsndfile reads.
    static void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
    {
        FlacDecoder& flac = Of(client);
        if (flac.mReadingMetadata) {
            flac.mMetadataError = true;
        }
        flac.mErrorSinceFrame = true;
    }
};

FlacDecoder::FlacDecoder(int fd, FileOffset start, FileOffset end) : mFd(fd), mStart(start), mEnd(end) {}

FlacDecoder::~FlacDecoder()
{
    if (mDecoder) {
        FLAC__stream_decoder_delete(mDecoder);
    }
}

std::unique_ptr<FlacDecoder> FlacDecoder::Open(int fd, FileOffset start, FileOffset end)
{
    char magic[4];
    if (pread(fd, magic, sizeof magic, start.Bytes()) != ssize_t(sizeof magic) ||
        std::memcmp(magic, "fLaC", sizeof magic) != 0) {
        return nullptr;
    }
    std::unique_ptr<FlacDecoder> flac(new FlacDecoder(fd, start, end));
    flac->mDecoder = FLAC__stream_decoder_new();
    if (!flac->mDecoder) {
        return nullptr;
    }
    // Every block read, as libsndfile reads them, so that one it cannot read is refused as it was.
    FLAC__stream_decoder_set_metadata_respond_all(flac->mDecoder);
    if (FLAC__stream_decoder_init_stream(flac->mDecoder, Callbacks::Read, Callbacks::Seek, Callbacks::Tell,
                                         Callbacks::Length, Callbacks::AtEnd, Callbacks::Write,
                                         Callbacks::Metadata, Callbacks::Error,
                                         flac.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK ||
        !FLAC__stream_decoder_process_until_end_of_metadata(flac->mDecoder) ||
        FLAC__stream_decoder_get_state(flac->mDecoder) != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC) {
        return nullptr;
    }
    FLAC__uint64 first = 0;
    const FlacStreamShape& shape = flac->mShape;
    if (flac->mMetadataError || !LibraryReadsBits(unsigned(shape.bits)) ||
        !FLAC__stream_decoder_get_decode_position(flac->mDecoder, &first)) {
        return nullptr;
    }
    flac->mReadingMetadata = false;
    flac->mErrorSinceFrame = false;
    flac->mFirstFrame = std::int64_t(first);
    flac->mFrameEnd = flac->mFirstFrame;
    flac->mStream.frames =
        flac->mTotal > 0 ? std::int64_t(flac->mTotal) : std::numeric_limits<std::int64_t>::max();
    flac->mStream.declared = flac->mTotal;
    return flac;
}

int FlacDecoder::Read(float* interleaved, int frames)
{
    const std::size_t channels = std::size_t(mStream.channels);
    int done = 0;
    while (done < frames) {
        const std::uint32_t want = std::uint32_t(frames - done);
        if (mSilenceLeft > 0) {
            const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(want, mSilenceLeft));
            std::fill_n(interleaved + std::size_t(done) * channels, std::size_t(n) * channels, 0.0f);
            mSilenceLeft -= n;
            done += int(n);
        } else if (mFrameAt < mFrameUntil) {
            const std::uint32_t n = std::min(want, mFrameUntil - mFrameAt);
            std::copy_n(mFrame.data() + std::size_t(mFrameAt) * channels, std::size_t(n) * channels,
                        interleaved + std::size_t(done) * channels);
            mFrameAt += n;
            done += int(n);
        } else if (mEnded || !Step()) {
            break;
        }
    }
    return done;
}

bool FlacDecoder::Step()
{
    mFramesWritten = 0;
    const bool going = FLAC__stream_decoder_process_single(mDecoder) != 0;
    if (mFramesWritten > 1) {
        DecodeAgainAlone();
    }
    if (mFramesWritten > 0) {
        Place();
        return true;
    }
    if (!going || FLAC__stream_decoder_get_state(mDecoder) >= FLAC__STREAM_DECODER_END_OF_STREAM) {
        EndAtFileEnd();
        return mSilenceLeft > 0;
    }
    return true;
}

void FlacDecoder::DecodeAgainAlone()
{
    // The frame's header: the last one of its first sample before the place where libFLAC left it.
    FLAC__uint64 end = 0;
    const std::uint64_t first = mFrameFirst;
    const FlacFramesFound found =
        FLAC__stream_decoder_get_decode_position(mDecoder, &end)
            ? FlacFramesBetween(mFd, InFile(mFrameEnd), InFile(std::int64_t(end)), mEnd, mShape, first)
            : FlacFramesFound{};
    mFramesWritten = 0;
    if (!found.last || found.last->header.first != first || !FLAC__stream_decoder_flush(mDecoder)) {
        return; // not given: the frames after it tell what is missing
    }
    mPosition = found.last->at - mStart;
    FLAC__stream_decoder_process_single(mDecoder);
    if (mFramesWritten != 1 || mFrameFirst != first) {
        mFramesWritten = 0;
    }
}

void FlacDecoder::Place()
{
    if (mFrameOdd || mFrameFirst < mNext) {
        // Not rendered at its own place (one of another shape, or a frame's number again): the frames
        // after it tell what is missing.
        mErrorSinceFrame = mErrorSinceFrame || mFrameOdd;
        return;
    }
    const std::uint64_t total = mTotal > 0 ? mTotal : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t first = std::min(mFrameFirst, total);
    Silence(first);
    mFrameAt = 0;
    mFrameUntil = std::uint32_t(std::min<std::uint64_t>(mFrameLength, total - first));
    mNext = first + mFrameUntil;
    FLAC__uint64 end = 0;
    mFrameEnd = FLAC__stream_decoder_get_decode_position(mDecoder, &end) ? std::int64_t(end) : mPosition;
    mErrorSinceFrame = false;
    if (mTotal > 0 && mNext >= mTotal) {
        EndAfterLastFrame();
    }
}

void FlacDecoder::EndAtFileEnd()
{
    mEnded = true;
    // The frames after the last one given: where the file ends inside one, it is cut short there, after
    // the frames before that one; damage before the end (where a total says frames are missing) costs
    // up to the total; in a stream of no known length, up to the end of the last frame whose header is
    // found after it.
    const bool known = mTotal > 0;
    FlacFramesFound found;
    if (mEndInFrame || !known) {
        found = FlacFramesBetween(mFd, InFile(mFrameEnd), mEnd, mEnd, mShape, mNext);
    }
    // libFLAC also reads on to the file's end in a damaged frame, whose bits it takes for more than the
    // frame holds: a frame that holds as many bytes as the most any frame of the stream takes, as its
    // STREAMINFO block says (0 where not known), is whole there, and damaged.
    const bool whole = found.last && mMostFrameBytes > 0 && mEnd - found.last->at >= mMostFrameBytes;
    std::uint64_t end = mNext;
    if (mEndInFrame && !whole) {
        end = found.last ? found.last->header.first : mNext;
    } else if (known) {
        // Tags alone after the last frame are a tagger's, after a file cut short between frames.
        const bool damaged =
            (mErrorSinceFrame || mEndInFrame) && TagsEndFrom(mFd, InFile(mFrameEnd), mEnd) < mEnd;
        end = damaged ? mTotal : mNext;
    } else if (found.last) {
        end = found.last->header.first + found.last->header.frames;
    }
    if (known) {
        end = std::min(end, mTotal);
    }
    if (end > mNext) {
        Silence(end);
        mNext = end;
    } else if (!known && !mEndInFrame) {
        NameBytesAfter(InFile(mFrameEnd));
    }
}

void FlacDecoder::EndAfterLastFrame()
{
    mEnded = true;
    NameBytesAfter(InFile(mFrameEnd));
}

void FlacDecoder::Silence(std::uint64_t end)
{
    if (end <= mNext) {
        return;
    }
    if (mFirstReading) {
        mDamage.Add({InFile(mFrameEnd), std::int64_t(mNext), std::int64_t(end - mNext), true});
    }
    mSilenceLeft += end - mNext;
}

bool FlacDecoder::IsClosingUpdate(FileOffset at) const
{
    // The MD5 signature, the low 4 bits of the bits per sample less 1 over the 36-bit total, and the
    // least and most bytes of a frame in 24 bits each.
    constexpr std::int64_t kMd5Bytes = 16, kUpdateBytes = kMd5Bytes + 5 + 6;
    unsigned char update[kUpdateBytes];
    if (mEnd - at != kUpdateBytes ||
        pread(mFd, update, sizeof update, at.Bytes()) != ssize_t(sizeof update)) {
        return false;
    }
    const unsigned char* counts = update + kMd5Bytes;
    const std::uint64_t total = ReadNumber(counts, 5, true) & ((std::uint64_t(1) << 36) - 1);
    const std::uint64_t least = ReadNumber(counts + 5, 3, true), most = ReadNumber(counts + 8, 3, true);
    return counts[0] >> 4 == ((mShape.bits - 1) & 0x0F) && total == mNext && least <= most && most > 0;
}

void FlacDecoder::NameBytesAfter(FileOffset at)
{
    if (!mFirstReading) {
        return;
    }
    const FileOffset tagsEnd = TagsEndFrom(mFd, at, mEnd);
    if (tagsEnd >= mEnd) {
        return;
    }
    // Frames past the total follow the last, which libsndfile left out without a word too.
    if (FlacFramesBetween(mFd, tagsEnd, mEnd, mEnd, mShape, 0).first || IsClosingUpdate(tagsEnd)) {
        return;
    }
    mFound.push_back(NotReadAsAudio(mEnd - tagsEnd, tagsEnd, "no frame of the stream follows"));
}

bool FlacDecoder::Rewind()
{
    if (!FLAC__stream_decoder_flush(mDecoder)) {
        return false;
    }
    mPosition = mFirstFrame;
    mFrameEnd = mFirstFrame;
    mNext = 0;
    mSilenceLeft = 0;
    mFrameAt = mFrameUntil = 0;
    mErrorSinceFrame = mEndInFrame = mEnded = false;
    mFirstReading = false;
    return true;
}

std::vector<std::string> FlacDecoder::WarningsFoundReading() const
{
    std::vector<std::string> warnings = mDamage.Warnings(mStream.rate);
    warnings.insert(warnings.end(), mFound.begin(), mFound.end());
    return warnings;
}
