// User folders, the preset manager and the default preset file across plug-in instances, and what the
// plug-in's "Save as Default" tells the user through the editor's preset strip.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "gui/framework/IPopupMenu.h"
#include "model/GuiCommand.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "plugin/PluginPathes.h"
#include "plugin/PluginPresetmanager.h"
#include "support/FolderEntries.h"
#include "support/ReadWholeFile.h"
#include "support/RootOnly.h"
#include "support/ScopedEnv.h"
#include "support/ScopedUmask.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"
#include "support/UnprivilegedBuild.h"
#include "tests/core/StateTestPlugin.h"
#include "tests/editor/BundleImagesGui.h"

namespace {

using ostrel::test::ScopedEnv;
using ostrel::test::TempDir;
using P = StateTestPlugin;

// Builds like the plug-in constructor: folders, preset manager, default file, working preset.
class FolderPlugin : public StateTestPlugin, public PluginPathes, public PluginPresetmanager {
public:
    FolderPlugin()
    {
        SetPathesOwner(this);
        InitUserFolders();
        Configure(this, UserFolder(), HostFolder());
        mLoaded = LoadDefaultPresetFile(true);
        MakePresetFromNamedParams(CurrentPresetName().Get(), {});
    }
    bool mLoaded = false;
};

class DefaultPreset : public ::testing::Test {
protected:
    std::string HostFolder() const { return mData.Path() + "/Ostrel/RTAS/"; }
    std::string DefaultFile() const { return HostFolder() + "default.vlp"; }

    TempDir mData{"appsupport"};
    ScopedEnv mEnv{"XDG_DATA_HOME", mData.Path().c_str()};
};

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The plug-in's editor on a GUI object whose menus choose by item text and whose alerts are recorded
// with whether the plug-in lock was free while they were up.
class AlertRecordingGui : public editortest::BundleImagesGui {
public:
    using BundleImagesGui::BundleImagesGui;

    IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT*) override
    {
        for (int i = 0; i < menu->GetNItems(); ++i)
            if (mPick == menu->GetItemText(i)) {
                menu->SetChosenItemIdx(i);
                return menu;
            }
        return nullptr;
    }
    int ShowAlert(const char* text, const char* caption, int) override
    {
        mAlerts.push_back(std::string(caption) + ": " + text);
        // An alert is a modal loop: another thread (the audio) must get the lock meanwhile.
        bool free = false;
        std::thread other([&] {
            RecMutex& lock = GetPlug()->PluginLock();
            free = lock.TryLock();
            if (free)
                lock.Unlock();
        });
        other.join();
        mLockFreeDuringAlerts = mLockFreeDuringAlerts && free;
        return 1;
    }

    std::string mPick;
    std::vector<std::string> mAlerts;
    bool mLockFreeDuringAlerts = true;
};

// Chooses the item of the preset strip's menu, as a click on the strip's presets button does.
void ChooseInPresetMenu(AlertRecordingGui& gui, const char* item)
{
    gui.mPick = item;
    const IMouseMod left(true);
    gui.OnMouseDown(300, 15, &left);
    gui.OnMouseUp(300, 15, &left);
}

} // namespace

TEST_F(DefaultPreset, FirstStartCreatesTheFoldersAndStartsFromDefaults)
{
    const mode_t oldMask = umask(022);
    FolderPlugin plug;
    umask(oldMask);
    EXPECT_STREQ(plug.UserFolder().Get(), (mData.Path() + "/Ostrel/").c_str());
    EXPECT_STREQ(plug.HostFolder().Get(), HostFolder().c_str());
    EXPECT_STREQ(plug.PresetHostFolder().Get(), HostFolder().c_str());
    EXPECT_EQ(ModeOf(mData.Path() + "/Ostrel"), 0755u);
    EXPECT_EQ(ModeOf(HostFolder()), 0755u);
    EXPECT_FALSE(plug.mLoaded);
    EXPECT_STREQ(plug.CurrentPresetName().Get(), "Init");
    EXPECT_STREQ(plug.PresetName(0).Get(), "Init");
    EXPECT_EQ(plug.Value(P::kRatio), 4.0);
    EXPECT_EQ(plug.FactoryPresetCount(), 0);
    EXPECT_STREQ(plug.DefaultPreset()->mName, "empty 0");
}

