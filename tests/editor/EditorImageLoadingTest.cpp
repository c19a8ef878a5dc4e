// The editor's images as the build loads them: only what the window shows is ever decoded or scaled
// (a frame at a time, hidden themes and panels not at all), and a file declaring far more pixels than
// its place holds is refused like a missing one.
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "editor/EditorImageTable.h"
#include "gui/controls/IBitmapControlExt.h"
#include "gui/framework/SharedImage.h"
#include "tests/editor/EditorFixture.h"
#include "tests/support/CopyFiles.h"
#include "tests/support/TempDir.h"

namespace editortest {
namespace {

// The image controls that show the resource id.
std::vector<const IBitmapControlExt*> ShowingImage(const IGraphics& gui, int id)
{
    std::vector<const IBitmapControlExt*> found;
    for (int i = 0; i < gui.NControls(); ++i) {
        const auto* image = dynamic_cast<const IBitmapControlExt*>(gui.GetControl(i));
        if (image && image->DisplayedImageId() == id)
            found.push_back(image);
    }
    return found;
}

TEST_F(EditorTest, OnlyWhatTheWindowShowsIsScaledAndOnlyWhenItIsDrawn)
{
    // The first opening's rescale at 100 %.
    Layout(1);
    const EditorControlMap& map = Map();
    for (int theme = 0; theme < EditorControlMap::kNumThemes; ++theme) {
        const auto* background = dynamic_cast<const IBitmapControlExt*>(Control(map.ThemeBackgrounds[theme]));
        ASSERT_NE(background, nullptr);
        ASSERT_NE(background->CurrentImage().mImage, nullptr);
        EXPECT_EQ(background->CurrentImage().W, 836) << theme;
        EXPECT_EQ(background->CurrentImage().mImage->BandsMade(), 0)
            << "theme " << theme << ": sized, not scaled";
    }
    IRECT all(0, 0, gui->Width(), gui->Height());
    gui->DrawControls(&all);
    for (int theme = 0; theme < EditorControlMap::kNumThemes; ++theme) {
        const auto* background = dynamic_cast<const IBitmapControlExt*>(Control(map.ThemeBackgrounds[theme]));
        EXPECT_EQ(background->CurrentImage().mImage->BandsMade(), theme == 0 ? 1 : 0) << "theme " << theme;
    }
    // The compressor's panel is shown, the gates' are not.
    const auto compressor = ShowingImage(*gui, kImgCompOverlay);
    const auto gate = ShowingImage(*gui, kImgGateOverlay);
    ASSERT_FALSE(compressor.empty());
    ASSERT_FALSE(gate.empty());
    EXPECT_EQ(compressor[0]->CurrentImage().mImage->BandsMade(), 1);
    for (const IBitmapControlExt* overlay : gate) {
        ASSERT_TRUE(overlay->IsHidden());
        EXPECT_EQ(overlay->CurrentImage().mImage->BandsMade(), 0);
    }
    // Showing a gate's panel scales its overlay then.
    Host(kModule_DisplayMode, 0);
    gui->DrawControls(&all);
    EXPECT_EQ(gate[0]->CurrentImage().mImage->BandsMade(), 1);
}

// A PNG file whose header declares width x height, with next to no image data behind it.
void WritePngDeclaring(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const std::string& data) {
        const auto put32 = [&png](std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                png += char((v >> shift) & 0xff);
        };
        put32(std::uint32_t(data.size()));
        const std::string body = std::string(type, 4) + data;
        png += body;
        put32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string header;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((v >> shift) & 0xff);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", std::string("\x78\x01\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", "");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
}

TEST(EditorImageFiles, AnImageDeclaringFarMoreThanItsTableSizeIsRefusedLikeAMissingOne)
{
    // The bundle's images, but the default theme's background declares 20000 x 20000 pixels.
    ostrel::test::TempDir resources("hugeimage");
    ASSERT_EQ(ostrel::test::CopyFiles(std::string(OSTREL_BUNDLE_RESOURCES) + "/img", resources.File("img")),
              "");
    WritePngDeclaring(resources.File("img/BG_default.png"), 20000, 20000);
    ParamOnlyPlugin plug;
    auto* gui = new BundleImagesGui(&plug, resources.Path());
    plug.ConnectGraphics(gui);
    OstrelEditor editor;
    OstrelEditor::BuildContext context;
    context.plug = &plug;
    editor.Layout(gui, 0, context);
    const EditorControlMap& map = editor.ControlMap();
    const auto* refused = dynamic_cast<const IBitmapControlExt*>(gui->GetControl(map.ThemeBackgrounds[0]));
    const auto* kept = dynamic_cast<const IBitmapControlExt*>(gui->GetControl(map.ThemeBackgrounds[1]));
    ASSERT_NE(refused, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(refused->CurrentImage().Empty());
    EXPECT_EQ(refused->CurrentImage().W, 0);
    EXPECT_TRUE(refused->GetRECT().Empty());
    EXPECT_EQ(kept->CurrentImage().W, 1672);
    editor.Layout(gui, 1, context);
    EXPECT_TRUE(refused->CurrentImage().Empty()) << "still refused once rescaled";
    EXPECT_EQ(kept->CurrentImage().W, 836);
}

} // namespace
} // namespace editortest
