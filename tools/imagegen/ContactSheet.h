// A sheet of every generated image at 100 % for people to look at, with mock-ups of the assembled window.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/raster/RasterBitmap.h"

namespace ContactSheet {

// The generated images by file name.
using Images = std::map<std::string, std::unique_ptr<RasterMemBitmap>>;

// The window as the editor assembles it, at 100 % (scale 1) or 200 % (scale 2): the theme's background
// (0 to 3), one module panel (the "Module Display Mode" value 0 to 8) and the controls in sample states.
std::unique_ptr<RasterMemBitmap> Mockup(const Images& images, int theme, int modulePanel, int scale = 1);

// Four mock-ups (one per theme, different panels) above every image with its name, each at 100 %:
// single frames whole, film strips as a row of sampled frames.
std::unique_ptr<RasterMemBitmap> Sheet(const Images& images);

} // namespace ContactSheet
