// The user's folders that the plug-in keeps its preset files in, usable without a GUI object.
#pragma once

class StrBuf;

// The user's Application Support folder: $XDG_DATA_HOME, else $HOME/.local/share, as given (no
// "/" is added or removed). Relative settings are ignored, as the XDG rules ask. With no usable
// setting the folder is emptied, so callers can tell that there is none.
void GetUserAppSupportFolder(StrBuf* folder);
// The same, and in *levels how many of the folder's last levels may be made where they are missing:
// 1 for $XDG_DATA_HOME, 2 for $HOME/.local/share (".local" and "share"), 0 when there is none. The
// folder above them must exist: a missing home is most likely a network home not mounted yet, and a
// folder made in its place would hide that.
void GetUserAppSupportFolder(StrBuf* folder, int* levels);

// Creates the Application Support folder at path when it is missing, together with its missing
// parents when no more than levels are missing in all (as GetUserAppSupportFolder gives), each with
// mode 0700 (under the process's file-creation mask, which is left alone), as the XDG rules ask of
// a base folder that has to be made. True when path names a folder (or a link to one) afterwards.
// False when it does not: errno says why (ENOTDIR when a file is in the way, ENOENT for an empty
// path or when more levels are missing, in which case nothing is made); folders made before another
// failure stay.
bool CreateBaseFolderIfMissing(const StrBuf* path, int levels);

// Creates the last level of path with mode 0755 (under the process's file-creation mask, which
// is left alone) when nothing exists at path. True when path names a folder (or a link to one)
// afterwards. False when it does not: errno says why (ENOTDIR when a file is in the way, ENOENT
// when the folder above is missing or the path is empty).
bool CreateFolderIfMissing(const StrBuf* path);
