// The plug-in with its editor built on a GUI object that loads the images from the built bundle, for
// the tests of what the plug-in's handler and hooks make the editor show.
#pragma once

#include <gtest/gtest.h>

#include "core/IParam.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"
#include "tests/editor/BundleImagesGui.h"

// The editor built (mode 0), every value pushed and the display rules applied, as the constructor
// does on a GUI object that finds the images.
class OstrelWithEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = new Ostrel();
        gui = new editortest::BundleImagesGui(plug);
        plug->ConnectGraphics(gui);
        plug->LayoutEditor(gui, 0);
        for (int i = 0; i < plug->NParams(); ++i)
            gui->UpdateParamControls(i, plug->GetParam(i)->CurrentNormalized(), true);
        plug->UpdateControlVisibility();
    }
    void TearDown() override { delete plug; }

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

    Ostrel* plug = nullptr;
    editortest::BundleImagesGui* gui = nullptr;
};
