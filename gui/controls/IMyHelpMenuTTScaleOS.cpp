// The Info menu.
#include "gui/controls/IMyHelpMenuTTScaleOS.h"

#include <algorithm>

#include "core/BuildDate.h"
#include "core/IParam.h"
#include "core/PluginBase.h"
#include "core/PresetFileIdentity.h"
#include "gui/framework/IGraphics.h"

namespace {

// A press rebuilds the menu from the current parameter values, shows it and acts on the answer
// before returning. AddEntry notes in mPositions where an entry landed, and ShowInfoMenu uses the
// same array to turn the chosen index back into an action, so building and lookup belong to one
// pass. Settings go through ToggleParam or SetParamToChoice, which write under the plug-in lock
// and then call ParamChanged. An omitted entry holds -2 so that it cannot match the -1 to which
// the choice is reset.
constexpr int kAbsent = -2;
constexpr int kAlertOneButton = 0;

} // namespace

// The five indices are plain ints in a row, with oversampling before GUI scale, so swapped
// arguments would still compile.
IMyHelpMenuTTScaleOS::IMyHelpMenuTTScaleOS(PluginBase* plug, IRECT area, const char* manualLink,
                                           const char* changeLogLink, int tooltipParam, int oversamplingParam,
                                           int guiScaleParam, int scaleResetIdx, int toleranceParam)
    : IControl(plug, IRECTResize::Scaled(area)), mManualLink(manualLink ? manualLink : ""),
      mChangeLogLink(changeLogLink ? changeLogLink : ""), mTooltipParam(tooltipParam),
      mGUIScaleParam(guiScaleParam), mOversamplingParam(oversamplingParam), mScaleResetIdx(scaleResetIdx),
      mToleranceParam(toleranceParam)
{
    std::fill(std::begin(mPositions), std::end(mPositions), kAbsent);
}

void IMyHelpMenuTTScaleOS::OnMouseDown(int, int, IMouseMod*)
{
    if (IGraphics* gui = GetGUI())
        gui->mMouseIsDown.store(false);
    ShowInfoMenu();
}

void IMyHelpMenuTTScaleOS::AddEntry(Entry entry, const char* text, int flags)
{
    mMenu.AddItem(text, -1, flags);
    // Reading the position from the count after the append means that separators and omitted
    // entries need no bookkeeping.
    mPositions[entry] = mMenu.GetNItems() - 1;
}

int IMyHelpMenuTTScaleOS::IntValue(int paramIdx) const
{
    const IParam* param = paramIdx >= 0 && mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    // The cast drops the fraction, so 1.9 reads as 1. The -1 for a missing parameter differs from
    // 1, which leaves a two-state entry unticked.
    return param ? static_cast<int>(param->Value()) : -1;
}

void IMyHelpMenuTTScaleOS::FillParamMenu(IPopupMenu* submenu, int paramIdx)
{
    submenu->Clear();
    submenu->SetChosenItemIdx(-1);
    const IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param)
        return;
    for (int i = 0; i < param->DisplayTextCount(); ++i)
        submenu->AddItem(param->DisplayTextFor(i));
    submenu->CheckOnlyItem(IntValue(paramIdx));
}