TEST_F(DefaultPreset, SaveAsDefaultCarriesEverySettingToTheNextInstance)
{
    {
        FolderPlugin first;
        first.Set(P::kBypass, 1.0); // a global setting travels too
        first.Set(P::kRatio, 7.5);
        first.RenamePreset(0, "Vocal Chain");
        first.SaveDefaultPresetFile(first.HostFolder());
        first.Set(P::kRatio, 9.0);
        first.SaveDefaultPresetFile(first.HostFolder());
    }
    FolderPlugin second;
    EXPECT_TRUE(second.mLoaded);
    EXPECT_EQ(second.Value(P::kBypass), 1.0);
    EXPECT_EQ(second.Value(P::kRatio), 9.0) << "the second save replaced the first";
    EXPECT_STREQ(second.CurrentPresetName().Get(), "Vocal Chain");
    EXPECT_STREQ(second.PresetName(0).Get(), "Vocal Chain");
    EXPECT_TRUE(second.mChanged.empty()) << "loading the default file runs no handler";
}

TEST_F(DefaultPreset, RefusedDefaultFilesLeaveDefaultsAndInit)
{
    std::filesystem::create_directories(HostFolder());
    const std::string identity = "<PluginVendor>Velmorande</PluginVendor><PluginVersion>1</PluginVersion>";
    const std::string volume = "<Param name=\"Comp0 Ratio\" val=\"12\" />";
    const std::string texts[] = {
        "<PresetXMLTree>" + identity + "<PluginName>Other</PluginName><Preset name=\"X\"><Parameter>" +
            volume + "</Parameter></Preset></PresetXMLTree>",
        "<PresetXMLTree>" + identity + "<PluginName>Ostrel</PluginName><Preset name=\"X\"><Parameter>" +
            volume + "<Other />" + volume + "</Parameter></Preset></PresetXMLTree>",
    };
    for (const std::string& text : texts) {
        std::ofstream(DefaultFile(), std::ios::binary) << text;
        FolderPlugin plug;
        EXPECT_FALSE(plug.mLoaded);
        EXPECT_EQ(plug.Value(P::kRatio), 4.0);
        EXPECT_STREQ(plug.CurrentPresetName().Get(), "Init");
    }
}

TEST_F(DefaultPreset, SaveAsDefaultFollowsALinkAndLeavesAFifoAlone)
{
    {
        FolderPlugin plug; // makes the folders
    }
    TempDir elsewhere("elsewhere");
    const std::string real = elsewhere.File("mine.vlp");
    ASSERT_EQ(symlink(real.c_str(), DefaultFile().c_str()), 0);
    {
        FolderPlugin plug;
        plug.Set(P::kRatio, 7.0);
        plug.SaveDefaultPresetFile(plug.HostFolder());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(DefaultFile()));
    EXPECT_TRUE(std::filesystem::is_regular_file(real));
    {
        FolderPlugin plug;
        EXPECT_TRUE(plug.mLoaded);
        EXPECT_EQ(plug.Value(P::kRatio), 7.0);
    }

    ASSERT_EQ(unlink(DefaultFile().c_str()), 0);
    ASSERT_EQ(ostrel::test::MakeSpecial(ostrel::test::Special::kFifo, DefaultFile()), DefaultFile());
    FolderPlugin plug; // the start-up load refuses the FIFO instead of waiting on it
    EXPECT_FALSE(plug.mLoaded);
    plug.SaveDefaultPresetFile(plug.HostFolder());
    EXPECT_TRUE(ostrel::test::IsSpecial(ostrel::test::Special::kFifo, DefaultFile()));
}

TEST_F(DefaultPreset, LoadFalseChangesNothing)
{
    FolderPlugin plug;
    plug.SaveDefaultPresetFile(plug.HostFolder());
    plug.Configure(&plug, plug.UserFolder(), plug.HostFolder());
    StrBuf before = plug.CurrentPresetName();
    EXPECT_FALSE(plug.LoadDefaultPresetFile(false));
    EXPECT_STREQ(plug.CurrentPresetName().Get(), before.Get());
}

TEST_F(DefaultPreset, TrailingSlashInTheAppSupportFolderIsNotDoubled)
{
    ScopedEnv slash("XDG_DATA_HOME", (mData.Path() + "/").c_str());
    FolderPlugin plug;
    EXPECT_STREQ(plug.UserFolder().Get(), (mData.Path() + "/Ostrel/").c_str());
}

