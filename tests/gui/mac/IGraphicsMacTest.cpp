// The GUI object's bundle folder answers.
#include <gtest/gtest.h>

#include "gui/mac/IGraphicsMac.h"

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
    EXPECT_FALSE(IGraphicsMac::PluginFolderOf("", &folder));
    EXPECT_STREQ(folder.Get(), "unchanged");

    // A test program is no bundle; without an identifier no bundle is looked for at all.
    IGraphicsMac gui(nullptr, 836, 740, 60);
    gui.GetPluginFolder(&folder);
    EXPECT_STREQ(folder.Get(), "unchanged");
    gui.SetBundleID(IGraphicsMac::kBundleIdentifier);
    gui.GetPluginFolder(&folder);
    EXPECT_STREQ(folder.Get(), "unchanged");
}