void IMyHelpMenuTTScaleOS::ShowInfoMenu()
{
    IGraphics* gui = GetGUI();
    if (!gui)
        return;
    mMenu.Clear();
    mMenu.SetChosenItemIdx(-1);
    // Optional entries shift those after them, so positions kept from an earlier showing could run
    // the wrong action.
    std::fill(std::begin(mPositions), std::end(mPositions), kAbsent);
    mMenu.AddItem("Info", -1, IPopupMenuItem::kTitle);
    mMenu.AddSeparator();
    AddEntry(kAbout, "About ...");
    AddEntry(kManual, "Open Manual ...");
    AddEntry(kVersion, "Check Version ...");
    const auto tickedWhenOn = [this](int paramIdx) {
        return IntValue(paramIdx) == 1 ? IPopupMenuItem::kChecked : IPopupMenuItem::kNoFlags;
    };
    if (mTooltipParam >= 0) {
        mMenu.AddSeparator();
        AddEntry(kTooltips, "Enable Tooltips", tickedWhenOn(mTooltipParam));
    }
    if (mToleranceParam >= 0) {
        mMenu.AddSeparator();
        AddEntry(kTolerances, "Enable EQ Component Tolerances", tickedWhenOn(mToleranceParam));
    }
    if (mScaleResetIdx >= 0) {
        mMenu.AddSeparator();
        AddEntry(kScaleReset, "GUI Scale Reset");
    }
    if (mGUIScaleParam >= 0) {
        FillParamMenu(&mScaleMenu, mGUIScaleParam);
        mMenu.AddSeparator();
        mMenu.AddSubmenu("GUI Scale", &mScaleMenu);
    }
    if (mOversamplingParam >= 0) {
        FillParamMenu(&mOversamplingMenu, mOversamplingParam);
        mMenu.AddSeparator();
        mMenu.AddSubmenu("Oversampling", &mOversamplingMenu);
    }

    IRECT area = mRECT;
    const IPopupMenu* chosen = gui->CreateIPopupMenu(&mMenu, &area);
    // The same index can occur in the main menu and in a submenu, so the returned pointer has to
    // be compared before the index means anything.
    if (chosen == &mMenu) {
        const int index = mMenu.GetChosenItemIdx();
        if (index == mPositions[kAbout]) {
            const StrBuf text = AboutText();
            gui->ShowAlert(text.Get(), "About", kAlertOneButton);
        } else if (index == mPositions[kManual]) {
            gui->OpenLink(mManualLink.Get());
        } else if (index == mPositions[kVersion]) {
            gui->OpenLink(mChangeLogLink.Get());
        } else if (index == mPositions[kTooltips]) {
            ToggleParam(mTooltipParam);
        } else if (index == mPositions[kTolerances]) {
            ToggleParam(mToleranceParam);
        } else if (index == mPositions[kScaleReset]) {
            // No value is written for the reset; the index alone goes to the change handler.
            mPlug->ParamChanged(mScaleResetIdx);
        }
    } else if (chosen == &mScaleMenu && mGUIScaleParam >= 0) {
        SetParamToChoice(mGUIScaleParam, mScaleMenu);
    } else if (chosen == &mOversamplingMenu && mOversamplingParam >= 0) {
        SetParamToChoice(mOversamplingParam, mOversamplingMenu);
    }
}

void IMyHelpMenuTTScaleOS::ToggleParam(int paramIdx)
{
    IParam* param = paramIdx >= 0 ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param)
        return;
    {
        RecMutex::Guard lock(mPlug->PluginLock());
        // A truncated value of 1 goes to the bottom of the range, any other to the top. The
        // guard's block ends before ParamChanged, so this lock is released by the time the handler
        // runs.
        param->SetFromNormalized(static_cast<int>(param->Value()) == 1 ? 0.0 : 1.0);
    }
    mPlug->ParamChanged(paramIdx);
}

void IMyHelpMenuTTScaleOS::SetParamToChoice(int paramIdx, const IPopupMenu& submenu)
{
    IParam* param = mPlug->GetParam(paramIdx);
    const int index = submenu.GetChosenItemIdx();
    if (!param || index < 0)
        return;
    {
        RecMutex::Guard lock(mPlug->PluginLock());
        // The item index is the value itself, the same mapping FillParamMenu uses for its tick.
        // With a maximum of 3, index 5 would be stored as 3.
        param->SetValue(std::clamp(static_cast<double>(index), param->Min(), param->Max()));
    }
    mPlug->ParamChanged(paramIdx);
}

StrBuf IMyHelpMenuTTScaleOS::AboutText() const
{
    int inputs = 0;
    int outputs = 0;
    for (int i = 0; i < mPlug->NInChannels(); ++i)
        inputs += mPlug->InputIsConnected(i) ? 1 : 0;
    for (int i = 0; i < mPlug->NOutChannels(); ++i)
        outputs += mPlug->OutputIsConnected(i) ? 1 : 0;
    // Held in a local so that the pointer from Get() stays valid while the text is formatted.
    const StrBuf host = mPlug->HostNameText();
    StrBuf text;
    // Connected channels come before the bracketed totals: one of two inputs and both outputs in
    // use print as 1-2 (2-2). A latency of 64 prints as "64 smp", its space being a separate
    // argument.
    text.SetFormatted("Manufacturer: %s\nPlugin name: %s\nVersion: %s\nBuild date: %s\nFormat: %s %s\n"
                      "Host: %s\nChannels: %d-%d (%d-%d)\nPlugin delay: %d%ssmp\nSample Rate: %.2lf Hz\n",
                      kPresetVendor, kPresetProduct, kPresetVersion, kBuildDate, mPlug->ApiNameText(),
                      mPlug->ArchNameText(), host.Get(), inputs, outputs, mPlug->NInChannels(),
                      mPlug->NOutChannels(), mPlug->Latency(), " ", mPlug->SampleRate());
    return text;
}
