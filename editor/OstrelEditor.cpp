// The editor build and rescale, the visibility of its control groups and the routing column.
#include "editor/OstrelEditor.h"

#include <iterator>

#include "core/BuildDate.h"
#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"
#include "editor/EditorBuilder.h"
#include "editor/panels/EditorPanels.h"
#include "gui/controls/IBitmapControlExt.h"
#include "gui/controls/ITextControlExt.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "model/ParamIndex.h"

namespace {

// Builds the editor's controls, rescales them, and sets what is hidden, greyed or lit from a View
// of the settings. Layout in mode 0 has the builder fill mControlMap with control indices and then
// sizes mVisibility. UpdateVisibility turns the map and the View into a plan, applies it and goes
// on to RefreshRoutingIndicators. The mode 0 build has to come before the first update, because
// the plan ignores indices it was not sized for.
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

// Only modes 0 and 1 do anything; another value leaves the editor as it is. Both set the GUI and
// image scale before they create or rescale controls.
void OstrelEditor::Layout(IGraphics* graphics, int mode, const BuildContext& context)
{
    if (!graphics) {
        return;
    }
    if (mode == 0) {
        // New controls show design-size images until a rescale.
        mRescaled.store(false);
        mControlMap.Clear();
        mVersionLabel.Set("");

        graphics->AddBackgroundPanel(&kBackgroundColour);
        graphics->SetMouseOverHandling(true);
        graphics->SetTooltips(true);
        graphics->SetGUIScale(context.scaleX, context.scaleY);
        graphics->SetImageScale(kImageScale, kImageScale);

        EditorBuilder b(graphics, context.plug, &mControlMap);
        AddHeaderControls(b, context.userFolder, context.defaultPreset);
        AddEqualiserPanel(b);
        AddCompressorGatePanels(b);
        AddDeesserLimiterSatPanels(b);
        AddMeterControls(b);

        mVersionLabel.SetFormatted("V%s Build: %s %s%s", kPresetVersion, kBuildDate,
                                   context.plug->ApiNameText(), context.plug->ArchNameText());
        IText labelStyle(kVersionLabelSize, ParseHexColor("#FFFFFF", kVersionLabelAlpha), "Verdana",
                         IText::kStyleBold, IText::kAlignFar, 0, IText::kQualityAntiAliased);
        labelStyle.mVAlign = IText::kVAlignMiddle;
        b.Add(new ITextControlExt(context.plug, kVersionLabelArea, &labelStyle, mVersionLabel.Get()),
              nullptr);

        // Comes after the last Add, because the plan is sized by the control count: a control
        // added later would have an index the plan ignores and could not be hidden or greyed.
        mVisibility.Prepare(graphics->NControls());
    } else if (mode == 1) {
        graphics->ClearScaledBitmapCache();
        graphics->SetGUIScale(context.scaleX, context.scaleY);
        graphics->SetImageScale(kImageScale, kImageScale);
        graphics->RescaleControls(kDesignWidth, kDesignHeight, context.scaleX, context.scaleY);
        mRescaled.store(true);
    }
}

void OstrelEditor::UpdateVisibility(IGraphics* gui, const View& view)
{
    if (!gui) {
        return;
    }
    const EditorControlMap& map = mControlMap;
    EditorVisibility& plan = mVisibility;
    plan.Begin();

    // Only records decisions for the group's indices; no control changes until plan.Apply at the
    // end.
    auto showGroup = [&](int module, bool show) {
        const TypedBuf<int>& group = map.Modules[module].ModuleControlGroup;
        for (int i = 0; i < group.GetSize(); ++i) {
            plan.Hide(group[i], !show);
        }
    };
    // Every group starts hidden and the chosen ones are shown afterwards. This works because a
    // later decision for an index replaces the earlier one, so the order of these steps matters.
    for (int module = 0; module < kNumModuleIds; ++module) {
        showGroup(module, false);
    }

    // A negative result means that no module belongs to this display value, and all the groups
    // stay hidden.
    const int eq = ModuleShownBy(kEQ_DisplayMode, view.eqDisplayMode);
    if (eq >= 0) {
        showGroup(eq, true);
    }

    const int panel = ModuleShownBy(kModule_DisplayMode, view.moduleDisplayMode);
    if (panel >= 0) {
        showGroup(panel, true);
        if (panel == kModDeesser1 || panel == kModDeesser2) {
            const EditorControlMap::ModuleControls& controls = map.Modules[panel];
            const bool expansion = view.deesserExpansion[InstanceOf(ModuleId(panel))];
            // These four follow showGroup so that they override it. With expansion true, the
            // compression overlay and GRMeterControl are hidden, while the expansion overlay and
            // GRMeterControl2 are shown.
            plan.Hide(controls.CompressionOverlay, expansion);
            plan.Hide(controls.GRMeterControl, expansion);
            plan.Hide(controls.ExpansionOverlay, !expansion);
            plan.Hide(controls.GRMeterControl2, !expansion);
        } else if (panel == kModSat) {
            const bool classic = view.saturationMode == kSaturationClassic;
            for (const int p : kSaturationShapeParams) {
                // In classic mode three of the four are greyed and kSat_driveodd stays usable; in
                // other modes all four are ungreyed. While another panel shows, they are left
                // undecided and keep their state.
                plan.GreyParam(gui, p, classic && p != kSat_driveodd);
            }
        }
    }

    for (const EditorControlMap::MeterDisplayControls& meter : map.Meters) {
        plan.Hide(meter.BaseImage, view.bypassed);
        plan.Hide(meter.BypassImage, !view.bypassed);
    }

    for (int theme = 0; theme < EditorControlMap::kNumThemes; ++theme) {
        // The theme number is the index of its background, so exactly one stays visible; a number
        // outside the range hides them all.
        plan.Hide(map.ThemeBackgrounds[theme], theme != view.theme);
    }

    for (int m = 0; m < int(std::size(kReferenceParams)); ++m) {
        // The meter mode indexes kReferenceParams: mode 2 shows the kMeter_EBUMLRef knob and hides
        // the other four.
        plan.HideParam(gui, kReferenceParams[m], m != view.meterMode);
    }

    const int display = view.meterDisplayMode;
    // Display values 0 and 2 keep the kMeter_mode controls visible and 1 hides them; bypass hides
    // them whatever the value.
    plan.HideParam(gui, kMeter_mode,
                   view.bypassed || (display != kMeterDisplayIn && display != kMeterDisplayOut));

    plan.Apply(gui);
    RefreshRoutingIndicators(gui, view);
}

void OstrelEditor::RefreshRoutingIndicators(IGraphics* gui, const View& view) const
{
    if (!gui) {
        return;
    }
    const EditorControlMap& map = mControlMap;
    // Each button's final state is worked out before it is written, so drawing never sees a button
    // switched off on the way to being lit.
    for (int k = 0; k < map.RoutingOnOffButtons.GetSize() && k < kNumRoutingSlots; ++k) {
        const int m = view.processingOrder[k];
        IControl* button = gui->GetControl(map.RoutingOnOffButtons[k]);
        if (!button || m < 0 || m >= kNumModuleIds) {
            // A module the order cannot hold leaves its button as it is.
            continue;
        }
        button->ApplyParamValue(view.moduleOn[m] ? 1.0 : 0.0);
    }
    // Entry k of the button list stands for slot k of processingOrder. The second bound keeps k
    // inside that array even if more buttons were recorded.
    for (int k = 0; k < map.RoutingSoloButtons.GetSize() && k < kNumRoutingSlots; ++k) {
        IControl* button = gui->GetControl(map.RoutingSoloButtons[k]);
        const int m = view.processingOrder[k];
        if (!button || m < 0 || m >= kNumModuleIds) {
            continue;
        }
        const bool soloable = m != kModInputMeter && m != kModNoise;
        button->ApplyParamValue(soloable && view.moduleSolo[m] ? 1.0 : 0.0);
        // Equal values mean the button is in the wrong state, either greyed though soloable or not
        // greyed though not soloable. GreyOut is therefore called only on a change.
        if (button->IsGreyed() == soloable) {
            button->GreyOut(!soloable);
        }
    }
    for (const EditorControlMap::ModuleControls& controls : map.Modules) {
        if (IControl* link = gui->GetControl(controls.ModuleLinkSwitch)) {
            link->SyncValueWithParam();
        }
    }
}
