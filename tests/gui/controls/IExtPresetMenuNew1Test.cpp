// The preset strip's own rules: names shortened for its field, and the user presets it lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/controls/IExtPresetMenuNew1.h"
#include "tests/gui/controls/MenuScriptGui.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using ostrel::test::TempDir;

void Touch(const std::string& path, const std::string& text = "")
{
    std::ofstream(path) << text;
}

TEST(ShortenName, CutsOnCodePointsAtTheMaximum)
{
    struct Case {
        const char* name;
        int maximum;
        const char* shown;
    } cases[] = {
        {"Analog fresh up", 15, "Analo ... sh up"},
        {"Fourteen chars", 15, "Fourteen chars"},
        {"A much longer preset name", 15, "A muc ...  name"},
        {"Ännäßöü fresh üp", 15, "Ännäß ... sh üp"},
        {"Analog fresh up", 6, "Analog fresh up"},
        {"Analog", 7, "Analog"},
        {"Analogx", 7, "A ... x"},
    };
    for (const Case& c : cases) {
        const StrBuf name(c.name);
        EXPECT_STREQ(IExtPresetMenuNew1::ShortenName(&name, c.maximum).Get(), c.shown) << c.name;
    }
}

TEST(PresetBrowserList, UserListShowsRegularPresetFilesInNameOrder)
{
    TempDir folder("presets");
    ostrel::test::ScopedEnv collate("LC_COLLATE", "C");
    for (const char* name : {"b.vlp", "a.vlp", "notes.txt", "c.vlp.bak", "B.vlp"})
        Touch(folder.File(name));
    mkdir(folder.File("d.vlp").c_str(), 0755);
    ASSERT_EQ(symlink(folder.File("a.vlp").c_str(), folder.File("e.vlp").c_str()), 0);
    IPopupMenu menu;
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&menu, (folder.Path() + "/").c_str(), ".vlp", 20), 4);
    std::vector<std::string> items;
    MenuScriptGui::Describe(menu, items);
    EXPECT_EQ(items, (std::vector<std::string>{"B", "a", "b", "c.vlp"}));

    TempDir many("many");
    for (int i = 0; i < 30; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.vlp", i);
        Touch(many.File(name));
    }
    IPopupMenu long_list;
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&long_list, many.Path().c_str(), ".vlp", 20), 21);
    EXPECT_STREQ(long_list.GetItemText(20), "p20");
    IPopupMenu none;
    EXPECT_EQ(IExtPresetMenuNew1::ListUserPresets(&none, folder.File("missing").c_str(), ".vlp", 20), 0);
}

} // namespace
