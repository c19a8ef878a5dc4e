// Every image the editor names loads from the built bundle, at the size its table gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/EditorImageTable.h"
#include "gui/mac/IGraphicsMac.h"
#include "platform/raster/RasterBitmap.h"

#ifdef OSTREL_BUNDLE_RESOURCES
TEST(BundleImages, EveryEditorImageLoadsAtItsTableSize)
{
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        const std::string name = std::string(EditorImageTable::kLoadPrefix) + entry.file;
        std::unique_ptr<RasterBitmap> image(
            IGraphicsMac::LoadResourcePNG(OSTREL_BUNDLE_RESOURCES, name.c_str()));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->GetWidth(), entry.PixelWidth()) << name;
        EXPECT_EQ(image->GetHeight(), entry.PixelHeight()) << name;
    }
}
#endif
