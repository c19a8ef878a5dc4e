// Every image the editor names loads from the built bundle, at the size its table gives, and its
// header alone tells that size and that it can be drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/EditorImageTable.h"
#include "gui/framework/SharedImageCache.h"
#include "gui/mac/IGraphicsMac.h"
#include "gui/mac/ResourcePngLookup.h"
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

TEST(BundleImages, EveryEditorImageSizeComesFromItsHeaderWithoutDecoding)
{
    SharedImageCache cache;
    for (const EditorImageTable::Entry& entry : EditorImageTable::kEntries) {
        const std::string name = std::string(EditorImageTable::kLoadPrefix) + entry.file;
        SharedImage* image = cache.Open(ResourcePngLookup::Find(OSTREL_BUNDLE_RESOURCES, name.c_str()));
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->Width(), entry.PixelWidth()) << name;
        EXPECT_EQ(image->Height(), entry.PixelHeight()) << name;
        // Written in bands: asking whether it can be drawn, as the editor does when it opens,
        // decodes nothing.
        EXPECT_TRUE(image->Drawable()) << name;
    }
    EXPECT_EQ(cache.Decodes(), 0);
}
#endif
