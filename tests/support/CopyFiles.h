// Copies of the programs, libraries and folders a test runs from a place of its own, the open folders
// they go in, and the words for a write that failed, which name a full folder as such.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::test {

// Copies the file from to to, a name not yet taken, with from's mode; a folder with everything in it
// (files, folders, and links as links). Answers "" when all was copied, else why not, naming the file:
// where to's folder had no room, that folder, the bytes wanted and the bytes free (WriteFailure),
// which std::filesystem::copy_file words as "Input/output error" for a copy cut short; else the
// system's reason. A file cut short is removed; what was copied before it stays.
std::string CopyFiles(const std::string& from, const std::string& to);

// Why a write of wanted bytes to path failed with error (errno; 0 for a write cut short without one):
// for a full disk or quota (ENOSPC, EDQUOT, 0), "FOLDER is full: no room for PATH (N bytes wanted, M
// free)", the free bytes as the system counts them for this user; else "cannot write PATH: REASON".
std::string WriteFailure(const std::string& path, std::uintmax_t wanted, int error);

// Makes the folder top where it is missing (with the umask's mode, as mkdir -p), then each folder of the
// relative path below under it, each 0755 whatever the umask, as an install makes them: a user other
// than their maker may pass through them to what a copy puts there. Answers "" when all are made, else
// why not, naming the folder.
std::string MakeOpenFolders(const std::string& top, const std::string& below);

} // namespace ostrel::test
