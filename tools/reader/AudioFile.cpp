// libsndfile reading, opened by the host itself so that only regular files reach the library, and
// through a view of the file that shows the library a header cut short as one that ends where the file
// does; or, for the formats it decodes itself, a decoder of the host's own.
#include "tools/reader/AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "tools/reader/AudioDecoder.h"
#include "tools/reader/BytesAfterAudio.h"
#include "tools/reader/DamageReport.h"
#include "tools/reader/DataChunk.h"
#include "tools/reader/FindAudioData.h"
#include "tools/reader/FlacDecoder.h"
#include "tools/reader/MpegDecoder.h"
#include "tools/reader/MpegStart.h"
#include "tools/reader/OggHoles.h"
#include "tools/reader/SndfileView.h"
#include "tools/reader/TagsRefusal.h"

namespace {

// Bytes per sample of the subtypes whose frames the data size gives; 0 for the others.
int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
    case SF_FORMAT_DPCM_8:
        return 1;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_DPCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Whether the file gives its length: not a stream's (the library's largest count).
bool LengthGiven(const SF_INFO& info)
{
    return info.frames != SF_COUNT_MAX;
}

// Why the file at fd, of length bytes, is not read, after its name, where neither the library nor the
// MPEG decoder opens it: libraryError and libraryWords are what the library said of the file, or of what
// stands behind its ID3v2 tags. A file behind tags is refused as the same file alone is, unless the
// tags are at fault (TagsRefusal).
std::string Unread(int fd, off_t length, const MpegStart& mpeg, int libraryError,
                   const std::string& libraryWords)
{
    if (mpeg.framed) {
        // MPEG audio of which the decoder decodes no frame (one cut short before its first whole one).
        return " is damaged or cut short: it holds no MPEG audio frame that can be decoded";
    }
    if (std::string tags =
            TagsRefusal(fd, FileOffset(length), mpeg.tagsEnd, libraryError != SF_ERR_UNRECOGNISED_FORMAT);
        !tags.empty()) {
        return tags;
    }
    return " is damaged or not an audio file: " + libraryWords;
}

// Forgets a data size that is a writer's placeholder (DataChunk::placeholders, in the frames of info) and
// the count that goes with it: the samples run as a stream's, to where the file or its chunks end, as
// they do in a file whose sizes were left unwritten.
void ForgetPlaceholder(const SF_INFO& info, DataChunk* data)
{
    const std::uint64_t frameBytes = std::uint64_t(BytesPerSample(info.format) * info.channels);
    if (data->bytes && IsPlaceholder(data->placeholders, *data->bytes, frameBytes, false)) {
        data->bytes.reset();
        data->frames.reset();
    }
}

// The frame the header says the samples end before, where the library may read on past it: a data
// size in frames of a fixed size (W64 and 8SVX read to the file's end whatever their data's says), a
// fixed header's count (AVR, WVE, NIST, MAT5 and MPC2K read to the end too) and the frames in a sample
// dump's whole packets. None where the header says nothing of it; beyond what the file holds, it ends
// nothing.
std::optional<std::uint64_t> SamplesEndFrame(const DataChunk& data, const SF_INFO& info)
{
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    std::optional<std::uint64_t> end = data.held;
    const auto endAt = [&end](std::uint64_t frame) { end = std::min(end.value_or(frame), frame); };
    if (data.bytes && frameBytes > 0) {
        endAt(*data.bytes / std::uint64_t(frameBytes));
    }
    if (data.frames && data.framesEnd) {
        endAt(*data.frames);
    }
    return end;
}

// The frames the header declares, where it declares more than the library found: its own count (a
// count for coded audio alone only where the samples have no fixed size), its data size in frames of
// a fixed size, or, for a coding whose frames differ in size, where its count says no more (AIFF-C's
// IMA counts packets), the frames found in the bytes held scaled to the bytes declared.
std::uint64_t DeclaredFrames(const std::optional<DataChunk>& data, const SF_INFO& info, std::int64_t frames,
                             const SndfileView& source)
{
    const std::uint64_t found = std::uint64_t(frames);
    if (!data) {
        return found;
    }
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    const bool countTaken = !(data->framesOfCodedOnly && frameBytes > 0);
    std::uint64_t declared = std::max(found, countTaken ? data->frames.value_or(0) : 0);
    const ViewOffset end = SamplesEnd(*data, source);
    const std::uint64_t held = data->start < end ? std::uint64_t(end - data->start) : 0;
    if (data->bytes && frameBytes > 0) {
        declared = std::max(declared, *data->bytes / std::uint64_t(frameBytes));
    } else if (data->bytes && declared == found && held > 0 && *data->bytes > held) {
        const long double scaled = static_cast<long double>(found) * static_cast<long double>(*data->bytes) /
                                   static_cast<long double>(held);
        const long double largest = static_cast<long double>(~std::uint64_t(0));
        declared =
            std::max({declared, found + 1, scaled >= largest ? ~std::uint64_t(0) : std::uint64_t(scaled)});
    }
    return declared;
}

