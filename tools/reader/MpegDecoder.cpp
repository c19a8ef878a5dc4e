// MPEG audio through libmpg123, frame by frame, each frame placed in the stream's time.
#include "tools/reader/MpegDecoder.h"

#include <mpg123.h>

#include <algorithm>

#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/MpegInput.h"

namespace {

// The rates that MPEG audio has, at each of which the decoder is to give 32-bit floats.
constexpr long kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

// What the decoder leaves out of the file from the start, each a warning after the file's name.
std::vector<std::string> LeftOutAtStart(const MpegStart& start)
{
    std::vector<std::string> warnings;
    for (const MpegOtherStream& other : start.others) {
        warnings.push_back(": " + std::to_string(other.samples) + " frames of another stream (" +
                           MpegStreamName(other.first) + ") after byte " + std::to_string(other.at.Bytes()) +
                           " were left out");
    }
    if (start.moreStreamsAt) {
        warnings.push_back(": the streams after byte " + std::to_string(start.moreStreamsAt->Bytes()) +
                           " were left out too");
    }
    if (start.unreadAt) {
        warnings.push_back(NotReadAsAudio(start.unreadBytes, *start.unreadAt,
                                          "no frame of the stream follows within " +
                                              std::to_string(kMpegGapBytes) + " bytes"));
    }
    return warnings;
}

// The frames the stream's header declares, as AudioFile::DeclaredFrames() counts them, where its time
// holds frames samples of audio.
std::uint64_t Declared(const MpegStart& start, const MpegGapless& gapless, std::int64_t frames)
{
    const auto held = std::uint64_t(frames);
    if (start.count > 0) {
        // A count one above the slots still passes as whole where the stream isn't cut: with a
        // count of 100, 99 slots declare only what is held, while 98 declare the samples before
        // slot 100.
        const bool whole = !start.cut && start.slots + 1 >= start.count;
        return start.slots < start.count && !whole ? std::max(gapless.Before(start.count), held) : held;
    }
    return start.counted ? std::max(*start.counted, held) : 0;
}

} // namespace

MpegDecoder::MpegDecoder(int fd, FileOffset end, const MpegStart& start)
    : mFd(fd), mEnd(end), mStart(start), mSlots(fd, end, mStart), mGapless(std::max(start.frameSamples, 1))
{
}

MpegDecoder::~MpegDecoder()
{
    StopDecoder();
}

std::unique_ptr<MpegDecoder> MpegDecoder::Open(int fd, FileOffset end, const MpegStart& start)
{
    if (!start.framed || start.frameSamples <= 0 || start.slots == 0) {
        return nullptr;
    }
    std::unique_ptr<MpegDecoder> decoder(new MpegDecoder(fd, end, start));
    long rate = 0;
    int channels = 0, encoding = 0;
    // mpg123_getformat reads on to the first frame, so a file with none to decode fails here, and
    // the encoder's delay and padding are known by the time they are asked for below.
    if (!decoder->StartDecoder(start.audio) ||
        mpg123_getformat(decoder->mDecoder, &rate, &channels, &encoding) != MPG123_OK) {
        return nullptr;
    }
    if (start.count > 0) {
        long delay = 0, padding = 0;
        double unused = 0;
        mpg123_getstate(decoder->mDecoder, MPG123_ENC_DELAY, &delay, &unused);
        mpg123_getstate(decoder->mDecoder, MPG123_ENC_PADDING, &padding, &unused);
        // A negative value, which the decoder gives where it knows none, counts as 0. This must be
        // set before stream.frames and stream.declared, which are both counted through it.
        decoder->mGapless =
            MpegGapless(start.frameSamples, start.count, std::max(delay, 0L), std::max(padding, 0L));
    }
    DecodedStream& stream = decoder->mStream;
    stream.channels = channels;
    stream.rate = int(rate);
    stream.frames = std::int64_t(decoder->mGapless.Before(start.slots));
    stream.declared = Declared(start, decoder->mGapless, stream.frames);
    stream.warnings = LeftOutAtStart(start);
    // Where nothing else the file holds is named, the frames that the count leaves none of as audio are.
    if (stream.frames == 0 && stream.warnings.empty()) {
        stream.warnings.push_back(": its count ends the audio before its first sample: the " +
                                  std::to_string(start.slots * std::uint64_t(start.frameSamples)) +
                                  " frames it holds were left out");
    }
    stream.leftOutAudio = !stream.warnings.empty();
    return decoder;
}

