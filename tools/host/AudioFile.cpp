// libsndfile reading, opened by the host itself so that only regular files reach the library.
#include "tools/host/AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"
#include "tools/host/AudioFileWriter.h"

namespace {

// The chunks looked at before the data chunk; a WAV file has a handful.
constexpr int kMaxChunks = 64;
// A plain RIFF header's data size when the writer did not know it (a stream).
constexpr std::uint32_t kUnknownSize = 0xFFFFFFFF;

// Bytes per sample of the subtypes whose frames the data size gives; 0 for the others.
int BytesPerSample(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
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

std::uint64_t ReadNumber(const unsigned char* p, int bytes, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int k = 0; k < bytes; ++k) {
        value |= std::uint64_t(p[bigEndian ? bytes - 1 - k : k]) << (8 * k);
    }
    return value;
}

// The byte count that the data chunk of the RIFF, RIFX or RF64 file at fd declares (RF64's from its
// ds64 chunk); false when there is no such header or it says nothing (a streamed file's unknown
// size). Reads with pread, so the file's position stays where the library expects it.
bool DeclaredDataBytes(int fd, std::uint64_t* bytes)
{
    unsigned char head[12];
    if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return false;
    }
    const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
    if (!bigEndian && !rf64 && std::memcmp(head, "RIFF", 4) != 0) {
        return false;
    }
    std::uint64_t ds64Data = kUnknownSize;
    off_t at = sizeof head;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        // The chunk's id and size, and the start of a ds64 body: RIFF size, data size.
        unsigned char record[24] = {};
        if (pread(fd, record, 8, at) != 8) {
            return false;
        }
        const std::uint64_t size = ReadNumber(record + 4, 4, bigEndian);
        if (std::memcmp(record, "ds64", 4) == 0 && pread(fd, record + 8, 16, at + 8) == 16) {
            ds64Data = ReadNumber(record + 16, 8, false);
        }
        if (std::memcmp(record, "data", 4) == 0) {
            *bytes = rf64 && size == kUnknownSize ? ds64Data : size;
            return *bytes != kUnknownSize;
        }
        at += off_t(8 + size + (size & 1));
    }
    return false;
}

// The frames the header of the file at fd declares, where it declares more than the library found.
std::int64_t DeclaredFrames(int fd, const SF_INFO& info)
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    std::uint64_t bytes = 0;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) || frameBytes <= 0 ||
        !DeclaredDataBytes(fd, &bytes)) {
        return info.frames;
    }
    return std::max<std::int64_t>(info.frames, std::int64_t(bytes / std::uint64_t(frameBytes)));
}

} // namespace

AudioFile::~AudioFile()
{
    if (mFile) {
        sf_close(mFile);
    }
}

bool AudioFile::Open(const std::string& path, std::string* error)
{
    const std::string shown = PrintableText(path);
    int fd = -1;
    const OutsideDocument::FileStatus status = OutsideDocument::Open(path.c_str(), &fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        *error = shown + " " + OutsideDocument::Describe(status);
        return false;
    }
    struct stat identity {};
    fstat(fd, &identity);
    SF_INFO info{};
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file) {
        *error = shown + " is damaged or not an audio file: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.frames < 0) {
        *error = shown + " is damaged: it holds no usable audio";
    } else if (!CheckRenderRate(info.samplerate, shown, error)) {
        // the message is made
    } else if (info.frames > AudioFileWriter::MaxFrames(info.channels)) {
        *error = shown + " is too large: it declares " + std::to_string(info.frames) +
                 " frames, more than a rendered file can hold";
    } else {
        mFile = file;
        mInfo = info;
        mDeclaredFrames = ::DeclaredFrames(fd, info);
        mDevice = identity.st_dev;
        mInode = identity.st_ino;
        return true;
    }
    sf_close(file);
    return false;
}

int AudioFile::Read(float* interleaved, int frames)
{
    return mFile ? int(sf_readf_float(mFile, interleaved, frames)) : 0;
}

bool AudioFile::Holds(const std::string& path) const
{
    struct stat info {};
    return mFile && stat(path.c_str(), &info) == 0 && info.st_dev == mDevice && info.st_ino == mInode;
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
