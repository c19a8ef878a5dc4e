// The clause of ostrel-host's messages for a temporary file left behind, with the system's reason.
#pragma once

#include <string>

#include "core/ReplaceFile.h"

// The words around a temporary file that a failed write or a signal's clean-up could not remove, as
// the last clause of the message that reports it: the file's path comes between them, its reason
// after.
constexpr const char* kLeftFileBefore = "; the temporary file ";
constexpr const char* kLeftFileAfter = " could not be removed: ";
// That clause for what a failed write left ("; the temporary file out.wav.tmp4242_0 could not be
// removed: Permission denied"); "" when it left nothing.
std::string LeftBehindText(const LeftBehind& left);
