// libsndfile reading and writing, interleaved on disk and planar in memory.
#include "tools/host/AudioFile.h"

#include <sndfile.h>

#include <algorithm>

bool AudioFile::Read(const std::string& path, std::string* error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        *error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.frames < 0 || info.samplerate <= 0) {
        sf_close(file);
        *error = path + " holds no usable audio";
        return false;
    }
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    sampleRate = info.samplerate;
    channels.assign(std::size_t(info.channels), std::vector<float>(std::size_t(read)));
    for (sf_count_t s = 0; s < read; ++s) {
        for (int c = 0; c < info.channels; ++c) {
            channels[c][s] = interleaved[std::size_t(s) * std::size_t(info.channels) + std::size_t(c)];
        }
    }
    return true;
}

bool AudioFile::Write(const std::string& path, std::string* error) const
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = int(channels.size());
    const bool flac = path.size() > 5 && path.compare(path.size() - 5, 5, ".flac") == 0;
    info.format = flac ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) : (SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        *error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    const int frames = Frames();
    std::vector<float> interleaved(std::size_t(frames) * channels.size());
    for (int s = 0; s < frames; ++s) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            interleaved[std::size_t(s) * channels.size() + c] = channels[c][s];
        }
    }
    const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
    sf_close(file);
    if (written != frames) {
        *error = "could not write all of " + path;
        return false;
    }
    return true;
}
