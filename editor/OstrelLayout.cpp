// The editor build and rescale, the visibility of its control groups and the editor hooks.
#include "core/IParam.h"
#include "editor/EditorBuilder.h"
#include "editor/panels/EditorPanels.h"
#include "gui/controls/IBitmapControlExt.h"
#include "gui/controls/ITextControlExt.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"
#include "plugin/BuildDate.h"
#include "plugin/Ostrel.h"
#include "plugin/PresetFileIdentity.h"

namespace {

constexpr int kDesignWidth = 836;
constexpr int kDesignHeight = 740;
constexpr double kImageScale = 2.0;
const IColor kBackgroundColour(255, 0, 0, 0);

// The version label in the bottom-right corner: half-transparent white, bold, right-aligned.
const IRECT kVersionLabelArea(571, 726, 831, 740);
constexpr int kVersionLabelSize = 11;
constexpr int kVersionLabelAlpha = 128;

// The panel each "Module Display Mode" value shows, and the calibration knob of each "Meter Mode".
constexpr int kModulePanels[] = {
    EditorControlMap::kGate1,    EditorControlMap::kGate2,  EditorControlMap::kDeesser1,
    EditorControlMap::kDeesser2, EditorControlMap::kComp1,  EditorControlMap::kComp2,
    EditorControlMap::kSat,      EditorControlMap::kLimit1, EditorControlMap::kLimit2};
constexpr int kReferenceParams[] = {kMeter_PeakRef, kMeter_RMSRef, kMeter_EBUMLRef, kMeter_EBUSLRef,
                                    kMeter_VURef};
// "Saturation Mode" value whose drive is the odd harmonics alone.
constexpr int kSaturationClassic = 3;
constexpr int kSaturationShapeParams[] = {kSat_stages, kSat_driveeven, kSat_driveodd, kSat_fluctuation};
// "Meter Display Mode" values that show a level, not the gain reduction.
constexpr int kMeterDisplayIn = 0;
constexpr int kMeterDisplayOut = 2;

template <class T, int N> bool InRange(int i, const T (&)[N])
{
    return i >= 0 && i < N;
}

} // namespace

bool Ostrel::DeesserShowsExpansion(int n) const
{
    const IParam* ratio = GetParam(n == 0 ? kDees0_Ratio : kDees1_Ratio);
    return ratio->DisplayedValue(mSettings.dees[n].Ratio) < 1.0;
}

void Ostrel::LayoutEditor(IGraphics* graphics, int mode)
{
    if (!graphics) {
        return;
    }
    if (mode == 0) {
        mEditorControlMap.Clear();
        for (StripModule& module : mSettings.modules) {
            module.GRMeterControl = module.GRMeterControl2 = EditorControlMap::kNone;
        }
        mVersionLabel.Set("");

        graphics->AddBackgroundPanel(&kBackgroundColour);
        graphics->SetMouseOverHandling(true);
        graphics->SetTooltips(true);
        graphics->SetGUIScale(mScaleX, mScaleY);
        graphics->SetImageScale(kImageScale, kImageScale);

        EditorBuilder b(graphics, this, &mEditorControlMap, mSettings.modules);
        AddHeaderControls(b, UserFolder().Get(), DefaultPreset());
        AddEqualiserPanel(b);
        AddCompressorGatePanels(b);
        AddDeesserLimiterSatPanels(b);
        AddMeterControls(b);

        mVersionLabel.SetFormatted("V%s Build: %s %s%s", kPresetVersion, kBuildDate, ApiNameText(),
                                   ArchNameText());
        IText labelStyle(kVersionLabelSize, ParseHexColor("#FFFFFF", kVersionLabelAlpha), "Verdana",
                         IText::kStyleBold, IText::kAlignFar, 0, IText::kQualityAntiAliased);
        labelStyle.mVAlign = IText::kVAlignMiddle;
        b.Add(new ITextControlExt(this, kVersionLabelArea, &labelStyle, mVersionLabel.Get()), nullptr);

        mVisibility.Prepare(graphics->NControls());
    } else if (mode == 1) {
        graphics->ClearScaledBitmapCache();
        graphics->SetGUIScale(mScaleX, mScaleY);
        graphics->SetImageScale(kImageScale, kImageScale);
        graphics->RescaleControls(kDesignWidth, kDesignHeight, mScaleX, mScaleY);
        mEditorRescaled.store(true);
    }
}

void Ostrel::UpdateControlVisibility()
{
    IGraphics* gui = GetGUI();
    if (!gui) {
        return;
    }
    // Host, view and constructing threads all come here; the plan is shared.
    RecMutex::Guard lock(PluginLock());
    const EditorControlMap& map = mEditorControlMap;
    EditorVisibility& plan = mVisibility;
    plan.Begin();

    auto showGroup = [&](int panel, bool show) {
        const TypedBuf<int>& group = map.ModuleControlGroup[panel];
        for (int i = 0; i < group.GetSize(); ++i) {
            plan.Hide(group[i], !show);
        }
    };
    for (int panel = 0; panel < EditorControlMap::kNumPanels; ++panel) {
        showGroup(panel, false);
    }

    const int eq = mSettings.eqDisplayMode;
    if (eq == 0 || eq == 1) {
        showGroup(eq == 0 ? EditorControlMap::kEQ1 : EditorControlMap::kEQ2, true);
    }

    const int shown = mSettings.moduleDisplayMode;
    if (InRange(shown, kModulePanels)) {
        const int panel = kModulePanels[shown];
        showGroup(panel, true);
        if (panel == EditorControlMap::kDeesser1 || panel == EditorControlMap::kDeesser2) {
            const int n = panel == EditorControlMap::kDeesser1 ? 0 : 1;
            const StripModule& module = mSettings.modules[n == 0 ? kStripDeesser1 : kStripDeesser2];
            const bool expansion = DeesserShowsExpansion(n);
            const int compressionOverlay = map.DeesserOverlays[2 * n];
            const int expansionOverlay = map.DeesserOverlays[2 * n + 1];
            plan.Hide(compressionOverlay, expansion);
            plan.Hide(module.GRMeterControl, expansion);
            plan.Hide(expansionOverlay, !expansion);
            plan.Hide(module.GRMeterControl2, !expansion);
        } else if (panel == EditorControlMap::kSat) {
            const bool classic = mSettings.sat.mode == kSaturationClassic;
            for (const int p : kSaturationShapeParams) {
                plan.GreyParam(gui, p, classic && p != kSat_driveodd);
            }
        }
    }

    const bool bypassed = mSettings.bypass != 0;
    for (const EditorControlMap::MeterDisplayControls& meter : map.Meters) {
        plan.Hide(meter.BaseImage, bypassed);
        plan.Hide(meter.BypassImage, !bypassed);
    }

    for (int theme = 0; theme < EditorControlMap::kNumThemes; ++theme) {
        plan.Hide(map.ThemeBackgrounds[theme], theme != mSettings.theme);
    }

    for (int m = 0; m < int(std::size(kReferenceParams)); ++m) {
        plan.HideParam(gui, kReferenceParams[m], m != mSettings.meterMode);
    }

    const int display = mSettings.meterDisplayMode;
    plan.HideParam(gui, kMeter_mode, bypassed || (display != kMeterDisplayIn && display != kMeterDisplayOut));

    plan.Apply(gui);
    RefreshRoutingIndicators();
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
    if (!mEditorRescaled.load()) {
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
    if (!mEditorRescaled.load()) {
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
