// Audio files through libsndfile, held as one float buffer per channel.
#pragma once

#include <string>
#include <vector>

struct AudioFile {
    int sampleRate = 0;
    std::vector<std::vector<float>> channels;

    int Frames() const { return channels.empty() ? 0 : int(channels[0].size()); }

    // Reads any file libsndfile knows; false with a message when the file cannot be read.
    bool Read(const std::string& path, std::string* error);
    // Writes a 32-bit float file of the type the name's extension says (WAV otherwise).
    bool Write(const std::string& path, std::string* error) const;
};