TEST_F(DefaultPreset, WithoutAppSupportFolderNothingIsCreatedAndDefaultsFailCleanly)
{
    TempDir work("cwd");
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(work.Path().c_str()), 0);
    {
        ScopedEnv noData("XDG_DATA_HOME", nullptr);
        ScopedEnv noHome("HOME", nullptr);
        FolderPlugin plug;
        EXPECT_TRUE(plug.UserFolder().Empty());
        EXPECT_TRUE(plug.HostFolder().Empty());
        EXPECT_FALSE(plug.mLoaded);
        plug.SaveDefaultPresetFile(plug.HostFolder());
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.Path())) << "no default file in the working folder";
    EXPECT_FALSE(std::filesystem::exists("/Ostrel")) << "never a folder at the root";
    ASSERT_EQ(chdir(oldCwd), 0);
}

// A new account: the data folder's missing levels below an existing home, or below the existing
// parent of $XDG_DATA_HOME, are made private at the start, the plug-in's own folders as before.
TEST(PluginPathes, ANewAccountsMissingLevelsAreMadeAtTheStart)
{
    struct Case {
        const char* name;
        const char* dataHome; // below the fresh folder; null: unset
        std::vector<std::pair<const char*, mode_t>> made;
    };
    const Case cases[] = {
        {"an empty home", nullptr, {{"home/.local", 0700}, {"home/.local/share", 0700}}},
        {"a data folder that is missing", "data", {{"data", 0700}}},
    };
    for (const Case& c : cases) {
        TempDir dir("account");
        std::filesystem::create_directory(dir.File("home"));
        ScopedEnv home("HOME", dir.File("home").c_str());
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome ? dir.File(c.dataHome).c_str() : nullptr);
        const ostrel::test::ScopedUmask mask(022);
        FolderPlugin plug;
        const std::string user = plug.UserFolder().Get();
        EXPECT_EQ(user, dir.File(c.dataHome ? c.dataHome : "home/.local/share") + "/Ostrel/") << c.name;
        EXPECT_EQ(ModeOf(user), 0755u) << c.name;
        EXPECT_EQ(ModeOf(plug.HostFolder().Get()), 0755u) << c.name;
        for (const auto& [level, mode] : c.made)
            EXPECT_EQ(ModeOf(dir.File(level)), mode) << c.name << ": " << level;
    }
}

// Chosen in the preset strip, a "Save as Default" that fails is named in the same alert as a failed
// "Save Preset...", with the default file and the reason, after the handler, with the plug-in lock
// free. The folders are made again when the save needs them: once the way is clear the next save
// writes, and says nothing.
TEST(OstrelSaveAsDefault, AFailureIsNamedInAnAlertAndTheNextSaveMakesTheFolders)
{
    TempDir dir("account");
    const std::string data = dir.File("data");
    std::ofstream(data) << "not a folder";
    ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    const ostrel::test::ScopedUmask mask(022);
    auto plug = std::make_unique<Ostrel>();
    auto* gui = new AlertRecordingGui(plug.get());
    plug->ConnectGraphics(gui);
    plug->LayoutEditor(gui, 0);
    plug->GetParam(kComp0_thres)->SetValue(-17.5);

    ChooseInPresetMenu(*gui, "Save as Default");
    const std::vector<std::string> alert = {"Presets: Could not save the preset file \"" + data +
                                            "/Ostrel/RTAS/default.vlp\": Not a directory."};
    EXPECT_EQ(gui->mAlerts, alert);
    EXPECT_TRUE(gui->mLockFreeDuringAlerts);
    EXPECT_TRUE(std::filesystem::is_regular_file(data)) << "nothing is made in place of the file";

    ASSERT_EQ(unlink(data.c_str()), 0);
    ChooseInPresetMenu(*gui, "Save as Default");
    EXPECT_EQ(gui->mAlerts, alert) << "the failure is told once, the success not at all";
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data + "/Ostrel"), 0755u);
    EXPECT_EQ(ModeOf(data + "/Ostrel/RTAS"), 0755u);
    auto next = std::make_unique<Ostrel>();
    EXPECT_EQ(next->GetParam(kComp0_thres)->Value(), -17.5);
}

