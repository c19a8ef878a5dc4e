// A plug-in whose editor is built on a GUI object that loads the images from the built bundle, with
// what a test needs to find and describe its controls.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/IParam.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "gui/mac/IGraphicsMac.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/plugin/OstrelProbe.h"

namespace editortest {

// The editor's GUI object without a window: images come from the built bundle's resources, or from
// another resource folder.
class BundleImagesGui : public IGraphics {
public:
    explicit BundleImagesGui(PluginBase* plug, std::string resources = OSTREL_BUNDLE_RESOURCES)
        : IGraphics(plug, 836, 740, 60), mResources(std::move(resources))
    {
    }
    RasterBitmap* LoadBundleImage(int, const char* name) override
    {
        return IGraphicsMac::LoadResourcePNG(mResources, name);
    }
    std::string FindBundleImageFile(int id, const char* name) override
    {
        loadedIds.insert(id);
        return IGraphicsMac::FindResourcePNG(mResources, name);
    }
    // Every size the plug-in asked the window for, in order.
    bool ResizeGUI(int width, int height, bool keepControls) override
    {
        resizes.emplace_back(width, height);
        return IGraphics::ResizeGUI(width, height, keepControls);
    }
    std::vector<std::pair<int, int>> resizes;
    // Every resource id whose file was looked up (once per id: the cache keeps it).
    std::set<int> loadedIds;

private:
    std::string mResources;
};

// The plug-in with its editor built (mode 0), every value pushed and the display rules applied, as
// the constructor does on a GUI object that finds the images.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = new Ostrel();
        gui = new BundleImagesGui(plug);
        plug->ConnectGraphics(gui);
        plug->LayoutEditor(gui, 0);
        PushValues();
        plug->UpdateControlVisibility();
    }
    void TearDown() override { delete plug; }

    void PushValues()
    {
        for (int i = 0; i < plug->NParams(); ++i)
            gui->UpdateParamControls(i, plug->GetParam(i)->CurrentNormalized(), true);
    }
    // A host change of a parameter: controls follow, the handler runs.
    void Host(int index, double plain)
    {
        RecMutex::Guard lock(plug->PluginLock());
        gui->UpdateParamControls(index, plain, false);
        plug->GetParam(index)->SetValue(plain);
        plug->ParamChanged(index);
    }

    IControl* Control(int index) const { return gui->GetControl(index); }
    const EditorControlMap& Map() const { return plug->Editor().ControlMap(); }
    // The resource id of the image a control shows; 0 for a control without one.
    int ImageId(int index) const { return Control(index)->DisplayedImageId(); }
    // The control's class name without namespace or length prefix.
    std::string ClassOf(int index) const { return ClassName(typeid(*Control(index)).name()); }
    static std::string ClassName(const char* mangled)
    {
        std::string s = mangled;
        size_t i = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        return s.substr(i);
    }

    Ostrel* plug = nullptr;
    BundleImagesGui* gui = nullptr;
};

} // namespace editortest
