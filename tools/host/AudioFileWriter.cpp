// Streamed writing of a rendered file into a temporary file that replaces the target when complete:
// WAV written here, FLAC through libsndfile.
#include "tools/host/AudioFileWriter.h"
#include "core/CLocaleText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "tools/host/FloatWavHeader.h"
#include "tools/host/HostSettings.h"
#include "tools/host/HostSignals.h"
#include "tools/host/LeftBehindText.h"

namespace {

// The formats a render writes, by the ending of the output's name, and the samples each holds.
struct WrittenFormat {
    const char* ending;
    const char* name;
    AudioFileWriter::Format format;
    const char* samples;
};
constexpr WrittenFormat kWrittenFormats[] = {
    {".wav", "WAV", AudioFileWriter::Format::kWav, "32-bit float"},
    {".flac", "FLAC", AudioFileWriter::Format::kFlac, "24-bit integer"},
};

bool EndsIgnoringCase(const std::string& text, const std::string& ending)
{
    return text.size() >= ending.size() &&
           EqualIgnoringCase(text.substr(text.size() - ending.size()), ending);
}

// The bytes a WAV file gathers before it writes them.
constexpr std::size_t kBufferBytes = 64 * 1024;
// The frames FLAC converts to integers at a time.
constexpr int kFlacBlockFrames = 4096;
// 24-bit full scale, whose negative end is -1.0, and the largest 24-bit value.
constexpr double kFlacFullScale = 8388608.0;
constexpr double kFlacLargest = kFlacFullScale - 1.0;
// The library takes 32-bit integers whose low byte a 24-bit file drops.
constexpr int kFlacLibraryScale = 256;

// The 24-bit integer nearest to the sample scaled by 2^23 (a half rounds up, toward +infinity: 2.5 to 3,
// -2.5 to -2; NaN to 0), clipped to the 24-bit range; false when clipping changed it. A float's product
// and sum here are exact in a double.
bool ToFlacInteger(float sample, int* value)
{
    const double scaled = std::floor(double(sample) * kFlacFullScale + 0.5);
    if (scaled > kFlacLargest || scaled < -kFlacFullScale) {
        *value = int(scaled > 0 ? kFlacLargest : -kFlacFullScale);
        return false;
    }
    *value = std::isnan(scaled) ? 0 : int(scaled);
    return true;
}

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

std::string AudioFileWriter::WrittenEndings()
{
    std::string endings;
    for (const WrittenFormat& written : kWrittenFormats) {
        endings += std::string(endings.empty() ? "" : " or ") + written.ending + " (" + written.name + ")";
    }
    return endings;
}

bool AudioFileWriter::FormatOf(const std::string& path, Format* format, std::string* error)
{
    for (const WrittenFormat& written : kWrittenFormats) {
        if (EndsIgnoringCase(path, written.ending)) {
            *format = written.format;
            return true;
        }
    }
    *error = "cannot write " + PrintableText(path) + ": render writes files whose names end in " +
             WrittenEndings() + "; nothing was written";
    return false;
}

std::string AudioFileWriter::Description() const
{
    std::string container, samples;
    for (const WrittenFormat& written : kWrittenFormats) {
        if (written.format == mFormat) {
            container = written.name;
            samples = written.samples;
        }
    }
    if (mFormat == Format::kWav && FloatWavIsRf64(mDataBytes)) {
        container = "RF64";
    }
    return container + ", " + samples + ", " + CountOf(mChannels, "channel") + ", " + std::to_string(mRate) +
           " Hz";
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

std::string AudioFileWriter::Discard()
{
    Abandon();
    return LeftBehindText(mLeft);
}

bool AudioFileWriter::Open(const std::string& path, OutputTarget target, int rate, int channels,
                           std::string* error)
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
    mFlacFrames = false;
    mLibraryWriteFailed = false;
    mLibraryWriteError = 0;
    mLeft = {};
    mLost = {};
    if (!FormatOf(path, &mFormat, error)) {
        return false;
    }
    mTarget = std::move(target);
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
        *error = Failure("cannot write ", SystemErrorText(errno));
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
    mFile = sf_open_virtual(LibraryFileAccess(), SFM_WRITE, &info, this);
    if (!mFile) {
        const std::string reason = sf_strerror(nullptr);
        Abandon();
        *error = Failure("cannot write ", reason);
        return false;
    }
    mIntegerBlock.assign(std::size_t(kFlacBlockFrames) * std::size_t(channels), 0);
    return true;
}

SF_VIRTUAL_IO* AudioFileWriter::LibraryFileAccess()
{
    static SF_VIRTUAL_IO access = {
        [](void* writer) -> sf_count_t {
            struct stat info {};
            return fstat(static_cast<AudioFileWriter*>(writer)->mFd, &info) == 0 ? info.st_size : -1;
        },
        [](sf_count_t offset, int whence, void* writer) -> sf_count_t {
            return lseek(static_cast<AudioFileWriter*>(writer)->mFd, offset, whence);
        },
        [](void* to, sf_count_t count, void* writer) -> sf_count_t {
            const ssize_t n = read(static_cast<AudioFileWriter*>(writer)->mFd, to, std::size_t(count));
            return n < 0 ? 0 : n;
        },
        [](const void* from, sf_count_t count, void* writer) -> sf_count_t {
            AudioFileWriter& self = *static_cast<AudioFileWriter*>(writer);
            errno = 0;
            if (WriteAll(self.mFd, static_cast<const unsigned char*>(from), std::size_t(count))) {
                return count;
            }
            if (!self.mLibraryWriteFailed) {
                self.mLibraryWriteFailed = true;
                self.mLibraryWriteError = errno;
            }
            return 0;
        },
        [](void* writer) -> sf_count_t {
            return lseek(static_cast<AudioFileWriter*>(writer)->mFd, 0, SEEK_CUR);
        },
    };
    return &access;
}

bool AudioFileWriter::CloseFlac()
{
    // The library writes no header before its first frames: a file of none is made to get one.
    if (!mFlacFrames) {
        sf_command(mFile, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    }
    const bool closed = sf_close(mFile) == 0;
    mFile = nullptr;
    if (mLibraryWriteFailed) {
        errno = mLibraryWriteError;
    }
    return closed && !mLibraryWriteFailed;
}

std::string AudioFileWriter::Failure(const char* what, const std::string& why) const
{
    return what + PrintableText(mPath) + (why.empty() ? "" : ": " + why) + FailedWriteEnd(mTarget, mLeft);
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
    // The library is handed integers, so that its own scaling of floats (by 2^23 - 1) plays no part.
    for (int done = 0; done < frames;) {
        const int n = std::min(kFlacBlockFrames, frames - done);
        const std::size_t count = std::size_t(n) * std::size_t(mChannels);
        const float* from = interleaved + std::size_t(done) * std::size_t(mChannels);
        for (std::size_t k = 0; k < count; ++k) {
            int value = 0;
            if (!ToFlacInteger(from[k], &value)) {
                ++mClipped;
                mClippedPeak = std::max(mClippedPeak, std::fabs(double(from[k])));
            }
            mIntegerBlock[k] = value * kFlacLibraryScale;
        }
        if (sf_writef_int(mFile, mIntegerBlock.data(), n) != n) {
            return false;
        }
        mFlacFrames = mFlacFrames || n > 0;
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
        reason = mLibraryWriteFailed ? mLibraryWriteError : errno;
    }
    const std::string why = Reason(reason);
    mFailed = true;
    Abandon();
    *error = Failure("could not write all of ", why);
    return false;
}

bool AudioFileWriter::Finish(std::string* error)
{
    if (mFd < 0 || mFailed) {
        Abandon();
        *error = Failure("could not write all of ", "");
        return false;
    }
    errno = 0;
    if (mFormat == Format::kWav && !Flush()) {
        const std::string why = Reason(errno);
        Abandon();
        *error = Failure("could not write all of ", why);
        return false;
    }
    // The final header (or, for FLAC, the library's close) can fail on a full disk as well.
    bool closed = true;
    if (mFormat == Format::kWav) {
        const auto header = FloatWavHeader(mDataBytes, mChannels, mRate);
        closed = pwrite(mFd, header.data(), header.size(), 0) == ssize_t(header.size());
    } else {
        closed = CloseFlac();
    }
    // Leaves the reason of the close in errno when the close failed, its own otherwise.
    const bool committed = PutOutputInPlace(
        mPath, [&] { return CommitFileBeside(mFd, mTempPath, mTarget, closed, &mLeft, &mLost); }, &mLeft);
    const int reason = errno;
    mFd = -1;
    if (!committed) {
        *error = Failure("could not complete ", Reason(reason));
    }
    return committed;
}
