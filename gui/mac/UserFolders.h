// The user's folders that the plug-in keeps its preset files in, usable without a GUI object.
#pragma once

class StrBuf;

// The user's Application Support folder: $XDG_DATA_HOME, else $HOME/.local/share, as given (no
// "/" is added or removed). Relative settings are ignored, as the XDG rules ask. With no usable
// setting the folder is emptied, so callers can tell that there is none.
void GetUserAppSupportFolder(StrBuf* folder);

// Creates the Application Support folder at path when it is missing, together with any missing
// folder above it, each with mode 0700 (under the process's file-creation mask, which is left
// alone), as the XDG rules ask of a base folder that has to be made. True when path names a folder
// (or a link to one) afterwards. False when it does not: errno says why (ENOTDIR when a file is in
// the way, ENOENT for an empty path); folders made before the failure stay.
bool CreateBaseFolderIfMissing(const StrBuf* path);

// Creates the last level of path with mode 0755 (under the process's file-creation mask, which
// is left alone) when nothing exists at path. True when path names a folder (or a link to one)
// afterwards. False when it does not: errno says why (ENOTDIR when a file is in the way, ENOENT
// when the folder above is missing or the path is empty).
bool CreateFolderIfMissing(const StrBuf* path);
