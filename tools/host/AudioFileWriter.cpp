// Streamed writing of a rendered file into a temporary file that replaces the target when complete:
// WAV written here, FLAC through libsndfile.
#include "tools/host/AudioFileWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "tools/host/FloatWavHeader.h"
#include "tools/host/HostSettings.h"
#include "tools/host/HostSignals.h"
#include "tools/host/SystemErrorText.h"

namespace {

// The formats a render writes, by suffix.
struct WrittenFormat {
    const char* suffix;
    AudioFileWriter::Format format;
};
constexpr WrittenFormat kWrittenFormats[] = {
    {".wav", AudioFileWriter::Format::kWav},
    {".flac", AudioFileWriter::Format::kFlac},
};
// Suffixes of common audio formats and of the containers that carry audio, beside those libsndfile
// lists: a name ending so asks for a format a render does not write.
constexpr const char* kOtherAudioSuffixes[] = {
    ".aif", ".aifc", ".snd",  ".ogg", ".oga",  ".opus", ".spx", ".mp1", ".mp2", ".mp3",  ".mpga",
    ".m4a", ".m4b",  ".mp4",  ".aac", ".alac", ".wma",  ".asf", ".wv",  ".ape", ".tta",  ".tak",
    ".mpc", ".ac3",  ".eac3", ".dts", ".amr",  ".awb",  ".3gp", ".3g2", ".dsf", ".dff",  ".mka",
    ".mkv", ".webm", ".weba", ".mov", ".ra",   ".rm",   ".au",  ".caf", ".w64", ".rf64", ".aiff",
};

// Whether the suffix (with its dot) is one libsndfile gives for a format it knows.
bool LibraryKnowsSuffix(const std::string& suffix)
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int k = 0; k < count; ++k) {
        SF_FORMAT_INFO info{};
        info.format = k;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.extension &&
            EqualIgnoringCase(suffix, std::string(".") + info.extension)) {
            return true;
        }
    }
    return false;
}

// The bytes a WAV file gathers before it writes them.
constexpr std::size_t kBufferBytes = 64 * 1024;
// The frames FLAC clips at a time.
constexpr int kClipFrames = 4096;

// Writes all of the bytes at the file's position; false with errno set when they cannot all be.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

} // namespace

bool AudioFileWriter::FormatOf(const std::string& path, Format* format, std::string* error)
{
    const std::string suffix = std::filesystem::path(path).extension().string();
    for (const WrittenFormat& written : kWrittenFormats) {
        if (EqualIgnoringCase(suffix, written.suffix)) {
            *format = written.format;
            return true;
        }
    }
    const bool other = std::any_of(std::begin(kOtherAudioSuffixes), std::end(kOtherAudioSuffixes),
                                   [&](const char* known) { return EqualIgnoringCase(suffix, known); });
    if (other || (suffix.size() > 1 && LibraryKnowsSuffix(suffix))) {
        *error = "cannot write " + PrintableText(path) +
                 ": render writes WAV (.wav) and FLAC (.flac) files, not " + PrintableText(suffix) +
                 "; nothing was written";
        return false;
    }
    *format = Format::kWav;
    return true;
}

AudioFileWriter::~AudioFileWriter()
{
    Abandon();
}

void AudioFileWriter::Abandon()
{
    if (mFile) {
        sf_close(mFile);
        mFile = nullptr;
    }
    if (mFd >= 0) {
        CommitFileBeside(mFd, mTempPath, mTarget, false, &mLeft);
        mFd = -1;
    }
}

