// What each of the editor's image files shows: one painter per file, frame by frame.
#pragma once

#include "editor/EditorImageTable.h"
#include "tools/imagegen/Canvas.h"

namespace ImageCatalog {

// Draws frame (counted from 0, value order) of the entry's image into a canvas of one frame's size.
// False, with nothing drawn, for a file that has no painter.
bool DrawFrame(const EditorImageTable::Entry& entry, int frame, Canvas& canvas);

// True for the first entry of each file: the entries that name a file to generate.
bool IsFirstOfFile(const EditorImageTable::Entry& entry);

} // namespace ImageCatalog
