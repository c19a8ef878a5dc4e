// Says on standard error what a reader left out of a file it read.
#include "tools/host/ReadingWarnings.h"

#include <algorithm>
#include <cstdio>

#include "tools/reader/AudioFile.h"

void SayReadingWarnings(const AudioFile& file, const std::string& name, std::vector<std::string>* said)
{
    for (const std::string& warning : file.Warnings()) {
        if (std::find(said->begin(), said->end(), warning) != said->end()) {
            continue;
        }
        said->push_back(warning);
        std::fprintf(stderr, "ostrel-host: warning: %s%s\n", name.c_str(), warning.c_str());
    }
}