bool MpegDecoder::StartAfterDamage()
{
    const auto next = std::find_if(mStart.resumes.begin(), mStart.resumes.end(),
                                   [this](const MpegResume& resume) { return resume.at > mDecodedAt; });
    if (next == mStart.resumes.end() || next->lost == 0 || next->lossUntold) {
        return false;
    }
    // Past that frame, so that a decoder that gives up there again goes on to the next such place.
    mDecodedAt = next->at;
    StopDecoder();
    return StartDecoder(next->at);
}

// Overwrites mDecoder without freeing it, so the caller must have stopped it or put it aside. On
// failure the members may be partly set, and StopDecoder clears them.
bool MpegDecoder::StartDecoder(FileOffset from)
{
    mDecoder = mpg123_new(nullptr, nullptr);
    if (!mDecoder) {
        return false;
    }
    mpg123_param(mDecoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // The decoder's own gapless cutting is off because mGapless cuts by slot, and because
    // DecodeNextFrame drops a frame that isn't of full length, as a trimmed one would be.
    mpg123_param(mDecoder, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    mpg123_format_none(mDecoder);
    for (const long rate : kMpegRates) {
        mpg123_format(mDecoder, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    mInput = std::make_unique<MpegInput>();
    mInput->fd = mFd;
    mInput->start = from;
    mInput->end = mEnd;
    return mpg123_replace_reader_handle(mDecoder, MpegInput::Read, MpegInput::Seek, nullptr) == MPG123_OK &&
           mpg123_open_handle(mDecoder, mInput.get()) == MPG123_OK;
}

void MpegDecoder::StopDecoder()
{
    if (mDecoder) {
        // The decoder goes before mInput, which it holds by a raw pointer. With no decoder made,
        // this only clears mInput, so calling it twice does no harm.
        mpg123_close(mDecoder);
        mpg123_delete(mDecoder);
        mDecoder = nullptr;
    }
    mInput.reset();
}

bool MpegDecoder::Rewind()
{
    // A decoder of its own, so that one that cannot be made leaves reading where it was.
    mpg123_handle* const reading = mDecoder;
    // Moved aside because StartDecoder replaces mInput, which would destroy the input that the old
    // decoder still points to.
    std::unique_ptr<MpegInput> readingInput = std::move(mInput);
    mDecoder = nullptr;
    if (!StartDecoder(mStart.audio)) {
        StopDecoder();
        mDecoder = reading;
        mInput = std::move(readingInput);
        return false;
    }
    // readingInput lives until the function returns, so the old decoder is closed before its input
    // goes.
    mpg123_close(reading);
    mpg123_delete(reading);
    mSlots.Rewind();
    mDecoderEnded = false;
    mWaitingSlot.reset();
    mSlot = 0;
    mWithin = 0;
    mRead = 0;
    mLastEnd = FileOffset();
    mDecodedAt = FileOffset();
    // A stale mLostAt would keep SlotReady false from the first slot on, and old damage would be
    // named again on the second reading.
    mLostAt.reset();
    mAfterStop = 0;
    mDamage = DamageReport();
    return true;
}

int MpegDecoder::Read(float* interleaved, int frames)
{
    const auto channels = std::size_t(mStream.channels);
    int got = 0;
    while (got < frames && SlotReady()) {
        const MpegGapless::Kept kept = mGapless.KeptOf(mSlot);
        const std::int64_t from = kept.first + mWithin;
        // kept.last is one past the last sample kept. With 1105 to 1152 kept and 20 frames asked
        // for, this call takes 20 and the next starts at 1125 with 27 left. A slot that is cut
        // whole gives 0 and is passed over.
        const std::int64_t count =
            std::max<std::int64_t>(std::min<std::int64_t>(kept.last - from, frames - got), 0);
        float* into = interleaved + std::size_t(got) * channels;
        if (mWaitingSlot == mSlot) {
            std::copy_n(mWaiting.begin() + std::ptrdiff_t(std::size_t(from) * channels),
                        std::size_t(count) * channels, into);
        } else {
            std::fill_n(into, std::size_t(count) * channels, 0.0f);
        }
        got += int(count);
        mWithin += count;
        mRead += count;
        // A waiting frame may serve several calls, so it is released only when its slot is used
        // up. Silent slots leave mLastEnd at the end of the last decoded frame.
        if (from + count >= kept.last) {
            if (mWaitingSlot == mSlot) {
                mLastEnd = mWaitingEnd;
                mWaitingSlot.reset();
            }
            ++mSlot;
            mWithin = 0;
        }
    }
    return got;
}

bool MpegDecoder::SlotReady()
{
    if (mSlot >= mStart.slots || mLostAt) {
        return false;
    }
    // A frame waiting for a later slot is kept until mSlot reaches it, so nothing is decoded over
    // it.
    if (!mWaitingSlot && !mDecoderEnded) {
        DecodeNextFrame();
    }
    if (mWaitingSlot == mSlot) {
        return true;
    }
    // A frame that the decoder did not give before the one that waits, or one lost in damaged bytes that
    // end the stream, is silence.
    if (mWaitingSlot || mSlot + mStart.lostAtEnd >= mStart.slots) {
        // Noted only at the slot's first sample, as a slot read over several calls comes here each
        // time. With a frame waiting for slot 7 and mSlot at 5, slots 5 and 6 are silent; with 10
        // slots and lostAtEnd at 2, slots 8 and 9 are.
        if (mWithin == 0) {
            NoteSilence();
        }
        return true;
    }
    mLostAt = mLastEnd;
    mAfterStop = mStream.frames - mRead;
    return false;
}

void MpegDecoder::NoteSilence()
{
    const MpegGapless::Kept kept = mGapless.KeptOf(mSlot);
    // A slot that the gapless cut removes whole has no audio to lose, so no damage is named.
    if (kept.Samples() > 0) {
        mDamage.Add({mLastEnd == FileOffset() ? mStart.decoded : mLastEnd,
                     std::int64_t(mGapless.Before(mSlot)), kept.Samples(), true});
    }
}

void MpegDecoder::DecodeNextFrame()
{
    const std::size_t samples = std::size_t(mStart.frameSamples) * std::size_t(mStream.channels);
    while (!mDecoderEnded) {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int status = mpg123_decode_frame(mDecoder, &number, &audio, &bytes);
        if (status == MPG123_NEW_FORMAT) {
            continue;
        }
        if (status != MPG123_OK) {
            if (!StartAfterDamage()) {
                mDecoderEnded = true;
                return;
            }
            continue;
        }
        const FileOffset at = mInput->InTheFile(ViewOffset(mpg123_framepos(mDecoder)));
        // Noted even for a frame dropped below, since StartAfterDamage looks for the next place
        // from the last frame given.
        mDecodedAt = at;
        if (at >= mStart.end) {
            mDecoderEnded = true;
            return;
        }
        const std::optional<MpegSlots::Place> place = mSlots.PlaceOf(at);
        // SlotReady relies on a waiting frame standing at mSlot or later, and the copy below on a
        // full frame: 1152 samples of 2 channels must be 9216 bytes.
        if (!place || place->slot < mSlot || bytes != samples * sizeof(float)) {
            continue; // a frame found among damaged bytes, not one of the stream's
        }
        const auto* decoded = reinterpret_cast<const float*>(audio);
        // Copied because the decoder owns the buffer and reuses it for its next frame.
        mWaiting.assign(decoded, decoded + samples);
        mWaitingSlot = place->slot;
        mWaitingEnd = place->end;
        return;
    }
}

std::vector<std::string> MpegDecoder::WarningsFoundReading() const
{
    std::vector<std::string> warnings = mDamage.Warnings(mStream.rate);
    // mAfterStop is 0 where the slots left hold only samples that the gapless cut removes, and
    // then no warning is due.
    if (mLostAt && mAfterStop > 0) {
        warnings.push_back(": " + std::to_string(mAfterStop) + " frames of the stream after byte " +
                           std::to_string(mLostAt->Bytes()) + " were left out, where the decoder lost it");
    }
    return warnings;
}
