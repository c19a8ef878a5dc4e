// libsndfile reading, opened by the host itself so that only regular files reach the library, and
// through a view of the file that shows the library a WAV header cut short as one that ends where
// the file does.
#include "tools/host/AudioFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "core/OutsideDocument.h"
#include "core/PrintableText.h"

// The file as the library reads it: its bytes, with one 64-bit size of the header replaced.
struct AudioFile::Source {
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t position = 0;
    off_t patchAt = -1; // where the replaced size starts; -1 for none
    unsigned char patch[8] = {};

    ~Source()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
};

namespace {

using Source = AudioFile::Source;

// The chunks looked at before the data chunk; a WAV file has a handful.
constexpr int kMaxChunks = 64;
// A 32-bit size that says the real one is elsewhere (RF64's ds64 chunk) or was not known (a stream).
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

// What the header of a RIFF, RIFX or RF64 file says about its data chunk.
struct DataChunk {
    std::optional<std::uint64_t> bytes; // none for a streamed file's unknown size
    off_t start = 0;                    // of the samples
    off_t ds64Field = -1;               // where RF64's ds64 chunk gives the size; -1 when it does not
};

// The data chunk of the file at fd; none when it is no such file or has no data chunk among the first
// kMaxChunks. Reads with pread, so the file's position stays as it is.
std::optional<DataChunk> FindDataChunk(int fd)
{
    unsigned char head[12];
    if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    const bool bigEndian = std::memcmp(head, "RIFX", 4) == 0;
    const bool rf64 = std::memcmp(head, "RF64", 4) == 0 || std::memcmp(head, "BW64", 4) == 0;
    if (!bigEndian && !rf64 && std::memcmp(head, "RIFF", 4) != 0) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> ds64Bytes;
    off_t ds64Field = -1;
    off_t at = sizeof head;
    for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
        // The chunk's id and size, and the start of a ds64 body: RIFF size, data size.
        unsigned char record[24] = {};
        if (pread(fd, record, 8, at) != 8) {
            return std::nullopt;
        }
        const std::uint64_t size = ReadNumber(record + 4, 4, bigEndian);
        if (rf64 && std::memcmp(record, "ds64", 4) == 0 && pread(fd, record + 8, 16, at + 8) == 16) {
            ds64Bytes = ReadNumber(record + 16, 8, false);
            ds64Field = at + 16;
        }
        if (std::memcmp(record, "data", 4) == 0) {
            DataChunk data;
            data.start = at + 8;
            if (size != kUnknownSize) {
                data.bytes = size;
            } else if (rf64) {
                data.bytes = ds64Bytes;
                data.ds64Field = ds64Field;
            }
            return data;
        }
        // At most kMaxChunks times 4 GiB: far from overflowing.
        at += off_t(8 + size + (size & 1));
    }
    return std::nullopt;
}

// Shows the library an RF64 data size beyond the file's end as the bytes the file holds. The library
// refuses some such sizes (2^64 - 1) and clamps others; whatever its value, such a size means a file
// cut short, which is read up to its end.
void PatchSizeBeyondEnd(const std::optional<DataChunk>& data, Source* source)
{
    if (!data || data->ds64Field < 0 || !data->bytes || data->start > source->length) {
        return;
    }
    const std::uint64_t held = std::uint64_t(source->length - data->start);
    if (*data->bytes <= held) {
        return;
    }
    for (int k = 0; k < 8; ++k) {
        source->patch[k] = static_cast<unsigned char>(held >> (8 * k));
    }
    source->patchAt = data->ds64Field;
}

// The frames the data chunk declares, where it declares more than the library found.
std::uint64_t DeclaredFrames(const std::optional<DataChunk>& data, const SF_INFO& info, std::int64_t frames)
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int frameBytes = BytesPerSample(info.format) * info.channels;
    if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64) || frameBytes <= 0 ||
        !data || !data->bytes) {
        return std::uint64_t(frames);
    }
    return std::max(std::uint64_t(frames), *data->bytes / std::uint64_t(frameBytes));
}

sf_count_t SourceLength(void* user)
{
    return static_cast<Source*>(user)->length;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    Source& source = *static_cast<Source*>(user);
    const sf_count_t base = whence == SEEK_CUR ? source.position : whence == SEEK_END ? source.length : 0;
    sf_count_t position = 0;
    if (__builtin_add_overflow(base, offset, &position) || position < 0) {
        return -1;
    }
    source.position = position;
    return position;
}

sf_count_t SourceRead(void* into, sf_count_t count, void* user)
{
    Source& source = *static_cast<Source*>(user);
    auto* bytes = static_cast<unsigned char*>(into);
    sf_count_t got = 0;
    while (got < count) {
        const ssize_t n =
            pread(source.fd, bytes + got, std::size_t(count - got), off_t(source.position + got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += n;
    }
    if (source.patchAt >= 0) {
        const sf_count_t from = std::max<sf_count_t>(source.position, source.patchAt);
        const sf_count_t to = std::min<sf_count_t>(source.position + got, source.patchAt + 8);
        for (sf_count_t at = from; at < to; ++at) {
            bytes[at - source.position] = source.patch[at - source.patchAt];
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
    return static_cast<Source*>(user)->position;
}

SF_VIRTUAL_IO kSourceIo = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};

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
    mSource.reset();
}

bool AudioFile::Open(const std::string& path, std::string* error)
{
    Close();
    const std::string shown = PrintableText(path);
    auto source = std::make_unique<Source>();
    const OutsideDocument::FileStatus status = OutsideDocument::Open(path.c_str(), &source->fd);
    if (status != OutsideDocument::FileStatus::kRead) {
        *error = shown + " " + OutsideDocument::Describe(status);
        return false;
    }
    struct stat identity {};
    fstat(source->fd, &identity);
    source->length = identity.st_size;
    const std::optional<DataChunk> data = FindDataChunk(source->fd);
    PatchSizeBeyondEnd(data, source.get());
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&kSourceIo, SFM_READ, &info, source.get());
    if (!file) {
        *error = shown + " is damaged or not an audio file: " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.frames < 0) {
        *error = shown + " is damaged: it holds no usable audio";
    } else if (CheckRenderRate(info.samplerate, shown, error)) {
        mSource = std::move(source);
        mFile = file;
        mInfo = info;
        // The library's largest count stands for a length the file does not give (a stream's).
        const bool unknown = info.frames == SF_COUNT_MAX;
        mFrames = std::min<std::int64_t>(info.frames, kMaxFrames);
        mDeclaredFrames = unknown ? 0 : ::DeclaredFrames(data, info, mFrames);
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