// The decoder of the host's own that reads the file at fd, of fileBytes, whose MPEG audio (where it is
// MPEG audio) starts as mpeg says, after the file's ID3v2 tags: MPEG audio's, or FLAC's; none where the
// library reads the file, or where the MPEG decoder decodes none of it.
std::unique_ptr<AudioDecoder> OwnDecoderFor(int fd, off_t fileBytes, const MpegStart& mpeg)
{
    if (mpeg.framed) {
        return MpegDecoder::Open(fd, FileOffset(fileBytes), mpeg);
    }
    return FlacDecoder::Open(fd, mpeg.tagsEnd, FileOffset(fileBytes));
}

// Whether the library reads the file as Ogg Vorbis or Opus, whose pages it reads on past a hole.
bool IsOgg(int format)
{
    const int coding = format & SF_FORMAT_SUBMASK;
    return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG &&
           (coding == SF_FORMAT_VORBIS || coding == SF_FORMAT_OPUS);
}

} // namespace

AudioFile::AudioFile() = default;

AudioFile::~AudioFile()
{
    Close();
}

void AudioFile::Close()
{
    if (mFile) {
        sf_close(mFile);
        mFile = nullptr;
    }
    mDecoder.reset();
    mSource.reset();
    mSilences = SilenceSplices();
    mWarnings.clear();
    mLeftOutAudio = false;
    mEndReached = false;
    mFramesAfterStop = 0;
}

bool AudioFile::Open(const std::string& path, std::string* error)
{
    Close();
    const std::string shown = PrintableText(path);
    auto source = std::make_unique<SndfileView>();
    const OutsideDocument::FileStatus status = OutsideDocument::Open(path.c_str(), &source->fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        *error = shown + " " + OutsideDocument::Describe(status);
        return false;
    }
    struct stat identity {};
    fstat(source->fd, &identity);
    source->fileBytes = identity.st_size;
    source->length = identity.st_size;
    std::optional<DataChunk> data =
        DataBehindTags(source->fd, FileOffset(source->length), Id3TagsEnd(source->fd));
    if (data && !data->refused.empty()) {
        *error = shown + data->refused;
        return false;
    }
    MpegStart mpeg = data ? MpegStart{} : MpegStartOf(source->fd, FileOffset(source->length), false);
    if (std::unique_ptr<AudioDecoder> decoder =
            data ? nullptr : OwnDecoderFor(source->fd, source->fileBytes, mpeg)) {
        return OpenDecoded(std::move(source), std::move(decoder), shown, error);
    }
    SNDFILE* file = nullptr;
    SF_INFO info{};
    if (!mpeg.framed) {
        ShowPieces(data, mpeg, source.get());
        PatchSize(data, source.get());
        file = OpenView(source.get(), &info);
    }
    // What the library says of the file, or of what stands behind its tags, before MPEG audio is looked for.
    const int libraryError = file ? SF_ERR_NO_ERROR : sf_error(nullptr);
    const std::string libraryWords = file ? "" : sf_strerror(nullptr);
    if (!file && !data && !mpeg.framed && libraryError == SF_ERR_UNRECOGNISED_FORMAT) {
        // No reader knows the file: it may be MPEG audio after other bytes, a capture's or a cut file's.
        mpeg = MpegStartOf(source->fd, FileOffset(source->length), true);
        if (std::unique_ptr<AudioDecoder> decoder = OwnDecoderFor(source->fd, source->fileBytes, mpeg)) {
            return OpenDecoded(std::move(source), std::move(decoder), shown, error);
        }
    }
    if (!file) {
        *error = shown + Unread(source->fd, source->fileBytes, mpeg, libraryError, libraryWords);
        return false;
    }
    return OpenByLibrary(std::move(source), file, info, std::move(data), mpeg.tagsEnd, shown, error);
}

bool AudioFile::OpenByLibrary(std::unique_ptr<SndfileView> source, SNDFILE* file, const SF_INFO& info,
                              std::optional<DataChunk> data, FileOffset tagsEnd, const std::string& shown,
                              std::string* error)
{
    if (info.channels < 1 || info.frames < 0) {
        *error = shown + " is damaged: it holds no usable audio";
    } else if (CheckRenderRate(info.samplerate, shown, error)) {
        if (data) {
            ForgetPlaceholder(info, &*data);
        }
        mSource = std::move(source);
        mFile = file;
        mWarnings = data ? data->warnings : std::vector<std::string>{};
        mInfo = info;
        mRead = 0;
        mFrames = std::min<std::int64_t>(info.frames, kMaxFrames);
        // A count that the library does not read limits reading as its own would.
        if (const std::optional<std::uint64_t> held = data ? SamplesEndFrame(*data, info) : std::nullopt) {
            mFrames =
                std::min<std::int64_t>(mFrames, std::int64_t(std::min<std::uint64_t>(*held, kMaxFrames)));
        }
        mDeclaredFrames = LengthGiven(info) ? ::DeclaredFrames(data, info, mFrames, *mSource) : 0;
        if (IsOgg(info.format)) {
            TakeOggDamage(OggReadingOf(mSource->fd, tagsEnd, FileOffset(mSource->fileBytes)));
        }
        return true;
    }
    sf_close(file);
    return false;
}

