// Film strips: one canvas per frame, copied into the strip as straight-alpha pixels.
#include "tools/imagegen/FilmStrip.h"

#include <cstring>

#include "tools/imagegen/Canvas.h"
#include "tools/imagegen/ImageCatalog.h"

namespace FilmStrip {

std::unique_ptr<RasterMemBitmap> Render(const EditorImageTable::Entry& entry)
{
    auto strip = std::make_unique<RasterMemBitmap>(entry.PixelWidth(), entry.PixelHeight());
    if (strip->GetBits() == nullptr) {
        return nullptr;
    }
    const int framePixels = entry.frameHeight * EditorImageTable::kPixelsPerUnit;
    for (int frame = 0; frame < entry.frames; ++frame) {
        Canvas canvas(entry.frameWidth, entry.frameHeight, EditorImageTable::kPixelsPerUnit);
        if (!ImageCatalog::DrawFrame(entry, frame, canvas)) {
            return nullptr;
        }
        // The canvas's bytes are A, R, G, B per pixel: the raster kit's pixel form in memory.
        const std::vector<std::uint8_t> bytes = canvas.ToArgb();
        const std::size_t rowBytes = static_cast<std::size_t>(canvas.Width()) * sizeof(RasterPixel);
        for (int row = 0; row < framePixels; ++row) {
            std::memcpy(strip->Row(frame * framePixels + row), bytes.data() + row * rowBytes, rowBytes);
        }
    }
    return strip;
}

} // namespace FilmStrip
