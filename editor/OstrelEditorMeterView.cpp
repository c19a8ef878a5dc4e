// The GUI half of the meter display: the GUI tick copies the newest snapshot of the render thread
// into the VU meters, the clip LED and the gain-reduction bars.
#include "editor/OstrelEditor.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IGraphics.h"
#include "model/MeterDisplaySnapshot.h"

namespace {

// Writes through the control list by recorded index; an index not (or no longer) in it is skipped.
class MeterWriter {
public:
    explicit MeterWriter(IGraphics* gui) : mGui(gui) {}

    void Value(int index, double normalized) const
    {
        if (IControl* control = mGui->GetControl(index)) {
            control->ApplyParamValue(normalized);
        }
    }
    // An unchanged text is neither replaced nor redrawn.
    void Text(int index, const char* text) const
    {
        IControl* control = mGui->GetControl(index);
        if (control && control->SetText(text)) {
            control->MarkDirty(false);
        }
    }
    // The scale image that shows (base or bypass) is drawn once more after the texts and needles
    // over it, so nothing an earlier, wider text drew stays behind.
    void RedrawScale(int baseImage, int bypassImage) const
    {
        for (const int index : {baseImage, bypassImage}) {
            IControl* control = mGui->GetControl(index);
            if (control && !control->IsHidden()) {
                control->SetRedraw();
            }
        }
    }

private:
    IGraphics* mGui;
};

} // namespace

void OstrelEditor::ShowMeterSnapshot(IGraphics* gui, const MeterDisplaySnapshot& s) const
{
    if (!gui) {
        return;
    }
    const MeterWriter write(gui);
    for (int side = 0; side < EditorControlMap::kNumMeters; ++side) {
        const EditorControlMap::MeterDisplayControls& meter = mControlMap.Meters[side];
        const MeterDisplaySnapshot::Side& shown = s.sides[side];
        write.Value(meter.MeterNeedle, shown.needle);
        write.Value(meter.HeldNeedle, shown.heldNeedle);
        write.Value(meter.OverLamp, shown.lamp);
        write.Text(meter.HeldText, shown.heldText);
        write.Text(meter.RefText, shown.referenceText);
        write.Text(meter.ModeText, shown.modeText);
        write.Text(meter.PeakText, shown.peakText);
        write.RedrawScale(meter.BaseImage, meter.BypassImage);
    }
    for (int module = 0; module < kNumModuleIds; ++module) {
        const EditorControlMap::ModuleControls& controls = mControlMap.Modules[module];
        write.Value(controls.GRMeterControl, s.bars[module]);
        // While bypassed the snapshot's clip value and the de-essers' second bars are stale: the LED
        // and those bars keep what they show.
        if (!s.bypassed) {
            write.Value(controls.GRMeterControl2, s.bars[module]);
        }
    }
    if (!s.bypassed) {
        write.Value(mControlMap.ClipLed, s.clipLed);
    }
}
