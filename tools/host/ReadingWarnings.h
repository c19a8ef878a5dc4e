// Says on standard error what a reader left out of a file it read: the render's input and side-chain,
// and the editor's input.
#pragma once

#include <string>
#include <vector>

class AudioFile;

// Writes each of the file's warnings that is not in *said yet, after "ostrel-host: warning: " and the
// name, and adds it to *said: a caller that asks again later (a decoder's stop is known only once the
// file is read to it) says only what came since.
void SayReadingWarnings(const AudioFile& file, const std::string& name, std::vector<std::string>* said);
