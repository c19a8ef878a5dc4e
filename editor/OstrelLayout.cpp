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

// Builds and rescales the plug-in's editor from its own settings, keeps the visibility of the
// controls up to date, and reacts to the editor opening and to idle ticks. RebuildEditor pairs
// LayoutEditor with UpdateControlVisibility. EditorIdle and EditorOpened share three atomic flags:
// whichever runs first does the initial rescale, and a pending window resize is carried out either
// on opening or on a later tick. Each tick ends by showing the meter snapshot.
constexpr int kDesignWidth = 836;
constexpr int kDesignHeight = 740;
constexpr double kImageScale = 2.0;
const IColor kBackgroundColour(255, 0, 0, 0);

// The version label in the bottom-right corner: half-transparent white, bold, right-aligned.
const IRECT kVersionLabelArea(571, 726, 831, 740);
constexpr int kVersionLabelSize = 11;
constexpr int kVersionLabelAlpha = 128;

// The calibration knob of each "Meter Mode".
constexpr int kReferenceParams[] = {kMeter_PeakRef, kMeter_RMSRef, kMeter_EBUMLRef, kMeter_EBUSLRef,
                                    kMeter_VURef};
// "Saturation Mode" value whose drive is the odd harmonics alone.
constexpr int kSaturationClassic = 3;
constexpr int kSaturationShapeParams[] = {kSat_stages, kSat_driveeven, kSat_driveodd, kSat_fluctuation};
// "Meter Display Mode" values that show a level, not the gain reduction.
constexpr int kMeterDisplayIn = 0;
constexpr int kMeterDisplayOut = 2;

} // namespace

// Has the ratio parameter convert the stored setting to its displayed value and compares that with
// 1.0: a displayed 0.5 counts as expansion, exactly 1.0 does not. Here n also indexes the de-esser
// modules, and any value but 0 selects the second one's parameter.
bool Ostrel::DeesserShowsExpansion(int n) const
{
    const IParam* ratio = GetParam(n == 0 ? kDees0_Ratio : kDees1_Ratio);
    return ratio->DisplayedValue(mModules.dees[n].settings.Ratio) < 1.0;
}

void Ostrel::LayoutEditor(IGraphics* graphics, int mode)
{
    if (!graphics) {
        return;
    }
    if (mode == 0) {
        mEditorControlMap.Clear();
        mVersionLabel.Set("");

        graphics->AddBackgroundPanel(&kBackgroundColour);
        graphics->SetMouseOverHandling(true);
        graphics->SetTooltips(true);
        graphics->SetGUIScale(mScaleX, mScaleY);
        graphics->SetImageScale(kImageScale, kImageScale);

        EditorBuilder b(graphics, this, &mEditorControlMap);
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

        // Sized last, when the control count is final, so that each index recorded during the
        // build fits into the plan.
        mVisibility.Prepare(graphics->NControls());
    } else if (mode == 1) {
        graphics->ClearScaledBitmapCache();
        graphics->SetGUIScale(mScaleX, mScaleY);
        graphics->SetImageScale(kImageScale, kImageScale);
        graphics->RescaleControls(kDesignWidth, kDesignHeight, mScaleX, mScaleY);
        // Stored once the rescale is done; from then on EditorIdle and EditorOpened skip their own
        // first rescale.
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
    // The guard is held to the end of the function, so filling the plan, applying it and
    // refreshing the routing column all happen under one lock.
    const EditorControlMap& map = mEditorControlMap;
    EditorVisibility& plan = mVisibility;
    plan.Begin();

    auto showGroup = [&](int module, bool show) {
        const TypedBuf<int>& group = map.Modules[module].ModuleControlGroup;
        for (int i = 0; i < group.GetSize(); ++i) {
            plan.Hide(group[i], !show);
        }
    };
    // Hides all the module groups as a starting point; the equaliser and the panel chosen below
    // then overwrite their own entries.
    for (int module = 0; module < kNumModuleIds; ++module) {
        showGroup(module, false);
    }

    const int eq = ModuleShownBy(kEQ_DisplayMode, mPlugSettings.eqDisplayMode);
    if (eq >= 0) {
        showGroup(eq, true);
    }

    const int panel = ModuleShownBy(kModule_DisplayMode, mPlugSettings.moduleDisplayMode);
    if (panel >= 0) {
        showGroup(panel, true);
        if (panel == kModDeesser1 || panel == kModDeesser2) {
            const EditorControlMap::ModuleControls& controls = map.Modules[panel];
            // The expansion state is worked out from the current ratio on each update, so a ratio
            // that crosses 1.0 swaps the overlays and bars at the next call.
            const bool expansion = DeesserShowsExpansion(InstanceOf(ModuleId(panel)));
            plan.Hide(controls.CompressionOverlay, expansion);
            plan.Hide(controls.GRMeterControl, expansion);
            plan.Hide(controls.ExpansionOverlay, !expansion);
            plan.Hide(controls.GRMeterControl2, !expansion);
        } else if (panel == kModSat) {
            const bool classic = mModules.sat.settings.mode == kSaturationClassic;
            for (const int p : kSaturationShapeParams) {
                // Passing false when the mode is not classic matters: it ungreys the controls that
                // an earlier classic mode had greyed.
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
        plan.Hide(map.ThemeBackgrounds[theme], theme != mPlugSettings.theme);
    }

    for (int m = 0; m < int(std::size(kReferenceParams)); ++m) {
        // One calibration knob is left, the one whose place in the table equals meterMode; a value
        // outside the table hides all five.
        plan.HideParam(gui, kReferenceParams[m], m != mSettings.meterMode);
    }

    const int display = mSettings.meterDisplayMode;
    plan.HideParam(gui, kMeter_mode, bypassed || (display != kMeterDisplayIn && display != kMeterDisplayOut));

    plan.Apply(gui);
    RefreshRoutingIndicators();
}

// The layout goes first, since a mode 0 build renews the control map and the plan that the
// visibility step relies on. Without a GUI both calls return early.
void Ostrel::RebuildEditor(int mode)
{
    LayoutEditor(GetGUI(), mode);
    UpdateControlVisibility();
}

void Ostrel::ResizeToScale()
{
    if (IGraphics* gui = GetGUI()) {
        // The casts cut off fractions: a base width of 835 at scale 1.5 gives 1252.5, and the
        // window gets 1252.
        gui->ResizeGUI(int(mBaseWidth * mScaleX), int(mBaseHeight * mScaleY), true);
    }
}

void Ostrel::EditorIdle()
{
    // Acts on the first tick only if no rescale has happened yet; LayoutEditor sets the flag, so
    // later ticks pass by.
    if (!mEditorRescaled.load()) {
        RebuildEditor(1);
    }
    // A pending resize waits until the editor has been opened, because EditorOpened resizes the
    // window itself and clears the request.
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
    // The exit comes after the rescale check, so a repeated call can still rescale the controls
    // but does not resize the window again.
    if (mEditorOpened.load()) {
        return;
    }
    // Set first: a tick that comes while the window resizes finds the work done.
    mEditorOpened.store(true);
    ResizeToScale();
    mRescalePending.store(false);
}

void Ostrel::EditorClosed() {}
