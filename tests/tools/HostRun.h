// Runs the ostrel-host program over a bundle and reads and writes the WAV files it works on.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace ostrel::test {
struct HostRun {
    int exitCode = -1;
    std::string out; // standard output, and standard error unless dropped
};

inline HostRun RunHost(const std::string& bundle, const std::string& arguments, bool withErrors = true)
{
    const std::string command = std::string(OSTREL_HOST_PROGRAM) + " --bundle " + bundle + " " + arguments +
                                (withErrors ? " 2>&1" : " 2>/dev/null");
    HostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        run.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Interleaved float frames.
inline void WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    sf_writef_float(file, samples.data(), sf_count_t(samples.size() / std::size_t(channels)));
    sf_close(file);
}

inline std::vector<float> ReadWav(const std::string& path, int* channels)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return {};
    }
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    *channels = info.channels;
    return samples;
}
} // namespace ostrel::test
