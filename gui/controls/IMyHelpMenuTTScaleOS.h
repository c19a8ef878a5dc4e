// The Info menu: an invisible click area whose menu shows the About box, opens the manual and the
// change log, switches tooltips and component tolerances, and chooses the GUI scale (and, when
// given indices for them, the oversampling and a scale reset).
#pragma once

#include "core/StrBuf.h"
#include "gui/framework/IControl.h"
#include "gui/framework/IPopupMenu.h"

class IMyHelpMenuTTScaleOS : public IControl {
public:
    // A negative index leaves its entry out; a null link is an empty one.
    IMyHelpMenuTTScaleOS(PluginBase* plug, IRECT area, const char* manualLink, const char* changeLogLink,
                         int tooltipParam, int oversamplingParam, int guiScaleParam, int scaleResetIdx,
                         int toleranceParam);

    // Clears the GUI's mouse-down flag, so that nothing the menu changes counts as a user gesture.
    void OnMouseDown(int x, int y, IMouseMod* mod) override;
    void OnMouseDoubleClick(int, int, IMouseMod*) override {}
    bool Draw(IGraphics*) override { return true; }

    // Builds the menu anew, shows it and performs the choice. Settings are written to their
    // parameters under the plug-in lock and the change handler runs; the host is not told.
    void ShowInfoMenu();
    // The nine lines of the About box.
    StrBuf AboutText() const;

    const IPopupMenu& Menu() const { return mMenu; }

private:
    enum Entry { kAbout, kManual, kVersion, kTooltips, kTolerances, kScaleReset, kNumEntries };

    // Appends the item and records its position for the entry.
    void AddEntry(Entry entry, const char* text, int flags = 0);
    // Empties the submenu and fills it with the parameter's display texts, the current one ticked.
    void FillParamMenu(IPopupMenu* submenu, int paramIdx);
    // The parameter's plain value truncated, or -1 without the parameter.
    int IntValue(int paramIdx) const;
    // Flips a two-state setting.
    void ToggleParam(int paramIdx);
    // The submenu's chosen index becomes the parameter's value, limited to its range.
    void SetParamToChoice(int paramIdx, const IPopupMenu& submenu);

    IPopupMenu mMenu;
    IPopupMenu mScaleMenu;
    IPopupMenu mOversamplingMenu;
    StrBuf mManualLink;
    StrBuf mChangeLogLink;
    int mTooltipParam;
    int mGUIScaleParam;
    int mOversamplingParam;
    int mScaleResetIdx;
    int mToleranceParam;
    int mPositions[kNumEntries];
};
