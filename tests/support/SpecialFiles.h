// Paths that name something other than a regular file, for tests of what writers do with them.
#pragma once

#include <string>

namespace ostrel::test {

enum class Special { kFifo, kSocket, kDirectory, kCharDevice };
inline constexpr Special kAllSpecials[] = {Special::kFifo, Special::kSocket, Special::kDirectory,
                                           Special::kCharDevice};

// Makes one of the kind at path and answers the path to use: path itself, except for a character
// device that this process may not make, where it answers /dev/null, which such a process cannot
// replace either. Empty when neither is possible (a privileged process that may not make devices).
std::string MakeSpecial(Special kind, const std::string& path);
// Whether the path itself (not followed through a link) still names that kind.
bool IsSpecial(Special kind, const std::string& path);
// "a FIFO", "a socket", "a directory", "a character device".
const char* SpecialName(Special kind);

} // namespace ostrel::test
