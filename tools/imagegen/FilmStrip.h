// An image file's pixels: every frame drawn at the image scale and stacked top to bottom.
#pragma once

#include <memory>

#include "editor/EditorImageTable.h"
#include "platform/raster/RasterBitmap.h"

namespace FilmStrip {

// The entry's image, frames in value order from the top. Null when the file has no painter or the
// bitmap cannot be made.
std::unique_ptr<RasterMemBitmap> Render(const EditorImageTable::Entry& entry);

} // namespace FilmStrip
