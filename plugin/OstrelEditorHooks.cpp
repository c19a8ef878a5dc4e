// The plug-in's editor operations: each hands the editor the settings it shows and delegates.
#include "core/IParam.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/Ostrel.h"

static_assert(OstrelEditor::kNumRoutingSlots == Ostrel::kNumRoutingSlots);

bool Ostrel::DeesserShowsExpansion(int n) const
{
    const IParam* ratio = GetParam(n == 0 ? kDees0_Ratio : kDees1_Ratio);
    return ratio->DisplayedValue(mEngine.GetModules().dees[n].settings.Ratio) < 1.0;
}

OstrelEditor::View Ostrel::EditorView() const
{
    OstrelEditor::View v;
    v.eqDisplayMode = mPlugSettings.eqDisplayMode;
    v.moduleDisplayMode = mPlugSettings.moduleDisplayMode;
    v.theme = mPlugSettings.theme;
    v.bypassed = mEngine.GetSettings().bypass != 0;
    v.meterMode = mEngine.GetSettings().meterMode;
    v.meterDisplayMode = mEngine.GetSettings().meterDisplayMode;
    v.saturationMode = mEngine.GetModules().sat.settings.mode;
    for (int n = 0; n < 2; ++n) {
        v.deesserExpansion[n] = DeesserShowsExpansion(n);
    }
    for (int k = 0; k < kNumRoutingSlots; ++k) {
        v.processingOrder[k] = mEngine.ModuleAt(k);
    }
    // The input meter has no switch: it always runs.
    v.moduleOn[kModInputMeter] = true;
    for (int m = kModInputMeter + 1; m < kNumModuleIds; ++m) {
        v.moduleOn[m] = mEngine.GetModules().Strip(m).offon != 0;
        v.moduleSolo[m] = mEngine.GetModules().Strip(m).Solo != 0;
    }
    return v;
}

void Ostrel::LayoutEditor(IGraphics* graphics, int mode)
{
    OstrelEditor::BuildContext context;
    context.plug = this;
    context.scaleX = mScaleX;
    context.scaleY = mScaleY;
    context.userFolder = UserFolder().Get();
    context.defaultPreset = DefaultPreset();
    mEditor.Layout(graphics, mode, context);
}

void Ostrel::UpdateControlVisibility()
{
    IGraphics* gui = GetGUI();
    if (!gui) {
        return;
    }
    // Host, view and constructing threads all come here; the plan is shared.
    RecMutex::Guard lock(PluginLock());
    mEditor.UpdateVisibility(gui, EditorView());
}

void Ostrel::RefreshRoutingIndicators()
{
    mEditor.RefreshRoutingIndicators(GetGUI(), EditorView());
}

void Ostrel::ApplyMeterSnapshot()
{
    IGraphics* gui = GetGUI();
    if (!gui) {
        return;
    }
    if (const MeterDisplaySnapshot* s = mEngine.TakeNewestMeterSnapshot()) {
        mEditor.ShowMeterSnapshot(gui, *s);
    }
}

void Ostrel::RebuildEditor(int mode)
{
    LayoutEditor(GetGUI(), mode);
    UpdateControlVisibility();
}

void Ostrel::ResizeToScale()
{
    if (IGraphics* gui = GetGUI()) {
        gui->ResizeGUI(int(mBaseWidth * mScaleX), int(mBaseHeight * mScaleY), true);
    }
}

void Ostrel::EditorIdle()
{
    if (!mEditor.Rescaled()) {
        RebuildEditor(1);
    }
    if (mEditorOpened.load() && mRescalePending.load()) {
        ResizeToScale();
        mRescalePending.store(false);
    }
    ApplyMeterSnapshot();
}

void Ostrel::EditorOpened()
{
    // Where no host ever resizes, the controls still leave their design-size images behind.
    if (!mEditor.Rescaled()) {
        RebuildEditor(1);
    }
    if (mEditorOpened.load()) {
        return;
    }
    // Set first: a tick that comes while the window resizes finds the work done.
    mEditorOpened.store(true);
    ResizeToScale();
    mRescalePending.store(false);
}

void Ostrel::EditorClosed() {}
