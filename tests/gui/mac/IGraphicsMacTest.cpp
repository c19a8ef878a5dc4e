// The GUI object's bundle folder answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/mac/IGraphicsMac.h"
#include "gui/mac/ResourcePngLookup.h"
#include "platform/raster/RasterBitmap.h"
#include "platform/raster/RasterPng.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

// The answer ends with the slash in front of the bundle's name, so a bundle directly under the
// root gives "/" and not an empty folder.
TEST(IGraphicsMac, PluginFolderIsTheFolderHoldingTheBundle)
{
    StrBuf folder("unchanged");
    EXPECT_TRUE(IGraphicsMac::PluginFolderOf("/opt/plugins/Ostrel.bundle", &folder));
    EXPECT_STREQ(folder.Get(), "/opt/plugins/");
    EXPECT_TRUE(IGraphicsMac::PluginFolderOf("/Ostrel.bundle", &folder));
    EXPECT_STREQ(folder.Get(), "/");
}

TEST(IGraphicsMac, NoBundleLeavesTheFolderUnchanged)
{
    StrBuf folder("unchanged");
    // An empty path is refused with false, and the caller's buffer must keep its old text.
    EXPECT_FALSE(IGraphicsMac::PluginFolderOf("", &folder));
    EXPECT_STREQ(folder.Get(), "unchanged");

    // A test program is no bundle; without an identifier no bundle is looked for at all.
    IGraphicsMac gui(nullptr, 836, 740, 60);
    // Asked twice to reach both failures: first with no identifier set, then with an identifier
    // for which no bundle is found.
    gui.GetPluginFolder(&folder);
    EXPECT_STREQ(folder.Get(), "unchanged");
    gui.SetBundleID(IGraphicsMac::kBundleIdentifier);
    gui.GetPluginFolder(&folder);
    EXPECT_STREQ(folder.Get(), "unchanged");
}

TEST(IGraphicsMac, FolderQueries)
{
    ostrel::test::TempDir dir("folders");
    ostrel::test::ScopedEnv home("HOME", "/home/someone");
    // The support folder is expected to be exactly this directory, with no subfolder or slash
    // added.
    ostrel::test::ScopedEnv data("XDG_DATA_HOME", dir.Path().c_str());
    IGraphicsMac gui(nullptr, 836, 740, 60);
    StrBuf folder("unchanged");
    gui.GetDesktopFolder(&folder);
    EXPECT_STREQ(folder.Get(), "/home/someone/Desktop");
    gui.GetAppSupportFolder(&folder);
    EXPECT_EQ(std::string(folder.Get()), dir.Path());
    // A test program is no bundle: the executable path stays as it was.
    gui.SetBundleID(IGraphicsMac::kBundleIdentifier);
    StrBuf path("unchanged");
    gui.GetExecutablePath(&path);
    EXPECT_STREQ(path.Get(), "unchanged");
    // With no home directory there is no Desktop path to build, so path must still hold the text
    // it had before. This object is declared after home and is therefore destroyed before it.
    ostrel::test::ScopedEnv noHome("HOME", nullptr);
    gui.GetDesktopFolder(&path);
    EXPECT_STREQ(path.Get(), "unchanged");
}

TEST(IGraphicsMac, BundleImagesNeedAPngNameAndABundle)
{
    ostrel::test::TempDir dir("resources");
    // Each name fails in its own way: null, empty, no extension, another extension, no dot,
    // nothing before the dot, and a trailing slash that leaves no last component. The cast gives
    // the braced list one element type; a bare nullptr beside string literals would not compile.
    for (const char* name :
         {static_cast<const char*>(nullptr), "", "knob", "knob.jpg", "png", ".png", "dir.png/"})
        EXPECT_EQ(IGraphicsMac::LoadResourcePNG(dir.Path(), name), nullptr) << (name ? name : "(null)");
    // Here the name is good and the folder or bundle identifier is the part that is empty or null.
    EXPECT_EQ(IGraphicsMac::LoadResourcePNG("", "knob.png"), nullptr);
    EXPECT_EQ(IGraphicsMac::LoadBundlePNG("", "knob.png"), nullptr);
    EXPECT_EQ(IGraphicsMac::LoadBundlePNG(nullptr, "knob.png"), nullptr);
    // No bundle around a test program: nothing is found, and the GUI object's cache gives an
    // empty reference.
    IGraphicsMac gui(nullptr, 836, 740, 60);
    gui.SetBundleID(IGraphicsMac::kBundleIdentifier);
    EXPECT_TRUE(gui.LoadBitmap(1, "resources/img/knob.png").Empty());
    EXPECT_EQ(gui.FindBundleImageFile(1, "resources/img/knob.png"), "");
}

TEST(IGraphicsMac, BundleImagesAreFoundByTheirLastPathComponent)
{
    ostrel::test::TempDir dir("resources");
    std::filesystem::create_directories(dir.File("img"));
    // The widths differ, 2 against 4, so the width of a loaded image tells which picture was
    // found.
    RasterMemBitmap knob(2, 3), background(4, 1);
    knob.Row(0)[0] = RasterColor(128, 1, 2, 3);
    background.Row(0)[3] = RasterColor(255, 9, 8, 7);
    ASSERT_TRUE(RasterWritePNG(&knob, dir.File("knob.png").c_str()));
    ASSERT_TRUE(RasterWritePNG(&background, dir.File("img/bg.png").c_str()));
    // Both knob files hold the same picture, so only the path from Find shows which one was
    // picked.
    ASSERT_TRUE(RasterWritePNG(&knob, dir.File("img/knob.png").c_str()));
    struct Case {
        const char* name;
        int width; // 0: not found
        const char* file;
    };
    // Folders in the asked name are ignored and the extension matches in either case.
    // "img/knob.png" therefore gives the knob.png at the top, although img holds one too.
    const Case cases[] = {{"resources/img/bg.png", 4, "img/bg.png"},
                          {"bg.PNG", 4, "img/bg.png"},
                          {"../../elsewhere/bg.Png", 4, "img/bg.png"},
                          {"knob.png", 2, "knob.png"},
                          {"img/knob.png", 2, "knob.png"},
                          {"missing.png", 0, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResourcePngLookup::Find(dir.Path(), c.name), c.width ? dir.File(c.file) : "") << c.name;
        std::unique_ptr<RasterBitmap> loaded(IGraphicsMac::LoadResourcePNG(dir.Path(), c.name));
        if (c.width == 0) {
            EXPECT_EQ(loaded, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(loaded, nullptr) << c.name;
        EXPECT_EQ(loaded->GetWidth(), c.width) << c.name;
    }
    std::unique_ptr<RasterBitmap> bg(IGraphicsMac::LoadResourcePNG(dir.Path(), "bg.png"));
    // One opaque pixel compared by value shows that the colour channels keep their order through
    // writing and loading.
    EXPECT_EQ(bg->Row(0)[3], RasterColor(255, 9, 8, 7));
}