void AudioFile::TakeOggDamage(const OggReading& ogg)
{
    std::vector<SilenceSplices::Splice> splices;
    DamageReport damage;
    std::int64_t lengthChange = 0;
    for (const OggHole& hole : ogg.holes) {
        if (hole.silenced) {
            splices.push_back({hole.libraryFrame, hole.frames});
        }
        damage.Add({hole.at, hole.frame, hole.frames, hole.silenced});
        lengthChange += hole.lengthChange;
    }
    mSilences = SilenceSplices(std::move(splices));
    // The length the library counts, with the frames before its first page and after its last, and
    // without those left out, which are named.
    if (mFrames < kMaxFrames) {
        mFrames = std::clamp<std::int64_t>(mFrames + lengthChange, 0, kMaxFrames);
        mDeclaredFrames = mDeclaredFrames > 0 ? std::uint64_t(mFrames) : 0;
    }
    const std::vector<std::string> warnings = damage.Warnings(mInfo.samplerate);
    mWarnings.insert(mWarnings.end(), warnings.begin(), warnings.end());
    if (ogg.unreadBytes > 0) {
        mWarnings.push_back(NotReadAsAudio(ogg.unreadBytes, ogg.unreadAt, "no page of the stream follows"));
    }
}

bool AudioFile::OpenDecoded(std::unique_ptr<SndfileView> source, std::unique_ptr<AudioDecoder> decoder,
                            const std::string& shown, std::string* error)
{
    const DecodedStream& stream = decoder->Stream();
    if (stream.channels < 1 || stream.frames < 0) {
        *error = shown + " is damaged: it holds no usable audio";
        return false;
    }
    if (!CheckRenderRate(stream.rate, shown, error)) {
        return false;
    }
    mInfo = SF_INFO{};
    mInfo.channels = stream.channels;
    mInfo.samplerate = stream.rate;
    mFrames = std::min(stream.frames, kMaxFrames);
    mDeclaredFrames = stream.declared;
    mWarnings = stream.warnings;
    mLeftOutAudio = stream.leftOutAudio;
    mRead = 0;
    mSource = std::move(source);
    mDecoder = std::move(decoder);
    return true;
}

int AudioFile::Read(float* interleaved, int frames)
{
    // The library reads on past a count it does not know (a sample dump's whole packets, a fixed
    // header's frame count).
    const std::int64_t want = std::min<std::int64_t>(frames, mFrames - mRead);
    const std::int64_t got = want > 0 ? ReadSamples(interleaved, want) : 0;
    mRead += got;
    if (got < want) {
        mFrames = mRead; // the end, where the reader gives fewer frames than asked for: none after it
    }
    if ((mFile || mDecoder) && mRead == mFrames && !mEndReached) {
        mEndReached = true;
        WarnAtEnd();
    }
    return int(got);
}

std::int64_t AudioFile::ReadSamples(float* interleaved, std::int64_t frames)
{
    if (mDecoder) {
        return std::clamp<std::int64_t>(mDecoder->Read(interleaved, int(frames)), 0, frames);
    }
    if (!mFile) {
        return 0;
    }
    return mSilences.Read(interleaved, frames, mInfo.channels, [this](float* into, std::int64_t wanted) {
        return std::max<sf_count_t>(sf_readf_float(mFile, into, wanted), 0);
    });
}

void AudioFile::WarnAtEnd()
{
    if (!mDecoder) {
        return;
    }
    // What reading found comes first: it lies in the audio read, before what was left out after it.
    const std::vector<std::string> found = mDecoder->WarningsFoundReading();
    mWarnings.insert(mWarnings.begin(), found.begin(), found.end());
    mFramesAfterStop = mDecoder->FramesAfterStop();
    mLeftOutAudio = mLeftOutAudio || mFramesAfterStop > 0;
}

bool AudioFile::Rewind()
{
    const bool rewound = mDecoder ? mDecoder->Rewind() : mFile && sf_seek(mFile, 0, SEEK_SET) == 0;
    if (!rewound) {
        return false;
    }
    mSilences.Rewind();
    mRead = 0;
    return true;
}

bool CheckRenderRate(int rate, const std::string& what, std::string* error)
{
    if (rate >= AudioFile::kMinRate && rate <= AudioFile::kMaxRate) {
        return true;
    }
    *error = what + ": a sample rate of " + std::to_string(rate) + " Hz is outside the " +
             std::to_string(AudioFile::kMinRate) + " to " + std::to_string(AudioFile::kMaxRate) +
             " Hz the host renders at";
    return false;
}