// A home that is missing (a network home not mounted yet, most likely), or a missing folder above
// $XDG_DATA_HOME, is never made, neither at the start nor by "Save as Default", whose alert names the
// default file and the reason: nothing is made in place of what is missing.
TEST(OstrelSaveAsDefault, AMissingHomeIsNeverMadeAndTheSaveIsNamedInAnAlert)
{
    const struct {
        const char* name;
        const char* home;     // below the fresh folder
        const char* dataHome; // below the fresh folder; null: unset
        const char* file;     // the default file, below the fresh folder
    } cases[] = {
        {"a missing home", "home", nullptr, "home/.local/share/Ostrel/RTAS/default.vlp"},
        {"a data folder whose parent is missing", "", "missing/data", "missing/data/Ostrel/RTAS/default.vlp"},
    };
    for (const auto& c : cases) {
        TempDir dir("account");
        ScopedEnv home("HOME", dir.File(c.home).c_str());
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome ? dir.File(c.dataHome).c_str() : nullptr);
        auto plug = std::make_unique<Ostrel>();
        auto* gui = new AlertRecordingGui(plug.get());
        plug->ConnectGraphics(gui);
        plug->LayoutEditor(gui, 0);
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.name << ": something was made at the start";
        ChooseInPresetMenu(*gui, "Save as Default");
        const std::vector<std::string> alert = {"Presets: Could not save the preset file \"" +
                                                dir.File(c.file) + "\": No such file or directory."};
        EXPECT_EQ(gui->mAlerts, alert) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.name << ": something was made by the save";
    }
}

// A default file the save may not replace is refused and named with the reason the system would
// give, and it and the file a link leads to are left as they were: one the user made read-only (as
// the shell's ">" refuses it), another user's file that the replacement would take from them, a link
// another user planted in a shared sticky folder. Run as nobody where root's rights would hide the
// refusal; the last two need root to set up, and any other user checks the read-only file alone.
TEST(OstrelSaveAsDefault, ADefaultFileTheSaveMayNotReplaceIsNamedAndLeftAsItWas)
{
    OSTREL_NEED_UNPRIVILEGED_BUILD(OSTREL_BUNDLE_RESOURCES);
    const std::string resources = ostrel::test::ForUnprivileged(OSTREL_BUNDLE_RESOURCES);
    enum class Kind { kReadOnly, kAnotherUsers, kPlantedLink };
    const struct {
        Kind kind;
        const char* reason;
    } cases[] = {
        {Kind::kReadOnly, "Permission denied"},
        {Kind::kAnotherUsers, "Operation not permitted"},
        {Kind::kPlantedLink, "Permission denied"},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        if (c.kind != Kind::kReadOnly && geteuid() != 0) {
            skipped = true;
            continue;
        }
        TempDir dir("account");
        const std::string data = dir.File("data");
        const std::string host = data + "/Ostrel/RTAS";
        std::filesystem::create_directories(host);
        for (const std::string& folder : {dir.Path(), data, data + "/Ostrel", host})
            ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
        const std::string file = host + "/default.vlp", kept = dir.File("kept.vlp");
        std::ofstream(kept) << "protected";
        if (c.kind == Kind::kPlantedLink) {
            ASSERT_EQ(chmod(host.c_str(), 01777), 0);
            ASSERT_EQ(symlink(kept.c_str(), file.c_str()), 0);
            ASSERT_EQ(lchown(file.c_str(), 4242, 4242), 0);
        } else {
            ASSERT_EQ(rename(kept.c_str(), file.c_str()), 0);
            if (c.kind == Kind::kReadOnly) {
                ASSERT_TRUE(ostrel::test::GiveToUnprivileged(file)) << std::strerror(errno);
            } else {
                ASSERT_EQ(chown(file.c_str(), 0, ostrel::test::kNoGroup), 0);
            }
            ASSERT_EQ(chmod(file.c_str(), c.kind == Kind::kReadOnly ? 0444 : 0666), 0);
        }
        const std::string protectedFile = c.kind == Kind::kPlantedLink ? kept : file;
        const mode_t mode = ModeOf(protectedFile);
        ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        auto save = [&resources] {
            auto plug = std::make_unique<Ostrel>();
            auto* gui = new AlertRecordingGui(plug.get(), resources);
            plug->ConnectGraphics(gui);
            plug->LayoutEditor(gui, 0);
            ChooseInPresetMenu(*gui, "Save as Default");
            std::string shown;
            for (const std::string& alert : gui->mAlerts)
                shown += alert + "\n";
            return shown;
        };
        // The link is refused to root as well: the system's link protection spares no one.
        const std::string alerts =
            c.kind == Kind::kPlantedLink ? save() : ostrel::test::RunUnprivileged(save);
        EXPECT_EQ(alerts, "Presets: Could not save the preset file \"" + file + "\": " + c.reason + ".\n");
        EXPECT_EQ(ostrel::test::ReadWholeFile(protectedFile), "protected") << c.reason;
        EXPECT_EQ(ModeOf(protectedFile), mode) << c.reason;
        EXPECT_EQ(ostrel::test::FolderEntries(host), std::vector<std::string>{"default.vlp"}) << c.reason;
    }
    if (skipped)
        OSTREL_NEED_ROOT();
}
