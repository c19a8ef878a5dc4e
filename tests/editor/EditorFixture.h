// The editor built over a parameter-only plug-in on a GUI object that loads the images from the built
// bundle, driven by the plain values the plug-in hands it, with what a test needs to find and
// describe its controls.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <typeinfo>

#include "core/IParam.h"
#include "editor/OstrelEditor.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "model/ParameterTable.h"
#include "tests/editor/BundleImagesGui.h"
#include "tests/editor/ParamOnlyPlugin.h"

namespace editortest {

// The settings a plug-in whose settings are its parameter values hands the editor. A de-esser
// expands below a ratio of exactly 1 here; how the plug-in reads a ratio near 1 is its own test.
inline OstrelEditor::View ViewOf(const PluginBase& plug)
{
    // A parameter's plain value; one the plug-in does not have fails the test and reads as 0.
    const auto plain = [&plug](int index) {
        const IParam* param = plug.GetParam(index);
        if (!param) {
            ADD_FAILURE() << "the plug-in has no parameter " << index;
            return 0.0;
        }
        return param->Value();
    };
    const auto value = [&plain](int index) { return int(plain(index)); };
    OstrelEditor::View v;
    v.eqDisplayMode = value(kEQ_DisplayMode);
    v.moduleDisplayMode = value(kModule_DisplayMode);
    v.theme = value(kTheme);
    v.bypassed = value(kBypass_offon) != 0;
    v.meterMode = value(kMeter_mode);
    v.meterDisplayMode = value(kMeter_DisplayMode);
    v.saturationMode = value(kSat_mode);
    v.deesserExpansion[0] = plain(kDees0_Ratio) < 1.0;
    v.deesserExpansion[1] = plain(kDees1_Ratio) < 1.0;
    for (int slot = 0; slot < OstrelEditor::kNumRoutingSlots; ++slot)
        v.processingOrder[slot] = value(kRoutingPos0 + slot);
    for (int m = 0; m < kNumModuleIds; ++m) {
        const int on = ParameterTable::ParamOf(m, ParameterTable::Rule::ModuleOn);
        const int solo = ParameterTable::ParamOf(m, ParameterTable::Rule::ModuleSolo);
        // The input meter has no switch: it always runs.
        v.moduleOn[m] = on < 0 || value(on) != 0;
        v.moduleSolo[m] = solo >= 0 && value(solo) != 0;
    }
    return v;
}

// The editor built (mode 0) at 100 %, every value pushed and the display rules applied to the view of
// the parameters' defaults.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plug = std::make_unique<ParamOnlyPlugin>();
        gui = new BundleImagesGui(plug.get());
        plug->ConnectGraphics(gui);
        Layout(0);
        PushValues();
        view = ViewOf(*plug);
        Show();
    }
    void TearDown() override
    {
        // The plug-in deletes its GUI object.
        plug.reset();
        gui = nullptr;
    }

    // Builds (mode 0) or rescales (mode 1) at the scale.
    void Layout(int mode, double scale = 1.0)
    {
        OstrelEditor::BuildContext context;
        context.plug = plug.get();
        context.scaleX = context.scaleY = scale;
        editor.Layout(gui, mode, context);
    }
    void PushValues()
    {
        for (int i = 0; i < plug->NParams(); ++i)
            gui->UpdateParamControls(i, plug->GetParam(i)->CurrentNormalized(), true);
    }
    // The display rules and the routing column for the view.
    void Show() { editor.UpdateVisibility(gui, view); }
    // A host change of a parameter: the controls follow, and the editor shows the parameters' view.
    void Host(int index, double plain)
    {
        gui->UpdateParamControls(index, plain, false);
        plug->GetParam(index)->SetValue(plain);
        view = ViewOf(*plug);
        Show();
    }

    IControl* Control(int index) const { return gui->GetControl(index); }
    const EditorControlMap& Map() const { return editor.ControlMap(); }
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

    OstrelEditor editor;
    std::unique_ptr<ParamOnlyPlugin> plug;
    BundleImagesGui* gui = nullptr;
    OstrelEditor::View view;
};

} // namespace editortest
