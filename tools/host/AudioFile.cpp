// libsndfile reading, opened by the host itself so that only regular files reach the library.
#include "tools/host/AudioFile.h"

#include <unistd.h>

#include "core/OutsideDocument.h"
#include "tools/host/AudioFileWriter.h"

AudioFile::~AudioFile()
{
    if (mFile) {
        sf_close(mFile);
    }
}

bool AudioFile::Open(const std::string& path, std::string* error)
{
    int fd = -1;
    const OutsideDocument::FileStatus status = OutsideDocument::Open(path.c_str(), &fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        *error = path + " " + OutsideDocument::Describe(status);
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        *error = path + " is damaged or not an audio file: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.frames < 0) {
        *error = path + " is damaged: it holds no usable audio";
    } else if (!CheckRenderRate(info.samplerate, path, error)) {
        // the message is made
    } else if (info.frames > AudioFileWriter::MaxFrames(info.channels)) {
        *error = path + " is too large: it declares " + std::to_string(info.frames) +
                 " frames, more than a rendered file can hold";
    } else {
        mFile = file;
        mInfo = info;
        return true;
    }
    sf_close(file);
    return false;
}

int AudioFile::Read(float* interleaved, int frames)
{
    return mFile ? int(sf_readf_float(mFile, interleaved, frames)) : 0;
}

bool AudioFile::Rewind()
{
    return mFile && sf_seek(mFile, 0, SEEK_SET) == 0;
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
