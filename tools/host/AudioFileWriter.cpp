// Streamed writing of a rendered file into a temporary file that replaces the target when complete.
#include "tools/host/AudioFileWriter.h"

#include <cerrno>
#include <cstring>

#include "core/PrintableText.h"
#include "core/ReplaceFile.h"
#include "tools/host/SystemErrorText.h"

namespace {
// A WAV file's sizes are 32-bit; the header and its chunks take less than this.
constexpr std::int64_t kWavDataLimit = 0xFFFFFFFFll - 4096;
} // namespace

std::int64_t AudioFileWriter::MaxFrames(int channels)
{
    return kWavDataLimit / (std::int64_t(sizeof(float)) * (channels > 0 ? channels : 1));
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
        CommitFileBeside(mFd, mTempPath, mTarget, false);
        mFd = -1;
    }
}

bool AudioFileWriter::Open(const std::string& path, int rate, int channels, std::string* error)
{
    Abandon();
    mPath = path;
    mFailed = false;
    const OutputTarget target = ResolveOutputPath(path);
    if (!MayWriteOutput(target.kind)) {
        *error = PrintableText(OutputRefusal(path, target)) + "; nothing was written";
        return false;
    }
    mTarget = target.path;
    mFd = CreateFileBeside(mTarget, &mTempPath);
    if (mFd < 0) {
        *error = "cannot write " + PrintableText(path) + ": " + SystemErrorText(errno);
        return false;
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    mFlac = path.size() > 5 && path.compare(path.size() - 5, 5, ".flac") == 0;
    info.format = mFlac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    mFile = sf_open_fd(mFd, SFM_WRITE, &info, SF_FALSE);
    if (!mFile) {
        *error = "cannot write " + PrintableText(path) + ": " + sf_strerror(nullptr);
        Abandon();
        return false;
    }
    return true;
}

std::string AudioFileWriter::Reason(int error) const
{
    if (error != 0) {
        return SystemErrorText(error);
    }
    // The encoder refuses such a sample without a system error.
    return mFlac ? "the FLAC encoder refused the samples (24-bit FLAC holds none beyond full scale)"
                 : std::string(sf_strerror(mFile));
}

bool AudioFileWriter::Write(const float* interleaved, int frames, std::string* error)
{
    int reason = 0;
    if (mFile && !mFailed) {
        errno = 0;
        if (sf_writef_float(mFile, interleaved, frames) == frames) {
            return true;
        }
        reason = errno;
    }
    *error =
        "could not write all of " + PrintableText(mPath) + ": " + Reason(reason) + "; it was left as it was";
    mFailed = true;
    return false;
}

bool AudioFileWriter::Finish(std::string* error)
{
    if (!mFile || mFailed) {
        *error = "could not write all of " + PrintableText(mPath) + "; it was left as it was";
        Abandon();
        return false;
    }
    // Closing writes the final header, which can fail on a full disk as well.
    errno = 0;
    const bool closed = sf_close(mFile) == 0;
    mFile = nullptr;
    // Leaves the reason of the close in errno when the close failed, its own otherwise.
    const bool committed = CommitFileBeside(mFd, mTempPath, mTarget, closed);
    const int reason = errno;
    mFd = -1;
    if (!committed) {
        *error =
            "could not complete " + PrintableText(mPath) + ": " + Reason(reason) + "; it was left as it was";
    }
    return committed;
}