bool AudioFileWriter::Open(const std::string& path, int rate, int channels, std::string* error)
{
    Abandon();
    mPath = path;
    mRate = rate;
    mChannels = channels;
    mFailed = false;
    mBuffered = 0;
    mDataBytes = 0;
    mClipped = 0;
    mClippedPeak = 0;
    mLeft = {};
    if (!FormatOf(path, &mFormat, error)) {
        return false;
    }
    mTarget = ResolveOutputPath(path);
    if (!MayWriteOutput(mTarget.kind)) {
        *error = PrintableText(OutputRefusal(path, mTarget)) + "; nothing was written";
        return false;
    }
    {
        // No ending's clean-up runs while the file is made, and none has run before it is there.
        const EndingHold hold;
        mFd = CreateFileBeside(mTarget, &mTempPath, &mLeft);
    }
    if (mFd < 0) {
        const int reason = errno;
        *error =
            "cannot write " + PrintableText(path) + ": " + SystemErrorText(reason) + LeftBehindText(mLeft);
        return false;
    }
    if (mFormat == Format::kWav) {
        // The header's place; its sizes are written once they are known.
        mBuffer.assign(kBufferBytes, 0);
        mBuffered = kFloatWavHeaderBytes;
        return true;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    mFile = sf_open_fd(mFd, SFM_WRITE, &info, SF_FALSE);
    if (!mFile) {
        const std::string reason = sf_strerror(nullptr);
        Abandon();
        *error = "cannot write " + PrintableText(path) + ": " + reason + LeftBehindText(mLeft);
        return false;
    }
    mClipBlock.assign(std::size_t(kClipFrames) * std::size_t(channels), 0.0f);
    return true;
}

std::string AudioFileWriter::Reason(int error) const
{
    if (error != 0) {
        return SystemErrorText(error);
    }
    return mFile ? std::string(sf_strerror(mFile)) : std::string("the system wrote less than it was given");
}

bool AudioFileWriter::Flush()
{
    const bool written = WriteAll(mFd, mBuffer.data(), mBuffered);
    mBuffered = 0;
    return written;
}

bool AudioFileWriter::WriteWav(const float* samples, std::size_t count)
{
    for (std::size_t done = 0; done < count;) {
        if (mBuffered + kFloatWavSampleBytes > mBuffer.size() && !Flush()) {
            return false;
        }
        const std::size_t n = std::min(count - done, (mBuffer.size() - mBuffered) / kFloatWavSampleBytes);
        for (std::size_t k = 0; k < n; ++k) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &samples[done + k], sizeof bits);
            PutLittleEndian(mBuffer.data() + mBuffered + k * kFloatWavSampleBytes, bits,
                            kFloatWavSampleBytes);
        }
        mBuffered += n * kFloatWavSampleBytes;
        done += n;
    }
    mDataBytes += std::uint64_t(count) * kFloatWavSampleBytes;
    return true;
}

bool AudioFileWriter::WriteFlac(const float* interleaved, int frames)
{
    // 24-bit full scale is 1.0: the library writes 1.0 as the largest value, 8388607.
    for (int done = 0; done < frames;) {
        const int n = std::min(kClipFrames, frames - done);
        const std::size_t count = std::size_t(n) * std::size_t(mChannels);
        const float* from = interleaved + std::size_t(done) * std::size_t(mChannels);
        for (std::size_t k = 0; k < count; ++k) {
            const float magnitude = std::fabs(from[k]);
            if (magnitude > 1.0f) {
                ++mClipped;
                mClippedPeak = std::max(mClippedPeak, double(magnitude));
            }
            mClipBlock[k] = std::clamp(from[k], -1.0f, 1.0f);
        }
        if (sf_writef_float(mFile, mClipBlock.data(), n) != n) {
            return false;
        }
        done += n;
    }
    return true;
}

bool AudioFileWriter::Write(const float* interleaved, int frames, std::string* error)
{
    int reason = 0;
    if (mFd >= 0 && !mFailed) {
        errno = 0;
        const bool written = mFormat == Format::kWav
                                 ? WriteWav(interleaved, std::size_t(frames) * std::size_t(mChannels))
                                 : WriteFlac(interleaved, frames);
        if (written) {
            return true;
        }
        reason = errno;
    }
    const std::string why = Reason(reason);
    mFailed = true;
    Abandon();
    *error = "could not write all of " + PrintableText(mPath) + ": " + why + "; it was left as it was" +
             LeftBehindText(mLeft);
    return false;
}

bool AudioFileWriter::Finish(std::string* error)
{
    if (mFd < 0 || mFailed) {
        Abandon();
        *error = "could not write all of " + PrintableText(mPath) + "; it was left as it was" +
                 LeftBehindText(mLeft);
        return false;
    }
    errno = 0;
    if (mFormat == Format::kWav && !Flush()) {
        const std::string why = Reason(errno);
        Abandon();
        *error = "could not write all of " + PrintableText(mPath) + ": " + why + "; it was left as it was" +
                 LeftBehindText(mLeft);
        return false;
    }
    // The final header (or, for FLAC, the library's close) can fail on a full disk as well.
    bool closed = true;
    if (mFormat == Format::kWav) {
        const auto header = FloatWavHeader(mDataBytes, mChannels, mRate);
        closed = pwrite(mFd, header.data(), header.size(), 0) == ssize_t(header.size());
    } else {
        closed = sf_close(mFile) == 0;
        mFile = nullptr;
    }
    // Leaves the reason of the close in errno when the close failed, its own otherwise.
    const bool committed =
        PutOutputInPlace(mPath, [&] { return CommitFileBeside(mFd, mTempPath, mTarget, closed, &mLeft); });
    const int reason = errno;
    mFd = -1;
    if (!committed) {
        *error = "could not complete " + PrintableText(mPath) + ": " + Reason(reason) +
                 "; it was left as it was" + LeftBehindText(mLeft);
    }
    return committed;
}
