// The user's folders that the plug-in keeps its preset files in, usable without a GUI object.
#pragma once

class StrBuf;

// The user's Application Support folder: $XDG_DATA_HOME, else $HOME/.local/share, as given (no
// "/" is added or removed). Relative settings are ignored, as the XDG rules ask. With no usable
// setting the folder is emptied, so callers can tell that there is none.
void GetUserAppSupportFolder(StrBuf* folder);

// Creates the last level of path with mode 0755 (under the process's file-creation mask, which
// is left alone) when nothing exists at path. Failures are not reported: later saves into the
// folder fail and later loads from it find nothing.
void CreateFolderIfMissing(const StrBuf* path);
